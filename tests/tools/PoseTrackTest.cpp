// The recorded poses of the view page: what stands still is kept once, and the first change
// brings back every frame before it.
#include "PoseTrack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra {
namespace tool {
namespace {

const Quaternion kTurned{0.0f, 0.0f, 1.0f, 0.0f};

TEST(PoseTrack, KeepsAPoseThatNeverChangesOnce) {
    PoseTrack track;
    for (int frame = 0; frame < 5; ++frame) track.append(Vector3(1, 2, 3), Quaternion::kIdentity);
    EXPECT_EQ(track.frames(), 5u);
    EXPECT_EQ(track.samples(), (std::vector<float>{1, 2, 3, 1, 0, 0, 0}));
}

TEST(PoseTrack, AFirstChangeAfterStillFramesKeepsEveryFrame) {
    PoseTrack track;
    for (int frame = 0; frame < 3; ++frame) track.append(Vector3(1, 2, 3), Quaternion::kIdentity);
    track.append(Vector3(1, 2, 3), kTurned);  // only the orientation changes
    track.append(Vector3(1, 2, 3), kTurned);  // still again, but no longer from the start
    EXPECT_EQ(track.frames(), 5u);
    const std::vector<float> still{1, 2, 3, 1, 0, 0, 0};
    const std::vector<float> turned{1, 2, 3, 0, 0, 1, 0};
    std::vector<float> expected;
    for (int frame = 0; frame < 3; ++frame) expected.insert(expected.end(), still.begin(), still.end());
    for (int frame = 0; frame < 2; ++frame) expected.insert(expected.end(), turned.begin(), turned.end());
    EXPECT_EQ(track.samples(), expected);
}

TEST(PoseTrack, APoseThatIsNotANumberCountsAsAChange) {
    PoseTrack track;
    track.append(Vector3(NAN, 0, 0), Quaternion::kIdentity);
    track.append(Vector3(NAN, 0, 0), Quaternion::kIdentity);
    EXPECT_EQ(track.frames(), 2u);
    EXPECT_EQ(track.samples().size(), 14u);
    EXPECT_TRUE(std::isnan(track.samples()[7]));
}

}  // namespace
}  // namespace tool
}  // namespace ovra
