/*
 * Stores a single pose while nothing has moved and switches to seven floats per frame at the first
 * difference, so a size of exactly 7 marks the compact form.
 */
#include "PoseTrack.h"

#include <algorithm>

namespace ovra {
namespace tool {

void PoseTrack::append(const Vector3& p, const Quaternion& q) {
    const float pose[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
    const bool still = frames_ == 0 || (samples_.size() == 7 && std::equal(pose, pose + 7, samples_.begin()));
    if (still) {
        if (frames_ == 0) samples_.assign(pose, pose + 7);
        ++frames_;
        return;
    }
    if (samples_.size() == 7) {
        // The first change: every frame so far had the first pose.
        samples_.reserve(7 * (frames_ + 64));
        // Frame 0 is already stored, so after 3 still frames this adds 2 copies, giving 21 floats.
        for (std::size_t frame = 1; frame < frames_; ++frame) {
            samples_.insert(samples_.end(), samples_.begin(), samples_.begin() + 7);
        }
    }
    samples_.insert(samples_.end(), pose, pose + 7);
    ++frames_;
}

}  // namespace tool
}  // namespace ovra
