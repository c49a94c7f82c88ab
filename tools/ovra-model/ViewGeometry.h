#pragma once
// The JSON of the view page for the shapes of physics objects: collision shapes with their true
// sizes, and joints with their axes.
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IShape.h>

#include <functional>

namespace ovra {
namespace tool {

class JsonWriter;

// {"kind", sizes, "pos", "quat"} of a shape relative to its actor; a plane gives its world
// "normal" and "distance", a triangle mesh its flat "vertices" and "indices".
void writeShape(JsonWriter& json, const physics::IShape& shape);

// The index of an actor in the page's actor list, -1 for none (null, or not shown).
using ActorIndex = std::function<int(const physics::IActor*)>;

// {"kind", "actors": [a0, a1], "axes": [{"dir", "actor"}]} of a joint: each axis with its world
// direction at creation and the actor it turns with (-1: fixed in the world).
void writeJointShape(JsonWriter& json, const physics::IJoint& joint, const ActorIndex& actorIndex);

// The point a joint is drawn at: its anchor, or for joints without one (slider, fixed) the
// middle of its actors.
Vector3 jointMarkerPosition(const physics::IJoint& joint);

}  // namespace tool
}  // namespace ovra
