#pragma once
// Copies of the polymorphic descriptions the world keeps with the objects made from them.
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IShape.h>

#include <memory>

namespace ovra {
namespace physics {
namespace ode {

// A copy of the shape description of the same kind.
std::unique_ptr<IShape::Desc> cloneShapeDesc(const IShape::Desc& desc);
// A copy of the joint description of the same kind.
std::unique_ptr<IJoint::DescBase> cloneJointDesc(const IJoint::DescBase& desc);

}  // namespace ode
}  // namespace physics
}  // namespace ovra
