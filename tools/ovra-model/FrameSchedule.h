#pragma once
// The frames and physics steps of a run of `seconds`, shared by simulate and view: one graphics
// frame per physics step of `dt`, or, with `fps` > 0, frames at a rate of their own, each taken
// after every step whose end it has reached and drawn at its fraction of the next step.
#include <cstddef>

namespace ovra {
namespace tool {

class ModelWorkspace;

class FrameSchedule {
public:
    FrameSchedule(double seconds, double dt, double fps);

    // Runs frame `frame` (1 to frames()) on the workspace: its physics steps, then its graphics
    // update. Returns the frame's time in seconds.
    double runFrame(ModelWorkspace& workspace, std::size_t frame);

    std::size_t frames() const { return frames_; }
    // The physics steps the whole run takes.
    std::size_t steps() const { return steps_; }
    // The physics steps taken so far.
    std::size_t stepsTaken() const { return stepsTaken_; }
    // Whether frames come at a rate of their own (fps > 0).
    bool ownFrames() const { return fps_ > 0.0; }

private:
    double dt_;
    double fps_;
    std::size_t steps_;
    std::size_t frames_;
    std::size_t stepsTaken_ = 0;
};

}  // namespace tool
}  // namespace ovra
