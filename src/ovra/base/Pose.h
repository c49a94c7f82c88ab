#pragma once
// A rigid placement in world space: a position and an orientation. Applied to a point or frame
// given in the frame it places, it gives that point or frame in world space.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>

namespace ovra {

struct Pose {
    Vector3 position;
    Quaternion orientation = Quaternion::kIdentity;  // unit length

    constexpr Pose() = default;
    constexpr Pose(const Vector3& p, const Quaternion& q) : position(p), orientation(q) {}

    // True for the pose that changes nothing.
    constexpr bool isIdentity() const {
        return position == Vector3::kZero && orientation == Quaternion::kIdentity;
    }
    // The point `local`, given in this pose's frame, in world space.
    constexpr Vector3 transformPoint(const Vector3& local) const { return position + orientation * local; }
    // The direction `local` (rotated only) in world space.
    constexpr Vector3 transformDirection(const Vector3& local) const { return orientation * local; }
    // The orientation `local` in world space.
    constexpr Quaternion transformOrientation(const Quaternion& local) const { return orientation * local; }
};

}  // namespace ovra
