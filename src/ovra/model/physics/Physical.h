#pragma once
// The physics objects of one model, recorded by name: actors, bodies, joints and body affectors,
// with the group of bodies each affector acts on.
// Owns: the affectors added by name (deleted with the component), and the recorded actors and
// joints, which it destroys through their world when it is destroyed, each once however many names
// it has (a world ignores an object it has destroyed already, e.g. through a joint group). Bodies
// go with their actors. Also ends its step subscription when destroyed, so a world stepped
// afterwards calls nothing here. It watches the worlds of its actors and joints: when one
// announces its end, the component announces the loss (objects-lost signal), then forgets that
// world's actors, joints and bodies, and destroys none of them later.
// The other objects its file made (static actors, joints, materials) are kept apart: they stay in
// their world when the component is destroyed, and destroyWorldObjects() takes them out.
#include <ovra/base/AssocVector.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/base/SmallPointerMap.h>
#include <ovra/engine/physics/BodyGroup.h>
#include <ovra/engine/physics/IActor.h>
#include <ovra/engine/physics/IBody.h>
#include <ovra/engine/physics/IBodyAffector.h>
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IMaterial.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/graphics/NameTable.h>
#include <ovra/model/ovra_model_export.h>

#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT Physical : public ModelComponent {
    // Tables that a file fills are name tables: found by exact name with one hash, first of a name
    // kept, iterated in name order, no allocation per entry (a file's 100,000 bodies are recorded
    // in linear time).
    using ActorTable = NameTable<physics::IActor*>;
    using BodyTable = NameTable<physics::IBody*>;
    using JointTable = NameTable<physics::IJoint*>;
    using AffectorTable = AssocVector<std::string, SharedPtr<physics::IBodyAffector>>;
    using AffectorTargetTable = AssocVector<physics::IBodyAffector*, physics::BodyGroup>;

    Physical();
    // Ends the step subscription, destroys the actors (name order), then the joints (name order)
    // through their worlds, then releases the affectors.
    ~Physical() override;
    Physical(const Physical&) = delete;
    Physical& operator=(const Physical&) = delete;

    // Logs "Physical::addActor(<name>)" and records the actor (not null); a name already taken
    // keeps its first actor, and the new one is neither recorded nor destroyed later. The same
    // actor under a second name is recorded twice and destroyed once.
    void addActor(physics::IActor* actor, const std::string& name);
    // Logs "Physical::addBody(<name>)" and records the body (not null); a taken name keeps the first.
    void addBody(physics::IBody* body, const std::string& name);
    // Logs "Physical::addJoint(<name>)" and records the joint (not null); a taken name keeps the
    // first. The same joint under a second name is recorded twice and destroyed once.
    void addJoint(physics::IJoint* joint, const std::string& name);
    // Logs "Physical::addAffector(<name>)" and takes ownership of the affector (not null); under a
    // name taken by another affector the new one is deleted before the call returns, unless it is
    // already owned here under another name. An affector added again keeps its one owner.
    void addAffector(physics::IBodyAffector* affector, const std::string& name);

    // The actor recorded under `name` (exact), or null.
    physics::IActor* getActor(const std::string& name) const;
    // The body recorded under `name` (exact), or null.
    physics::IBody* getBody(const std::string& name) const;
    // The joint recorded under `name` (exact), or null.
    physics::IJoint* getJoint(const std::string& name) const;
    // The affector owned under `name` (exact), or null.
    physics::IBodyAffector* getAffector(const std::string& name) const;

    // Adds the body to the affector's target group (made on first use).
    void addAffectorTargetBody(physics::IBodyAffector* affector, physics::IBody* body);
    // Adds the body recorded under `bodyName`; an unknown name is ignored with a level-4 line.
    void addAffectorTargetBody(physics::IBodyAffector* affector, const std::string& bodyName);
    // Adds the body of the actor recorded under `actorName`; an unknown name is ignored with a
    // level-4 line.
    void addAffectorTargetActor(physics::IBodyAffector* affector, const std::string& actorName);

    // Applies every affector that has targets to its group, in ascending affector address order.
    void updateAffectors(float value);

    // Keeps a static actor, joint or material made for this component in `world`, for
    // destroyWorldObjects(); null is ignored.
    void keepMade(physics::IWorld& world, physics::IActor* staticActor);
    void keepMade(physics::IWorld& world, physics::IJoint* joint);
    void keepMade(physics::IWorld& world, physics::IMaterial* material);
    // Ends the step subscription, destroys the kept joints, the recorded joints and actors, the
    // kept static actors, then the kept materials through their worlds, and empties every table.
    void destroyWorldObjects() override;
    // The number of static actors, joints and materials kept for destroyWorldObjects().
    std::size_t numMade() const { return madeActors_.size() + madeJoints_.size() + madeMaterials_.size(); }

    // Keeps the connection that puts updateAffectors on a step signal and ends it on destruction
    // (a connection kept before is ended first).
    void keepStepConnection(const Connection& connection);
    // The kept step connection (disconnected when there is none).
    const Connection& getStepConnection() const { return stepConnection_; }

    // The recorded actors, in name order.
    const ActorTable& getActors() const { return actors_; }
    // The recorded bodies, in name order.
    const BodyTable& getBodies() const { return bodies_; }
    // The recorded joints, in name order.
    const JointTable& getJoints() const { return joints_; }
    // The owned affectors, in name order.
    const AffectorTable& getAffectors() const { return affectors_; }
    // Each affector's target group, in affector address order.
    const AffectorTargetTable& getAffectorTargets() const { return affectorTargets_; }

    // The recorded actors (the movable objects), each once.
    std::vector<const Movable*> getMovables() const override;

private:
    // Destroys the recorded actors through the worlds noted for them, each once, in name order.
    void destroyRecordedActors();
    // Notes the object's world and subscribes to its destroyed signal, once per world.
    void watch(const void* object, physics::IWorld* world);
    // Announces the loss, then forgets the objects of `world`.
    void worldDestroyed(physics::IWorld* world);
    SharedPtr<physics::IBodyAffector> shareOf(physics::IBodyAffector* affector) const;
    // The world noted for `object`, which is forgotten; null when none is noted (any more).
    physics::IWorld* takeWorldOf(const void* object);

    ActorTable actors_;
    BodyTable bodies_;
    JointTable joints_;
    AffectorTable affectors_;
    AffectorTargetTable affectorTargets_;
    Connection stepConnection_;
    std::vector<std::pair<physics::IWorld*, Connection>> worlds_;  // watched; ended on destruction
    // The world of each recorded actor and joint, asked when it is recorded: destroying through it
    // later needs nothing of the object, which its world may have destroyed already.
    SmallPointerMap<physics::IWorld*> worldOf_;
    template <class T>
    using MadeList = std::vector<std::pair<physics::IWorld*, T*>>;
    MadeList<physics::IActor> madeActors_;
    MadeList<physics::IJoint> madeJoints_;
    MadeList<physics::IMaterial> madeMaterials_;
};

}  // namespace model
}  // namespace ovra
