#pragma once
// The physics world on the ODE rigid-body engine: one ODE world, one collision space and one
// contact group. Owns every actor (with its body and shapes), joint and material it makes and
// frees them when it is destroyed. ODE's error and message handlers write to the logger, domain
// "physics.ode". Used from one thread at a time: the thread that made it.
#include <ovra/backends/ode/ovra_physics_ode_export.h>
#include <ovra/engine/physics/IWorld.h>

#include <cstddef>
#include <memory>

namespace ovra {
namespace physics {
namespace ode {

class OVRA_PHYSICS_ODE_EXPORT World : public IWorld {
public:
    // How a step integrates: ODE's iterative quick step (fast) or its exact solver (slower).
    enum class Stepper { Quick, Accurate };

    // An empty world with gravity (0, -9.81, 0), the quick stepper and the default material.
    World();
    // Destroys the joints, actors and materials still alive, then the ODE objects.
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    IJoint* createJoint(const IJoint::DescBase& desc) override;
    IMaterial* createMaterial(const IMaterial::Desc& desc, const std::string& name) override;
    void destroyJoint(IJoint* joint) override;
    void destroyActor(IActor* actor) override;
    Connection subscribeToStepSignal(const StepSignal::slot_type& slot) override;

    // Fires the step signal with `dt`, collides the shapes, makes contact joints with the
    // materials of the shapes touching, and integrates by `dt`. A `dt` that is not positive and
    // finite is refused with a logged error and nothing happens.
    void step(float dt) override;
    void setGravity(const Vector3& gravity) override;
    Vector3 getGravity() const override;

    std::vector<IActor*> getActors() const override;
    std::vector<IJoint*> getJoints() const override;
    std::vector<IMaterial*> getMaterials() const override;
    IMaterial* findMaterial(const std::string& name) const override;

    // Properties of shapes that have no material of their own.
    void setDefaultMaterial(const IMaterial::Desc& desc);
    const IMaterial::Desc& getDefaultMaterial() const;
    void setStepper(Stepper stepper);
    Stepper getStepper() const;
    // Iterations of the quick stepper (default 20); values below 1 are taken as 1.
    void setQuickStepIterations(int iterations);
    // Global error reduction (default 0.2) and constraint force mixing (default 1e-5).
    void setERP(float erp);
    void setCFM(float cfm);
    // Most contact points made per touching pair of shapes (default 4, at least 1, at most 64).
    void setMaxContactsPerPair(int contacts);

    // Steps taken, simulated seconds, and contact joints made by the last step.
    std::size_t getStepCount() const;
    double getTime() const;
    std::size_t getContactCount() const;

protected:
    IActor* createActorImpl(ActorType type) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    StepSignal stepSignal_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
