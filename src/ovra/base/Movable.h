#pragma once
// An object with a position and orientation local to its parent, and derived world-space values.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>

namespace ovra {

class Movable {
public:
    virtual ~Movable() = default;
    virtual void setPosition(const Vector3& position) = 0;
    virtual void setOrientation(const Quaternion& orientation) = 0;
    // Position relative to the parent.
    virtual Vector3 getPosition() const = 0;
    // Orientation relative to the parent.
    virtual Quaternion getOrientation() const = 0;
    // Position in world space.
    virtual Vector3 getDerivedPosition() const = 0;
    // Orientation in world space.
    virtual Quaternion getDerivedOrientation() const = 0;
};

}  // namespace ovra
