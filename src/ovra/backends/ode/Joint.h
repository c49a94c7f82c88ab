#pragma once
// A joint of the ODE world: one ODE joint with the description it was made from. Owned by the
// world; destroys its ODE joint.
#include <ovra/engine/physics/IJoint.h>

#include <ode/ode.h>

#include <memory>

namespace ovra {
namespace physics {
namespace ode {

class Joint final : public IJoint {
public:
    // Makes, attaches and sets up the ODE joint. A description the joint cannot use leaves it
    // attached to nothing (logged at level 3).
    Joint(IWorld& world, dWorldID odeWorld, const DescBase& desc);
    ~Joint() override;
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    IWorld* getWorld() const override { return &world_; }
    Kind getKind() const override { return desc_->getKind(); }
    IActor* getActor0() const override { return desc_->actor0; }
    IActor* getActor1() const override { return desc_->actor1; }
    const DescBase& getDesc() const override { return *desc_; }
    Vector3 getAnchor() const override;

    dJointID getId() const { return joint_; }
    // True when the joint constrains its actors as described.
    bool isAttached() const { return attached_; }
    // Called before an actor of the world is destroyed: forgets it when it is one of the joint's.
    void forgetActor(const IActor* actor, bool hadBody);

private:
    dJointID create(dWorldID odeWorld) const;
    bool check(std::string& why) const;
    void setUp();

    IWorld& world_;
    std::unique_ptr<DescBase> desc_;
    dJointID joint_ = nullptr;
    bool attached_ = false;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
