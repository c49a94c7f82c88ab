/*
 * Copies a description known only by its base type into a new object of its real type, chosen by
 * the kind it reports. The caller owns the copy.
 */
#include <ovra/backends/ode/Descriptions.h>

namespace ovra {
namespace physics {
namespace ode {
namespace {

// The cast is unchecked, so the reported kind must match the real type. Copying as Derived keeps
// the fields that a copy of the base would cut off.
template <class Derived, class Base>
std::unique_ptr<Base> copyAs(const Base& desc) {
    return std::make_unique<Derived>(static_cast<const Derived&>(desc));
}

}  // namespace

std::unique_ptr<IShape::Desc> cloneShapeDesc(const IShape::Desc& desc) {
    switch (desc.getKind()) {
    case IShape::Kind::Box: return copyAs<IShape::BoxDesc>(desc);
    case IShape::Kind::Sphere: return copyAs<IShape::SphereDesc>(desc);
    case IShape::Kind::Capsule: return copyAs<IShape::CapsuleDesc>(desc);
    case IShape::Kind::Cylinder: return copyAs<IShape::CylinderDesc>(desc);
    case IShape::Kind::Plane: return copyAs<IShape::PlaneDesc>(desc);
    case IShape::Kind::TriMesh: return copyAs<IShape::TriMeshDesc>(desc);
    }
    return copyAs<IShape::SphereDesc>(desc);
}

// A new joint kind needs its own case here, or its description would be copied as a fixed joint's.
std::unique_ptr<IJoint::DescBase> cloneJointDesc(const IJoint::DescBase& desc) {
    switch (desc.getKind()) {
    case IJoint::Kind::Ball: return copyAs<IJoint::BallDesc>(desc);
    case IJoint::Kind::Hinge: return copyAs<IJoint::HingeDesc>(desc);
    case IJoint::Kind::Hinge2: return copyAs<IJoint::Hinge2Desc>(desc);
    case IJoint::Kind::Slider: return copyAs<IJoint::SliderDesc>(desc);
    case IJoint::Kind::Universal: return copyAs<IJoint::UniversalDesc>(desc);
    case IJoint::Kind::Fixed: return copyAs<IJoint::FixedDesc>(desc);
    }
    return copyAs<IJoint::FixedDesc>(desc);
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
