#pragma once
// A fake physics world that records every changing call made on it and on its objects as text:
//   createActor(2)   actor1.setPosition(0,3,0)   body1.setMass(1)   body1.replaceMass(shape)
//   actor1.createShape(box,0,0)   createMaterial(steel)   shape1.setMaterial(material1)
//   createJoint(hinge,actor1,actor2)   destroyActor(actor1)   destroyJoint(joint1)
// Objects are labelled by kind and a 1-based count (an actor's body shares its number). Destroyed
// objects are kept until the world goes, marked destroyed, so tests can still look at them.
#include <ovra/engine/physics/IWorld.h>

#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace test {

class RecordingPhysicsWorld : public physics::IWorld {
public:
    class Actor;
    class Body;
    class Shape;
    class Joint;
    class Material;

    RecordingPhysicsWorld();
    ~RecordingPhysicsWorld() override;

    physics::IJoint* createJoint(const physics::IJoint::DescBase& desc) override;
    physics::IMaterial* createMaterial(const physics::IMaterial::Desc& desc, const std::string& name) override;
    void destroyJoint(physics::IJoint* joint) override;
    void destroyActor(physics::IActor* actor) override;
    Connection subscribeToStepSignal(const StepSignal::slot_type& slot) override;
    // Fires the step signal only.
    void step(float dt) override;
    void setGravity(const Vector3& gravity) override;
    Vector3 getGravity() const override { return gravity_; }
    std::vector<physics::IActor*> getActors() const override;
    std::vector<physics::IJoint*> getJoints() const override;
    std::vector<physics::IMaterial*> getMaterials() const override;
    physics::IMaterial* findMaterial(const std::string& name) const override;

    // Every call, in order.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    void record(const std::string& call) { calls_.push_back(call); }
    std::size_t numStepSlots() const { return stepSignal_.num_slots(); }

    // Objects by 1-based number (including destroyed ones), or null.
    Actor* actor(std::size_t number) const;
    Joint* joint(std::size_t number) const;
    Material* material(std::size_t number) const;
    std::size_t numActorsMade() const { return actors_.size(); }
    std::size_t numJointsMade() const { return joints_.size(); }
    std::size_t numMaterialsMade() const { return materials_.size(); }

    // "actor3", "joint1", ... for an object of this world; "null" or "foreign" otherwise.
    std::string labelOf(const physics::IActor* actor) const;

protected:
    physics::IActor* createActorImpl(physics::ActorType type) override;

private:
    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<Actor>> actors_;
    std::vector<std::unique_ptr<Joint>> joints_;
    std::vector<std::unique_ptr<Material>> materials_;
    StepSignal stepSignal_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
};

class RecordingPhysicsWorld::Body : public physics::IBody {
public:
    Body(Actor& actor, std::string label);
    const std::string& label() const { return label_; }
    // Mass descriptions replaced or added, in order (copies of the pointers; the records own them).
    const std::vector<const MassDesc*>& massesAdded() const { return massesAdded_; }

    physics::IActor* getActor() const override;
    void setMass(float total) override;
    // Adds the description's total: adjustTotal, an explicit total, or density times volume for a
    // box or sphere (other shapes add nothing).
    void addMass(const MassDesc& mass) override;
    // Sets the total to the description's (as addMass counts it).
    void replaceMass(const MassDesc& mass) override;
    MassProperties getMassProperties() const override;
    Vector3 getLinearVelocity() const override { return linear_; }
    void setLinearVelocity(const Vector3& velocity) override;
    Vector3 getAngularVelocity() const override { return angular_; }
    void setAngularVelocity(const Vector3& velocity) override;
    void addForce(const Vector3& force) override;
    void addTorque(const Vector3& torque) override;
    void addForceAtPosition(const Vector3& force, const Vector3& position) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled_; }
    void setGravityMode(bool affected) override;
    bool getGravityMode() const override { return gravity_; }
    void setFiniteRotation(bool finite, const Vector3& axis) override;
    bool getFiniteRotationMode() const override { return finiteRotation_; }
    Vector3 getFiniteRotationAxis() const override { return finiteRotationAxis_; }
    // Forces added since construction.
    Vector3 totalForce() const { return force_; }

