#pragma once
// The recorded world-space path of one movable (a scene node or a physics actor) of a model.
#include <ovra/base/Movable.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

struct TrajectorySample {
    double time = 0.0;
    Vector3 position;
    Quaternion orientation;
};

struct Trajectory {
    std::string model;                 // the model (instance) name
    std::string component;             // the component's tag in the model
    std::string kind;                  // "actor" or "node"
    std::string name;                  // the actor's or node's name in its component
    const Movable* movable = nullptr;  // not owned; valid while the model lives
    std::vector<TrajectorySample> samples;

    // "model/component/name".
    std::string label() const;
    // Appends the movable's current world-space pose at `time`.
    void record(double time);
};

// Writes every sample as CSV with the header
// "time,model,component,kind,name,x,y,z,qw,qx,qy,qz", time-major; all trajectories must hold
// samples taken at the same times.
void writeTrajectoryCsv(std::ostream& out, const std::vector<Trajectory>& trajectories);

}  // namespace tool
}  // namespace ovra
