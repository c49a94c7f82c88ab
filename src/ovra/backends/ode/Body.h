#pragma once
// The body of an ODE actor: an ODE body for dynamic and kinematic actors; for a static actor only
// a mass value, with zero velocities and setters that do nothing. Owned by its actor.
#include <ovra/engine/physics/IBody.h>

#include <ode/ode.h>

namespace ovra {
namespace physics {
namespace ode {

class Actor;

class Body final : public IBody {
public:
    // `body` may be null (static actor); it is destroyed with this object.
    Body(Actor& actor, dBodyID body);
    ~Body() override;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    IActor* getActor() const override;
    void setMass(float total) override;
    void addMass(const MassDesc& mass) override;
    void replaceMass(const MassDesc& mass) override;
    MassProperties getMassProperties() const override;

    Vector3 getLinearVelocity() const override;
    void setLinearVelocity(const Vector3& velocity) override;
    Vector3 getAngularVelocity() const override;
    void setAngularVelocity(const Vector3& velocity) override;

    void addForce(const Vector3& force) override;
    void addTorque(const Vector3& torque) override;
    void addForceAtPosition(const Vector3& force, const Vector3& position) override;

    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void setGravityMode(bool affected) override;
    bool getGravityMode() const override;
    // Does nothing on a static actor; an axis that is not finite is refused (logged).
    void setFiniteRotation(bool finite, const Vector3& axis) override;
    bool getFiniteRotationMode() const override;
    Vector3 getFiniteRotationAxis() const override;

    // The ODE body, or null for a static actor.
    dBodyID getId() const { return body_; }

private:
    dMass currentMass() const;
    void applyMass(const dMass& mass);

    Actor& actor_;
    dBodyID body_;
    dMass staticMass_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