private:
    Actor& actor_;
    std::string label_;
    float mass_ = 1.0f;
    Vector3 linear_;
    Vector3 angular_;
    Vector3 force_;
    bool enabled_ = true;
    bool gravity_ = true;
    bool finiteRotation_ = false;
    Vector3 finiteRotationAxis_;
    std::vector<const MassDesc*> massesAdded_;
};

class RecordingPhysicsWorld::Actor : public physics::IActor {
public:
    Actor(RecordingPhysicsWorld& world, physics::ActorType type, std::size_t number);
    ~Actor() override;
    const std::string& label() const { return label_; }
    bool destroyed() const { return destroyed_; }
    void markDestroyed() { destroyed_ = true; }
    RecordingPhysicsWorld& recorder() const { return world_; }

    void setPosition(const Vector3& position) override;
    void setOrientation(const Quaternion& orientation) override;
    Vector3 getPosition() const override { return position_; }
    Quaternion getOrientation() const override { return orientation_; }
    Vector3 getDerivedPosition() const override { return position_; }
    Quaternion getDerivedOrientation() const override { return orientation_; }
    physics::IWorld* getWorld() const override { return &world_; }
    physics::ActorType getType() const override { return type_; }
    physics::IShape* createShape(const physics::IShape::Desc& desc, float density, int collisionGroup) override;
    std::vector<physics::IShape*> getShapes() const override;
    physics::IBody* getBodyPointer() const override { return body_.get(); }

private:
    RecordingPhysicsWorld& world_;
    physics::ActorType type_;
    std::string label_;
    std::unique_ptr<Body> body_;
    std::vector<std::unique_ptr<Shape>> shapes_;
    Vector3 position_;
    Quaternion orientation_;
    bool destroyed_ = false;
};

class RecordingPhysicsWorld::Shape : public physics::IShape {
public:
    Shape(Actor& actor, const Desc& desc, std::string label);
    ~Shape() override;
    const std::string& label() const { return label_; }
    // The description the shape was created from (placement included).
    const Desc& getDesc() const override { return *desc_; }
    physics::IActor* getActor() const override { return &actor_; }
    void setMaterial(physics::IMaterial* material) override;
    physics::IMaterial* getMaterial() const override { return material_; }

private:
    Actor& actor_;
    std::string label_;
    std::unique_ptr<Desc> desc_;
    physics::IMaterial* material_ = nullptr;
};

class RecordingPhysicsWorld::Joint : public physics::IJoint {
public:
    Joint(RecordingPhysicsWorld& world, const DescBase& desc, std::string label);
    ~Joint() override;
    const std::string& label() const { return label_; }
    bool destroyed() const { return destroyed_; }
    void markDestroyed() { destroyed_ = true; }

    physics::IWorld* getWorld() const override { return &world_; }
    Kind getKind() const override { return desc_->getKind(); }
    physics::IActor* getActor0() const override { return desc_->actor0; }
    physics::IActor* getActor1() const override { return desc_->actor1; }
    const DescBase& getDesc() const override { return *desc_; }
    Vector3 getAnchor() const override;

private:
    RecordingPhysicsWorld& world_;
    std::string label_;
    std::unique_ptr<DescBase> desc_;
    bool destroyed_ = false;
};

class RecordingPhysicsWorld::Material : public physics::IMaterial {
public:
    Material(const Desc& desc, std::string name, std::string label)
        : desc_(desc), name_(std::move(name)), label_(std::move(label)) {}
    const std::string& label() const { return label_; }
    const std::string& getName() const override { return name_; }
    const Desc& getDesc() const override { return desc_; }
    void setDesc(const Desc& desc) override { desc_ = desc; }

private:
    Desc desc_;
    std::string name_;
    std::string label_;
};

}  // namespace test
}  // namespace ovra
