#pragma once
// The rigid body of an actor: mass, velocities and forces. A body belongs to its actor; a static
// actor's body keeps its mass values but never moves.
#include <ovra/base/Quaternion.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Vector3.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/physics/IShape.h>

#include <vector>

namespace ovra {
namespace physics {

class IActor;

class OVRA_ENGINE_API IBody {
public:
    // A mass distribution to add to a body: a base mass (see the derived kinds), placed by
    // `position` and `orientation` in the body's frame, then each part added, then, when
    // `adjustTotal` is positive, the whole rescaled to that total.
    struct OVRA_ENGINE_API MassDesc {
        enum class Kind { Shape, Parameters };

        virtual ~MassDesc() = default;
        // The kind given by the derived description.
        Kind getKind() const { return kind_; }

        Vector3 position;
        Quaternion orientation;
        std::vector<SharedPtr<const MassDesc>> parts;  // evaluated on their own, then added
        float adjustTotal = 0.0f;                      // > 0: rescale the sum to this total

    protected:
        explicit MassDesc(Kind kind) : kind_(kind) {}
        MassDesc(const MassDesc&) = default;
        MassDesc& operator=(const MassDesc&) = default;

    private:
        Kind kind_;
    };

    // The mass of a solid shape (box, sphere, capsule, cylinder or trimesh), from its density, or
    // with the given total when `total` is positive. The shape's own placement is ignored.
    struct OVRA_ENGINE_API ShapeMassDesc : MassDesc {
        ShapeMassDesc() : MassDesc(Kind::Shape) {}
        SharedPtr<const IShape::Desc> shape;
        float density = 1.0f;
        float total = 0.0f;
    };

    // Explicit mass parameters: total mass, centre of mass and the inertia tensor about it,
    // (I11, I22, I33, I12, I13, I23).
    struct OVRA_ENGINE_API ParametersMassDesc : MassDesc {
        ParametersMassDesc() : MassDesc(Kind::Parameters) {}
        float total = 1.0f;
        Vector3 centre;
        float inertia[6] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    };

    // The current mass of a body, about its origin (where its centre of mass is kept).
    struct MassProperties {
        float total = 0.0f;
        float inertia[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // I11, I22, I33, I12, I13, I23
    };

    virtual ~IBody() = default;

    // The actor this body belongs to.
    virtual IActor* getActor() const = 0;
    // Rescales the current mass distribution to `total` (> 0); other values are refused with a
    // logged error and change nothing.
    virtual void setMass(float total) = 0;
    // Adds the described mass to the current one; the centre of mass is moved to the body origin.
    // A description that yields no valid mass is refused with a logged error.
    virtual void addMass(const MassDesc& mass) = 0;
    // Replaces the current mass by the described one; the centre of mass is moved to the body
    // origin. A description that yields no valid mass is refused with a logged error and changes
    // nothing. The default, for a body that cannot drop the mass it has, adds it (addMass).
    virtual void replaceMass(const MassDesc& mass) { addMass(mass); }
    // The current total mass and inertia tensor.
    virtual MassProperties getMassProperties() const = 0;
    // The current total mass.
    float getMass() const { return getMassProperties().total; }

    // The velocity of the body's origin in world coordinates; zero for a static actor.
    virtual Vector3 getLinearVelocity() const = 0;
    // Sets the velocity of the body's origin in world coordinates; does nothing on a static actor.
    virtual void setLinearVelocity(const Vector3& velocity) = 0;
    // The angular velocity in world coordinates, radians per second; zero for a static actor.
    virtual Vector3 getAngularVelocity() const = 0;
    // Sets the angular velocity in world coordinates, radians per second; does nothing on a static actor.
    virtual void setAngularVelocity(const Vector3& velocity) = 0;

    // Adds a force (world coordinates) acting at the centre of mass during the next step.
    virtual void addForce(const Vector3& force) = 0;
    // Adds a torque (world coordinates) acting during the next step.
    virtual void addTorque(const Vector3& torque) = 0;
    // Adds a force acting at a world-space point during the next step.
    virtual void addForceAtPosition(const Vector3& force, const Vector3& position) = 0;

    // Enables or disables the body; a disabled body takes no part in steps until something wakes it.
    virtual void setEnabled(bool enabled) = 0;
    // Whether the body takes part in steps.
    virtual bool isEnabled() const = 0;
    // Sets whether gravity acts on the body.
    virtual void setGravityMode(bool affected) = 0;
    // Whether gravity acts on the body.
    virtual bool getGravityMode() const = 0;

    // Chooses how rotation is integrated: `finite` false is the usual infinitesimal update; true
    // integrates finitely, about `axis` alone when it is not zero (the rest infinitesimally), which
    // keeps fast spinning wheels stable. The default ignores it.
    virtual void setFiniteRotation(bool finite, const Vector3& axis) {
        (void)finite;
        (void)axis;
    }
    // Whether rotation is integrated finitely; false by default.
    virtual bool getFiniteRotationMode() const { return false; }
    // The axis of finite rotation; zero for all axes, and by default.
    virtual Vector3 getFiniteRotationAxis() const { return Vector3(); }
};

}  // namespace physics
}  // namespace ovra
