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

    // How far from the origin, along each axis, a shape's bounding box may reach and still
    // collide. ODE's hash space numbers its cells with ints; its smallest cells are 1/8 long, so
    // it cannot place a small geom beyond 2^28 (about 2.7e8) and ends the process when asked to.
    // A shape reaching further (or whose bounds are not numbers) collides with nothing until it
    // is back in range, with one level-3 line when it leaves. Planes are never limited.
    static constexpr double kCollisionRange = 1e8;

    // Most contact joints one step makes, unless setContactBudget says otherwise. A pile of shapes
    // in one spot would otherwise make contacts quadratic in their number (2,000 boxes: millions
    // per step, gigabytes of joints); a scene of a few hundred touching bodies stays far below.
    static constexpr std::size_t kDefaultContactBudget = 20000;
    // Steps between two level-4 counts of the pairs of shapes that the budget left without contacts.
    static constexpr std::size_t kDropReportInterval = 1000;

    // An empty world with gravity (0, -9.81, 0), the quick stepper and the default material.
    World();
    // Fires the destroyed signal, then destroys the joints, actors and materials still alive, then
    // the ODE objects.
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A joint made from a copy of `desc`; never null. Actors of another world, no movable body on
    // either side, the same body on both, a hinge-2 joint without a movable body on each side, or
    // an anchor or axis that is not finite (or a zero axis, or parallel hinge-2 or universal axes)
    // give a joint that constrains nothing, with a logged error.
    IJoint* createJoint(const IJoint::DescBase& desc) override;
    // A material with `desc`; never null. Unusable values are replaced by their defaults (logged).
    IMaterial* createMaterial(const IMaterial::Desc& desc, const std::string& name) override;
    // Destroys a joint of this world; null, a foreign or an already destroyed joint is ignored.
    void destroyJoint(IJoint* joint) override;
    // Destroys an actor of this world with its body and shapes; the joints on it forget it (and
    // constrain nothing more when it had a body). Null or a foreign actor is ignored.
    void destroyActor(IActor* actor) override;
    // Destroys the actors of this world among `actors` as destroyActor() does, in creation order
    // (the others, and a second mention of one, are ignored).
    void destroyActors(const std::vector<IActor*>& actors) override;
    // Destroys a material of this world; its shapes fall back to the default material. Null, a
    // foreign or an already destroyed material is ignored.
    void destroyMaterial(IMaterial* material) override;
    // Connects a slot called with `dt` at the start of every step; the world ends it when it goes.
    Connection subscribeToStepSignal(const StepSignal::slot_type& slot) override;
    // Connects a slot called once at the start of the destructor, while every object still exists.
    Connection subscribeToDestroyedSignal(const DestroyedSignal::slot_type& slot) override;

    // Fires the step signal with `dt`, takes shapes on bodies that left kCollisionRange out of
    // collisions (and puts back those that returned), collides the shapes, makes contact joints
    // with the materials of the shapes touching (dropping contact points that are not numbers),
    // and integrates by `dt`. A `dt` that is not positive and finite is refused with a logged
    // error and nothing happens.
    void step(float dt) override;
    // Sets the gravity acting on every body; a vector that is not finite is refused (logged).
    void setGravity(const Vector3& gravity) override;
    // The gravity set, (0, -9.81, 0) until then.
    Vector3 getGravity() const override;

    // The actors alive, in creation order.
    std::vector<IActor*> getActors() const override;
    // The joints alive, in creation order.
    std::vector<IJoint*> getJoints() const override;
    // The materials made, in creation order.
    std::vector<IMaterial*> getMaterials() const override;
    // The first-made material called `name`, or null.
    IMaterial* findMaterial(const std::string& name) const override;

    // Sets the properties of shapes that have no material of their own; unusable values are
    // replaced by their defaults (logged).
    void setDefaultMaterial(const IMaterial::Desc& desc);
    // The properties of shapes without a material (IMaterial::Desc's defaults until set).
    const IMaterial::Desc& getDefaultMaterial() const;
    // Chooses how the next steps integrate (default Quick).
    void setStepper(Stepper stepper);
    // The stepper in use.
    Stepper getStepper() const;
    // Iterations of the quick stepper (default 20); values below 1 are taken as 1.
    void setQuickStepIterations(int iterations);
    // Global error reduction (default 0.2); a value that is not finite is ignored.
    void setERP(float erp);
    // Global constraint force mixing (default 1e-5); a negative or non-finite value is ignored.
    void setCFM(float cfm);
    // Most contact points made per touching pair of shapes (default 4, at least 1, at most 64).
    void setMaxContactsPerPair(int contacts);
    // Most contact joints made in one step (default kDefaultContactBudget; 0 makes none). Once a
    // step has used it up, the pairs of shapes still to collide get no contacts in that step: the
    // first such step logs a level-4 line, later ones a count once every kDropReportInterval steps.
    void setContactBudget(std::size_t contacts);
    // The contact budget of a step.
    std::size_t getContactBudget() const;

    // The number of steps taken.
    std::size_t getStepCount() const;
    // The simulated seconds: the sum of the steps' `dt`.
    double getTime() const;
    // The contact joints made by the last step.
    std::size_t getContactCount() const;
    // The pairs of shapes that the last step left without (some of) their contacts because its
    // contact budget was used up.
    std::size_t getDroppedPairCount() const;
    // The same, summed over every step taken.
    std::size_t getTotalDroppedPairCount() const;

protected:
    IActor* createActorImpl(ActorType type) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    StepSignal stepSignal_;
    DestroyedSignal destroyedSignal_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
