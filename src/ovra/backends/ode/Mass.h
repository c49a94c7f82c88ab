#pragma once
// ODE mass values computed from the engine's mass and shape descriptions.
#include <ovra/engine/physics/IBody.h>

#include <ode/ode.h>

#include <string>

namespace ovra {
namespace physics {
namespace ode {

// The mass of the solid shape with that density, or that total when `total` > 0. False with the
// reason in `why` for a shape that has no volume (a plane) or sizes that are not positive.
bool computeShapeMass(const IShape::Desc& shape, dReal density, dReal total, dMass& mass, std::string& why);
// The mass a description stands for (base, placement, parts, adjustment). False with the reason in
// `why` when a part cannot be computed or the result is not a valid mass.
bool computeMass(const IBody::MassDesc& desc, dMass& mass, std::string& why);
// Moves the centre of mass to the origin, keeping the inertia about the centre.
void centreMass(dMass& mass);

}  // namespace ode
}  // namespace physics
}  // namespace ovra
