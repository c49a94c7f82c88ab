#pragma once
// Poses recorded frame by frame (x y z qw qx qy qz each). A track whose pose has not changed since
// its first frame keeps that pose once, so that what stands still costs no memory per frame.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>

#include <cstddef>
#include <vector>

namespace ovra {
namespace tool {

class PoseTrack {
public:
    // Records the next frame's pose.
    void append(const Vector3& position, const Quaternion& orientation);

    // The frames recorded.
    std::size_t frames() const { return frames_; }
    // Seven numbers per frame, or the seven of the one pose every frame had.
    const std::vector<float>& samples() const { return samples_; }

private:
    std::vector<float> samples_;
    std::size_t frames_ = 0;
};

}  // namespace tool
}  // namespace ovra
