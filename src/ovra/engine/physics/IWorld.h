#pragma once
// The physics world: makes actors, joints and materials, owns them until they are destroyed
// through it or the world goes, and advances the simulation step by step.
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/physics/ActorType.h>
#include <ovra/engine/physics/IActor.h>
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IMaterial.h>

#include <string>
#include <vector>

namespace ovra {
namespace physics {

class OVRA_ENGINE_API IWorld {
public:
    // Fired at the start of every step with the step's time value.
    using StepSignal = Signal<void(float)>;
    // Fired once when the world starts being destroyed, while its objects still exist.
    using DestroyedSignal = Signal<void()>;

    virtual ~IWorld() = default;

    // A new actor of that type at the origin; never null. A dynamic actor's body has the engine's
    // default mass until it is set.
    IActor* createActor(ActorType type) { return createActorImpl(type); }

    // A new joint between desc.actor0 and desc.actor1 of this world; never null. A description
    // the world cannot use gives a joint that constrains nothing, with a logged error.
    virtual IJoint* createJoint(const IJoint::DescBase& desc) = 0;
    // A new material with the given properties and name; never null.
    virtual IMaterial* createMaterial(const IMaterial::Desc& desc, const std::string& name) = 0;
    // Destroys a joint of this world; null or a joint already destroyed is ignored.
    virtual void destroyJoint(IJoint* joint) = 0;
    // Destroys an actor of this world with its body and shapes, and detaches the joints on it;
    // null or an actor already destroyed is ignored.
    virtual void destroyActor(IActor* actor) = 0;
    // Destroys each of `actors` as destroyActor() does. The default calls destroyActor() for each,
    // in the order given; a world in which nothing can tell the order may take its own (the ODE
    // world takes its creation order, which frees the objects' memory the way it was made).
    virtual void destroyActors(const std::vector<IActor*>& actors) {
        for (IActor* actor : actors) destroyActor(actor);
    }
    // Destroys a material of this world; the shapes using it fall back to the world's default.
    // Null, a foreign or an already destroyed material is ignored. The default does nothing: the
    // material then stays until the world goes.
    virtual void destroyMaterial(IMaterial* material) { (void)material; }
    // Connects a slot called at the start of every step with the step's time value.
    virtual Connection subscribeToStepSignal(const StepSignal::slot_type& slot) = 0;

    // Fires the step signal, then advances the simulation by `dt` seconds (> 0).
    virtual void step(float dt) = 0;
    // Sets the gravity acting on every body.
    virtual void setGravity(const Vector3& gravity) = 0;
    // The gravity acting on every body.
    virtual Vector3 getGravity() const = 0;

    // The actors alive in the world, in creation order.
    virtual std::vector<IActor*> getActors() const = 0;
    // The joints alive in the world, in creation order.
    virtual std::vector<IJoint*> getJoints() const = 0;
    // The materials of the world, in creation order.
    virtual std::vector<IMaterial*> getMaterials() const = 0;
    // The first-made material of that name, or null.
    virtual IMaterial* findMaterial(const std::string& name) const = 0;

    // The joints alive whose description names `group` (IJoint::DescBase::group), in creation
    // order; none for the empty name.
    virtual std::vector<IJoint*> getJointGroup(const std::string& group) const {
        std::vector<IJoint*> members;
        if (group.empty()) return members;
        for (IJoint* joint : getJoints()) {
            if (joint != nullptr && joint->getDesc().group == group) members.push_back(joint);
        }
        return members;
    }
    // Destroys the joints of `group` (getJointGroup); the empty name destroys nothing.
    virtual void destroyJointGroup(const std::string& group) {
        for (IJoint* joint : getJointGroup(group)) destroyJoint(joint);
    }

    // Connects a slot called once when the world starts being destroyed, before any of its objects
    // is freed, so that whoever records them can forget them. A world that does not announce its
    // end returns an empty connection and calls nothing: its objects must then outlive their users.
    virtual Connection subscribeToDestroyedSignal(const DestroyedSignal::slot_type& slot) {
        (void)slot;
        return Connection();
    }

protected:
    // What createActor() calls: a new actor of that type, owned by the world; never null.
    virtual IActor* createActorImpl(ActorType type) = 0;
};

}  // namespace physics
}  // namespace ovra
