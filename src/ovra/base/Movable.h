#pragma once
// An object with a position and orientation local to its parent, and derived world-space values.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>
#include <ovra/base/ovra_base_export.h>

namespace ovra {

// Exported so that its type information is one per process and casts work across libraries.
class OVRA_BASE_EXPORT Movable {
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
