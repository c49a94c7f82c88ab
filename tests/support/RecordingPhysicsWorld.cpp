/*
 * Implements a physics world that simulates nothing: setters, factory calls and destroy calls
 * write themselves as text to one shared log, and their effects are kept in plain fields for the
 * getters to give back. The world owns actors, joints and materials in vectors that only grow; an
 * actor owns its body and shapes, which reach the log through the actor's reference to the world.
 * Destroying an actor or joint only marks it, so numbers, labels and pointers hold for the world's
 * lifetime. Children refer back to their owners, so none may be used once the world is gone.
 */
#include "support/RecordingPhysicsWorld.h"

#include <algorithm>
#include <sstream>

namespace ovra {
namespace test {

using physics::IJoint;
using physics::IShape;

namespace {

// The stream's default format gives six significant digits without padding: 0, 3, 0 becomes
// "0,3,0" and 1.2345678 becomes "1.23457". Tests that compare log lines depend on this form.
std::string text(const Vector3& v) {
    std::ostringstream out;
    out << v.x << "," << v.y << "," << v.z;
    return out.str();
}

// The log lists w first, then x, y and z, so an expected setOrientation line must use that order.
std::string text(const Quaternion& q) {
    std::ostringstream out;
    out << q.w << "," << q.x << "," << q.y << "," << q.z;
    return out.str();
}

// Used instead of std::to_string, which would write 1 as "1.000000" where the log has "1".
std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The kind is tested before each cast because static_cast checks nothing. A box of 2 by 3 by 4
// gives 24, a sphere of radius 1 about 4.18879. Other kinds give 0, so a density alone yields no
// mass for them.
float volumeOf(const IShape::Desc& shape) {
    if (shape.getKind() == IShape::Kind::Box) {
        const Vector3& s = static_cast<const IShape::BoxDesc&>(shape).size;
        return s.x * s.y * s.z;
    }
    if (shape.getKind() == IShape::Kind::Sphere) {
        const float r = static_cast<const IShape::SphereDesc&>(shape).radius;
        return 4.0f / 3.0f * 3.14159265f * r * r * r;
    }
    return 0.0f;
}

// Works down the tree of parts by calling itself. A box of 2 by 3 by 4 with density 0.5 gives 12;
// one part with a total of 1 makes it 13.
float totalOf(const physics::IBody::MassDesc& mass) {
    // A positive adjustTotal replaces everything below it, parts included: with 5, the 13 above
    // becomes 5.
    if (mass.adjustTotal > 0.0f) return mass.adjustTotal;
    float total = 0.0f;
    if (mass.getKind() == physics::IBody::MassDesc::Kind::Parameters) {
        total = static_cast<const physics::IBody::ParametersMassDesc&>(mass).total;
    } else {
        const auto& shaped = static_cast<const physics::IBody::ShapeMassDesc&>(mass);
        // An explicit positive total wins over density times volume. A description with neither
        // total nor shape counts as 0.
        total = shaped.total > 0.0f ? shaped.total : (shaped.shape ? shaped.density * volumeOf(*shaped.shape) : 0.0f);
    }
    // Null parts are skipped. A part's own adjustTotal applies to that part alone, before it is
    // added here.
    for (const auto& part : mass.parts) total += part ? totalOf(*part) : 0.0f;
    return total;
}

}  // namespace

// --- world -------------------------------------------------------------------------------------

RecordingPhysicsWorld::RecordingPhysicsWorld() = default;
// Defaulted here, where Actor, Joint and Material are complete types, which their unique_ptr
// owners need in order to delete them.
RecordingPhysicsWorld::~RecordingPhysicsWorld() = default;

// The number is the size before the insertion plus one, so the first actor is 1. As actors_ never
// shrinks, no number is used twice.
physics::IActor* RecordingPhysicsWorld::createActorImpl(physics::ActorType type) {
    record("createActor(" + std::to_string(static_cast<int>(type)) + ")");
    actors_.push_back(std::make_unique<Actor>(*this, type, actors_.size() + 1));
    return actors_.back().get();
}

// Compares addresses only and never follows the pointer, so an actor of another world can be
// passed. Destroyed actors still get their label.
std::string RecordingPhysicsWorld::labelOf(const physics::IActor* actor) const {
    if (actor == nullptr) return "null";
    for (const auto& a : actors_) {
        if (a.get() == actor) return a->label();
    }
    return "foreign";
}

// The joint keeps a clone of the description, so desc need not outlive the call, but the actors it
// points to are not copied.
physics::IJoint* RecordingPhysicsWorld::createJoint(const IJoint::DescBase& desc) {
    record("createJoint(" + std::string(IJoint::kindName(desc.getKind())) + "," + labelOf(desc.actor0) + "," + labelOf(desc.actor1) +
           ")");
    joints_.push_back(std::make_unique<Joint>(*this, desc, "joint" + std::to_string(joints_.size() + 1)));
    return joints_.back().get();
}

physics::IMaterial* RecordingPhysicsWorld::createMaterial(const physics::IMaterial::Desc& desc,
                                                          const std::string& name) {
    record("createMaterial(" + name + ")");
    materials_.push_back(std::make_unique<Material>(desc, name, "material" + std::to_string(materials_.size() + 1)));
    return materials_.back().get();
}

// The search covers joints already destroyed, so a second call logs the same label again. Null
// matches no entry and is logged as "foreign", not "null".
void RecordingPhysicsWorld::destroyJoint(physics::IJoint* joint) {
    for (const auto& j : joints_) {
        if (j.get() == joint) {
            record("destroyJoint(" + j->label() + ")");
            j->markDestroyed();
            return;
        }
    }
    record("destroyJoint(foreign)");
}

// Marks the actor and leaves its body, shapes and joints as they are; joints attached to it stay
// in getJoints().
void RecordingPhysicsWorld::destroyActor(physics::IActor* actor) {
    record("destroyActor(" + labelOf(actor) + ")");
    for (const auto& a : actors_) {
        if (a.get() == actor) a->markDestroyed();
    }
}

Connection RecordingPhysicsWorld::subscribeToStepSignal(const StepSignal::slot_type& slot) {
    record("subscribeToStepSignal()");
    return stepSignal_.connect(slot);
}

// Calls the subscribed slots in this thread before returning. The step itself is not logged, but
// what the slots do to the world's objects is.
void RecordingPhysicsWorld::step(float dt) { stepSignal_(dt); }

void RecordingPhysicsWorld::setGravity(const Vector3& gravity) {
    record("setGravity(" + text(gravity) + ")");
    gravity_ = gravity;
}

// Lists live actors in order of creation, so positions shift after a destroyActor, while the
// numbers taken by actor(n) do not.
std::vector<physics::IActor*> RecordingPhysicsWorld::getActors() const {
    std::vector<physics::IActor*> result;
    for (const auto& a : actors_) {
        if (!a->destroyed()) result.push_back(a.get());
    }
    return result;
}

std::vector<physics::IJoint*> RecordingPhysicsWorld::getJoints() const {
    std::vector<physics::IJoint*> result;
    for (const auto& j : joints_) {
        if (!j->destroyed()) result.push_back(j.get());
    }
    return result;
}

std::vector<physics::IMaterial*> RecordingPhysicsWorld::getMaterials() const {
    std::vector<physics::IMaterial*> result;
    for (const auto& m : materials_) result.push_back(m.get());
    return result;
}

// Names are not checked for duplicates on creation; of two equal names the material made first is
// found.
physics::IMaterial* RecordingPhysicsWorld::findMaterial(const std::string& name) const {
    for (const auto& m : materials_) {
        if (m->getName() == name) return m.get();
    }
    return nullptr;
}

// Testing n >= 1 first keeps n - 1 from wrapping round for 0.
RecordingPhysicsWorld::Actor* RecordingPhysicsWorld::actor(std::size_t n) const {
    return n >= 1 && n <= actors_.size() ? actors_[n - 1].get() : nullptr;
}

RecordingPhysicsWorld::Joint* RecordingPhysicsWorld::joint(std::size_t n) const {
    return n >= 1 && n <= joints_.size() ? joints_[n - 1].get() : nullptr;
}

RecordingPhysicsWorld::Material* RecordingPhysicsWorld::material(std::size_t n) const {
    return n >= 1 && n <= materials_.size() ? materials_[n - 1].get() : nullptr;
}

// --- actor -------------------------------------------------------------------------------------

RecordingPhysicsWorld::Actor::Actor(RecordingPhysicsWorld& world, physics::ActorType type, std::size_t n)
    : world_(world), type_(type), label_("actor" + std::to_string(n)),
      body_(std::make_unique<Body>(*this, "body" + std::to_string(n))) {}

RecordingPhysicsWorld::Actor::~Actor() = default;

void RecordingPhysicsWorld::Actor::setPosition(const Vector3& position) {
    world_.record(label_ + ".setPosition(" + text(position) + ")");
    position_ = position;
}

void RecordingPhysicsWorld::Actor::setOrientation(const Quaternion& orientation) {
    world_.record(label_ + ".setOrientation(" + text(orientation) + ")");
    orientation_ = orientation;
}

physics::IShape* RecordingPhysicsWorld::Actor::createShape(const IShape::Desc& desc, float density, int group) {
    world_.record(label_ + ".createShape(" + IShape::kindName(desc.getKind()) + "," + number(density) + "," +
                  std::to_string(group) + ")");
    // Shapes are numbered across the whole world, not per actor: with two shapes on actor1, the
    // first on actor2 is "shape3". The sum must be taken before push_back, or the label would be
    // one too high.
    std::size_t count = 0;
    for (const auto& a : world_.actors_) count += a->shapes_.size();
    shapes_.push_back(std::make_unique<Shape>(*this, desc, "shape" + std::to_string(count + 1)));
    return shapes_.back().get();
}

std::vector<physics::IShape*> RecordingPhysicsWorld::Actor::getShapes() const {
    std::vector<physics::IShape*> result;
    for (const auto& s : shapes_) result.push_back(s.get());
    return result;
}

// --- body --------------------------------------------------------------------------------------

RecordingPhysicsWorld::Body::Body(Actor& actor, std::string label) : actor_(actor), label_(std::move(label)) {}

physics::IActor* RecordingPhysicsWorld::Body::getActor() const { return &actor_; }

void RecordingPhysicsWorld::Body::setMass(float total) {
    actor_.recorder().record(label_ + ".setMass(" + number(total) + ")");
    mass_ = total;
}

// Adds to what is there, and a new body starts at 1, so a description of 12 gives 13.
void RecordingPhysicsWorld::Body::addMass(const MassDesc& mass) {
    const bool shaped = mass.getKind() == MassDesc::Kind::Shape;
    actor_.recorder().record(label_ + ".addMass(" + (shaped ? "shape" : "parameters") + ")");
    // Keeps the address and no copy, so the description must live as long as anyone reads it
    // through massesAdded().
    massesAdded_.push_back(&mass);
    mass_ += totalOf(mass);
}

// Drops the earlier total, so a description of 12 gives 12, but massesAdded_ keeps its earlier
// entries and gains one.
void RecordingPhysicsWorld::Body::replaceMass(const MassDesc& mass) {
    const bool shaped = mass.getKind() == MassDesc::Kind::Shape;
    actor_.recorder().record(label_ + ".replaceMass(" + (shaped ? "shape" : "parameters") + ")");
    massesAdded_.push_back(&mass);
    mass_ = totalOf(mass);
}

void RecordingPhysicsWorld::Body::setFiniteRotation(bool finite, const Vector3& axis) {
    // std::to_string turns a bool into 1 or 0, so the log never holds "true" or "false".
    actor_.recorder().record(label_ + ".setFiniteRotation(" + std::to_string(finite) + "," + text(axis) + ")");
    finiteRotation_ = finite;
    finiteRotationAxis_ = axis;
}

// Fills in the total alone; other properties keep the values a new MassProperties has.
physics::IBody::MassProperties RecordingPhysicsWorld::Body::getMassProperties() const {
    MassProperties properties;
    properties.total = mass_;
    return properties;
}

void RecordingPhysicsWorld::Body::setLinearVelocity(const Vector3& v) {
    actor_.recorder().record(label_ + ".setLinearVelocity(" + text(v) + ")");
    linear_ = v;
}

void RecordingPhysicsWorld::Body::setAngularVelocity(const Vector3& v) {
    actor_.recorder().record(label_ + ".setAngularVelocity(" + text(v) + ")");
    angular_ = v;
}

void RecordingPhysicsWorld::Body::addForce(const Vector3& f) {
    actor_.recorder().record(label_ + ".addForce(" + text(f) + ")");
    // Summed over the body's life and never reset by step(), so totalForce() covers every step so
    // far.
    force_ += f;
}

// Leaves its trace in the log alone; no torque is summed.
void RecordingPhysicsWorld::Body::addTorque(const Vector3& t) {
    actor_.recorder().record(label_ + ".addTorque(" + text(t) + ")");
}

// The position matters to the log alone: the force counts in full towards totalForce(), and no
// torque is derived from the offset.
void RecordingPhysicsWorld::Body::addForceAtPosition(const Vector3& f, const Vector3& p) {
    actor_.recorder().record(label_ + ".addForceAtPosition(" + text(f) + "," + text(p) + ")");
    force_ += f;
}

void RecordingPhysicsWorld::Body::setEnabled(bool enabled) {
    actor_.recorder().record(label_ + ".setEnabled(" + std::to_string(enabled) + ")");
    enabled_ = enabled;
}

void RecordingPhysicsWorld::Body::setGravityMode(bool affected) {
    actor_.recorder().record(label_ + ".setGravityMode(" + std::to_string(affected) + ")");
    gravity_ = affected;
}

// --- shape, joint ------------------------------------------------------------------------------

RecordingPhysicsWorld::Shape::Shape(Actor& actor, const Desc& desc, std::string label)
    : actor_(actor), label_(std::move(label)), desc_(desc.clone()) {}

RecordingPhysicsWorld::Shape::~Shape() = default;

void RecordingPhysicsWorld::Shape::setMaterial(physics::IMaterial* material) {
    // The cast is unchecked, so the material must come from a RecordingPhysicsWorld or be null.
    const auto* recorded = static_cast<const Material*>(material);
    actor_.recorder().record(label_ + ".setMaterial(" + (recorded != nullptr ? recorded->label() : "null") + ")");
    material_ = material;
}

RecordingPhysicsWorld::Joint::Joint(RecordingPhysicsWorld& world, const DescBase& desc, std::string label)
    : world_(world), label_(std::move(label)), desc_(desc.clone()) {}

RecordingPhysicsWorld::Joint::~Joint() = default;

// The anchor comes from the cloned description and does not follow the actors when they move.
// Hinge2 and Universal share one description type, hence the shared case.
Vector3 RecordingPhysicsWorld::Joint::getAnchor() const {
    switch (desc_->getKind()) {
    case Kind::Ball: return static_cast<const BallDesc&>(*desc_).anchor;
    case Kind::Hinge: return static_cast<const HingeDesc&>(*desc_).anchor;
    case Kind::Hinge2:
    case Kind::Universal: return static_cast<const TwoAxisDesc&>(*desc_).anchor;
    case Kind::Slider:
    case Kind::Fixed: break;
    }
    // Slider and fixed joints have no anchor to give, so callers get a default-constructed vector
    // and no error.
    return Vector3();
}

}  // namespace test
}  // namespace ovra
