#include "FrameSchedule.h"

#include "ModelWorkspace.h"

#include <algorithm>
#include <cmath>

namespace ovra {
namespace tool {

FrameSchedule::FrameSchedule(double seconds, double dt, double fps)
    : dt_(dt),
      fps_(fps),
      steps_(static_cast<std::size_t>(std::llround(seconds / dt))),
      frames_(fps > 0.0 ? static_cast<std::size_t>(std::llround(seconds * fps)) : steps_) {}

double FrameSchedule::runFrame(ModelWorkspace& workspace, std::size_t frame) {
    const float dt = static_cast<float>(dt_);
    if (!ownFrames()) {
        workspace.advance(static_cast<unsigned int>(frame), dt);
        ++stepsTaken_;
        return double(frame) * dt_;
    }
    // Physics steps as a host with a fixed step takes them: every step whose end the frame has
    // reached, then the frame shows how far it is into the next one.
    const double time = double(frame) / fps_;
    while (stepsTaken_ < steps_ && double(stepsTaken_ + 1) * dt_ <= time + dt_ * 1e-6) {
        workspace.step(dt);
        ++stepsTaken_;
    }
    const double fraction = (time - double(stepsTaken_) * dt_) / dt_;
    workspace.draw(static_cast<unsigned int>(frame), static_cast<float>(1.0 / fps_),
                   static_cast<float>(std::max(0.0, fraction)));
    return time;
}

}  // namespace tool
}  // namespace ovra
