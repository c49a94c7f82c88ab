/*
 * Runs the simulation on one ODE world, one hash space and one group of contact joints, and owns
 * the actors, joints and materials made through it. A step emits the step signal, checks the range
 * of shapes on bodies, lets the space call back for pairs that may touch, makes contact joints for
 * them, advances the bodies and empties the group. Materials are read as contacts are made, so a
 * change to them counts from the next collision pass. A contact budget bounds the work of a step.
 * Before an actor or material is destroyed, the joints or shapes that refer to it are made to let
 * go.
 */
#include <ovra/backends/ode/World.h>

#include <ovra/backends/ode/Actor.h>
#include <ovra/backends/ode/Joint.h>
#include <ovra/backends/ode/Material.h>
#include <ovra/backends/ode/OdeLibrary.h>
#include <ovra/backends/ode/OwnedObjects.h>
#include <ovra/base/Logger.h>

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ovra {
namespace physics {
namespace ode {
namespace {

// Upper bound for setMaxContactsPerPair(), and so for the size of the contact buffer.
constexpr int kMaxContactsLimit = 64;
// The hash space's cell sizes, 2^-3 to 2^10: ODE's defaults, set so that kCollisionRange holds.
constexpr int kHashMinLevel = -3;
// Level n stands for cells of side 2^n. At -3 the smallest are 1/8 wide, so cell numbers held in
// an int reach 2147483648 / 8 = 268435456 units. Each level lower halves that reach.
constexpr int kHashMaxLevel = 10;
static_assert(World::kCollisionRange < 2147483648.0 / double(1 << -kHashMinLevel),
              "the smallest cells, numbered by int, must reach past kCollisionRange");

void logWorld(int level, const char* function, const std::string& message) {
    logging::report(level, "physics.ode", std::string("ode::World::") + function, message);
}

}  // namespace

struct World::Impl {
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contacts = nullptr;
    OwnedObjects<Actor, IActor> actors;
    OwnedObjects<Joint, IJoint> joints;
    OwnedObjects<Material, IMaterial> materials;
    // Stands in for the material of a shape that has none.
    IMaterial::Desc defaultMaterial;
    Stepper stepper = Stepper::Quick;
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Its size is the most contacts one pair can give. collide() overwrites it for each pair; ODE
    // copies an entry when it makes the joint.
    std::vector<dContact> contactBuffer = std::vector<dContact>(4);
    std::size_t stepCount = 0;
    // Reset only when a collision pass starts, so between steps it holds the count of the last
    // step.
    std::size_t contactCount = 0;
    std::size_t contactBudget = kDefaultContactBudget;
    std::size_t droppedPairs = 0;        // in the last step
    std::size_t totalDroppedPairs = 0;   // in every step
    std::size_t unreportedDrops = 0;     // pairs dropped since the last line about them
    std::size_t lastDropReport = 0;      // step count at that line
    bool dropsReported = false;          // the first line about the budget was written
    double time = 0.0;

    static void nearCallback(void* data, dGeomID a, dGeomID b) { static_cast<Impl*>(data)->collide(a, b); }
    // Static shapes are checked where they are placed; shapes on bodies move with every step.
    void keepBodyShapesInCollisionRange() {
        for (const auto& actor : actors) {
            if (actor->getBodyId() != nullptr) actor->keepShapesInCollisionRange("ode::World::step");
        }
    }
    void collide(dGeomID a, dGeomID b);
    int keepUsableContacts(int count);
    void reportDroppedPairs();
};

// ODE's sphere-trimesh test gives a contact whose depth is not a number when the sphere's centre
// lies on a triangle; a contact joint made from it turns the body's velocities and orientation
// into NaN, and ODE ends the process when it normalises that orientation. Such contacts are
// dropped; returns how many are left at the front of the buffer.
int World::Impl::keepUsableContacts(int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const dContactGeom& g = contactBuffer[std::size_t(i)].geom;
        const bool usable = std::isfinite(g.depth) && std::isfinite(g.pos[0]) && std::isfinite(g.pos[1]) &&
                            std::isfinite(g.pos[2]) && std::isfinite(g.normal[0]) && std::isfinite(g.normal[1]) &&
                            std::isfinite(g.normal[2]);
        if (!usable) continue;
        // Only `geom` is moved, as collide() fills in the surface of the kept entries later. If
        // entry 1 of four is unusable, 2 moves to 1, 3 moves to 2, and the result is 3.
        if (kept != i) contactBuffer[std::size_t(kept)].geom = g;
        ++kept;
    }
    return kept;
}

void World::Impl::collide(dGeomID a, dGeomID b) {
    const dBodyID bodyA = dGeomGetBody(a);
    const dBodyID bodyB = dGeomGetBody(b);
    // Shapes of one body, static shapes among themselves, and jointed bodies do not touch.
    if (bodyA == bodyB) return;
    // Contact joints are left out of the test: otherwise the first touching pair of shapes of two
    // bodies would keep their other shapes from getting contacts in the same step.
    if (bodyA != nullptr && bodyB != nullptr && dAreConnectedExcluding(bodyA, bodyB, dJointTypeContact)) return;
    const Shape* shapeA = static_cast<const Shape*>(dGeomGetData(a));
    const Shape* shapeB = static_cast<const Shape*>(dGeomGetData(b));
    const int group = shapeA->getCollisionGroup();
    // Group 0 means no group, so two shapes in it do collide; only an equal, non-zero group keeps
    // a pair apart.
    if (group != 0 && group == shapeB->getCollisionGroup()) return;
    // Past the budget a pair is not even collided: the test itself is what a pile-up multiplies.
    if (contactCount >= contactBudget) {
        ++droppedPairs;
        return;
    }

    // The stride of sizeof(dContact) makes dCollide write into the `geom` member of successive
    // entries. The buffer has at least one entry, so taking the address of the first is valid.
    int count = keepUsableContacts(dCollide(a, b, int(contactBuffer.size()), &contactBuffer[0].geom, sizeof(dContact)));
    if (count <= 0) return;
    // The subtraction cannot wrap, since a used-up budget returned above. With a budget of 100 and
    // 98 contacts made, a pair that gives 4 keeps 2 and counts as dropped.
    if (std::size_t(count) > contactBudget - contactCount) {
        count = int(contactBudget - contactCount);
        ++droppedPairs;
    }

    const IMaterial* materialA = shapeA->getMaterial();
    const IMaterial* materialB = shapeB->getMaterial();
    const IMaterial::Desc& mA = materialA != nullptr ? materialA->getDesc() : defaultMaterial;
    const IMaterial::Desc& mB = materialB != nullptr ? materialB->getDesc() : defaultMaterial;
    dSurfaceParameters surface{};
    surface.mode = dContactApprox1;
    // The geometric mean: frictions 1 and 0.25 give 0.5, and a frictionless side makes the contact
    // frictionless. Both values must be >= 0, which checkedMaterialDesc() sees to. dContactApprox1
    // makes mu a coefficient of the normal force instead of a fixed force limit.
    surface.mu = std::sqrt(dReal(mA.friction) * dReal(mB.friction));
    // The livelier side decides: bounces 0.2 and 0.6 give 0.6, and velocities 0.1 and 0.5 give a
    // threshold of 0.1. Bounce mode stays off when neither side bounces.
    const float bounce = std::max(mA.bounce, mB.bounce);
    if (bounce > 0.0f) {
        surface.mode |= dContactBounce;
        surface.bounce = bounce;
        surface.bounce_vel = std::min(mA.bounceVelocity, mB.bounceVelocity);
    }
    for (int i = 0; i < count; ++i) {
        contactBuffer[i].surface = surface;
        dJointID joint = dJointCreateContact(world, contacts, &contactBuffer[i]);
        // At most one of the bodies is null here; ODE then joins the other one to the static
        // surroundings.
        dJointAttach(joint, bodyA, bodyB);
    }
    contactCount += std::size_t(count);
}

// Adds up the drops of this step and limits the log lines about them: the first drop is told at
// once, later ones are gathered until kDropReportInterval steps have passed since the last line.
// Gathered drops are still reported then, even if the current step dropped nothing.
void World::Impl::reportDroppedPairs() {
    totalDroppedPairs += droppedPairs;
    unreportedDrops += droppedPairs;
    if (unreportedDrops == 0) return;
    std::ostringstream message;
    if (!dropsReported) {
        // stepCount goes up only at the end of step(), hence the + 1 for the step now running.
        message << "the contact budget of " << contactBudget << " contacts per step is used up; "
                << droppedPairs << " pairs of shapes got no contacts or only some in this step (step " << stepCount + 1
                << "); later drops are counted every " << kDropReportInterval << " steps";
        dropsReported = true;
    } else if (stepCount - lastDropReport >= kDropReportInterval) {
        message << unreportedDrops << " pairs of shapes got no contacts or only some over the last "
                << (stepCount - lastDropReport) << " steps (contact budget " << contactBudget << " per step, "
                << totalDroppedPairs << " pairs in all)";
    } else {
        return;
    }
    logWorld(4, "step", message.str());
    unreportedDrops = 0;
    lastDropReport = stepCount;
}

World::World() : impl_(std::make_unique<Impl>()) {
    // ODE has to be initialised before the first object is created in it, so this comes ahead of
    // the dWorldCreate() below.
    acquireOdeLibrary();
    impl_->world = dWorldCreate();
    impl_->space = dHashSpaceCreate(nullptr);
    dHashSpaceSetLevels(impl_->space, kHashMinLevel, kHashMaxLevel);
    impl_->contacts = dJointGroupCreate(0);
    dWorldSetGravity(impl_->world, impl_->gravity.x, impl_->gravity.y, impl_->gravity.z);
    dWorldSetERP(impl_->world, 0.2);
    dWorldSetCFM(impl_->world, 1e-5);
    dWorldSetQuickStepNumIterations(impl_->world, 20);
    // Nothing switches ODE's auto-disabling on (no body of this world can reach it), so a body
    // needs no buffers of velocity samples for it: without them dBodyCreate makes four allocations
    // fewer (two of them freed again at once), and dBodyDestroy two frees fewer.
    dWorldSetAutoDisableAverageSamplesCount(impl_->world, 0);
}

World::~World() {
    // Told first, so that components and links forget the objects before they are freed.
    destroyedSignal_();
    destroyedSignal_.disconnect_all_slots();
    stepSignal_.disconnect_all_slots();
    // Joints go before the actors they link, and actors before the space: a Shape destroys its own
    // geom, while dSpaceDestroy() by default destroys the geoms still inside, so the other order
    // would free them twice. The library is released last, since it may close with this world.
    impl_->joints.clear();
    impl_->actors.clear();
    impl_->materials.clear();
    dJointGroupDestroy(impl_->contacts);
    dSpaceDestroy(impl_->space);
    dWorldDestroy(impl_->world);
    releaseOdeLibrary();
}

IActor* World::createActorImpl(ActorType type) {
    // An enum can hold a number outside its named values through a cast; such a type falls back to
    // static.
    if (type != ActorType::Static && type != ActorType::Kinematic && type != ActorType::Dynamic) {
        std::ostringstream message;
        message << "unknown actor type " << static_cast<int>(type) << "; made a static actor";
        logWorld(4, "createActor", message.str());
        type = ActorType::Static;
    }
    return impl_->actors.emplace(*this, impl_->world, impl_->space, type);
}

IJoint* World::createJoint(const IJoint::DescBase& desc) {
    return impl_->joints.emplace(*this, impl_->world, desc);
}

IMaterial* World::createMaterial(const IMaterial::Desc& desc, const std::string& name) {
    // The Material constructor stores what it is given, so the check has to happen here; a NaN
    // friction would otherwise reach the contact joints.
    const IMaterial::Desc checked = checkedMaterialDesc(desc, "ode::World::createMaterial", "material '" + name + "'");
    return impl_->materials.emplace(checked, name);
}

void World::destroyJoint(IJoint* joint) {
    // A null or foreign pointer is not found in the index and changes nothing.
    impl_->joints.erase(joint);
}

void World::destroyActor(IActor* actor) {
    Actor* owned = impl_->actors.find(actor);
    if (owned == nullptr) return;
    // Read while the actor still exists; the joints are told next, and only then is the actor
    // destroyed.
    const bool hadBody = owned->getBodyId() != nullptr;
    for (const auto& joint : impl_->joints) joint->forgetActor(actor, hadBody);
    impl_->actors.erase(actor);
}

void World::destroyActors(const std::vector<IActor*>& actors) {
    // eraseAll() calls this just ahead of destroying each actor, so the joints let go of it while
    // it can still be asked for its body.
    impl_->actors.eraseAll(actors, [this](Actor& actor) {
        const bool hadBody = actor.getBodyId() != nullptr;
        for (const auto& joint : impl_->joints) joint->forgetActor(&actor, hadBody);
    });
}

void World::destroyMaterial(IMaterial* material) {
    if (impl_->materials.find(material) == nullptr) return;
    // Shapes hold plain pointers to materials, so each user of this one is reset first; those
    // shapes collide with the default material from then on.
    for (const auto& actor : impl_->actors) {
        for (IShape* shape : actor->getShapes()) {
            if (shape->getMaterial() == material) shape->setMaterial(nullptr);
        }
    }
    impl_->materials.erase(material);
}

Connection World::subscribeToStepSignal(const StepSignal::slot_type& slot) { return stepSignal_.connect(slot); }

Connection World::subscribeToDestroyedSignal(const DestroyedSignal::slot_type& slot) {
    return destroyedSignal_.connect(slot);
}

void World::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) {
        std::ostringstream message;
        message << "the time step must be positive and finite, got " << dt << "; nothing done";
        logWorld(3, "step", message.str());
        return;
    }
    // Slots run before collision and integration, so forces they add and moves they make count in
    // this step. getStepCount() and getTime() still give the values from before it.
    stepSignal_(dt);
    // Must follow the signal, whose slots may move bodies, and precede dSpaceCollide(), which
    // cannot place a finite box beyond the range in its cells.
    impl_->keepBodyShapesInCollisionRange();
    impl_->contactCount = 0;
    impl_->droppedPairs = 0;
    dSpaceCollide(impl_->space, impl_.get(), &Impl::nearCallback);
    impl_->reportDroppedPairs();
    if (impl_->stepper == Stepper::Quick) {
        dWorldQuickStep(impl_->world, dt);
    } else {
        dWorldStep(impl_->world, dt);
    }
    // Contact joints hold for one step only; left in the group, they would act again in the next
    // step beside the newly made ones.
    dJointGroupEmpty(impl_->contacts);
    ++impl_->stepCount;
    impl_->time += dt;
}

void World::setGravity(const Vector3& gravity) {
    // A value that is not finite would spread through the velocities into the positions of the
    // bodies.
    if (!isFinite(gravity)) {
        logWorld(3, "setGravity", "gravity must be finite; unchanged");
        return;
    }
    impl_->gravity = gravity;
    dWorldSetGravity(impl_->world, gravity.x, gravity.y, gravity.z);
}

Vector3 World::getGravity() const { return impl_->gravity; }

std::vector<IActor*> World::getActors() const { return impl_->actors.pointers(); }
std::vector<IJoint*> World::getJoints() const { return impl_->joints.pointers(); }
std::vector<IMaterial*> World::getMaterials() const { return impl_->materials.pointers(); }

// Searches in creation order, so the oldest of several materials with one name is returned; null
// when there is none.
IMaterial* World::findMaterial(const std::string& name) const {
    for (const auto& material : impl_->materials) {
        if (material->getName() == name) return material.get();
    }
    return nullptr;
}

void World::setDefaultMaterial(const IMaterial::Desc& desc) {
    // The value is looked up for each contact pair, so shapes without a material follow the change
    // without being touched.
    impl_->defaultMaterial = checkedMaterialDesc(desc, "ode::World::setDefaultMaterial", "the default material");
}
const IMaterial::Desc& World::getDefaultMaterial() const { return impl_->defaultMaterial; }
void World::setStepper(Stepper stepper) { impl_->stepper = stepper; }
World::Stepper World::getStepper() const { return impl_->stepper; }

void World::setQuickStepIterations(int iterations) {
    // Zero and negative counts are raised to 1.
    dWorldSetQuickStepNumIterations(impl_->world, std::max(1, iterations));
}

void World::setERP(float erp) {
    // A value that is not finite is ignored without a log line, and the old one stays; setCFM()
    // treats negative values that way too.
    if (std::isfinite(erp)) dWorldSetERP(impl_->world, erp);
}

void World::setCFM(float cfm) {
    if (std::isfinite(cfm) && cfm >= 0.0f) dWorldSetCFM(impl_->world, cfm);
}

void World::setMaxContactsPerPair(int contacts) {
    // Clamped to 1 to 64: 0 gives 1 and 100 gives 64. The lower end keeps the buffer from being
    // empty, which collide() relies on.
    impl_->contactBuffer.resize(std::size_t(std::clamp(contacts, 1, kMaxContactsLimit)));
}

std::size_t World::getStepCount() const { return impl_->stepCount; }
double World::getTime() const { return impl_->time; }
std::size_t World::getContactCount() const { return impl_->contactCount; }
std::size_t World::getDroppedPairCount() const { return impl_->droppedPairs; }
std::size_t World::getTotalDroppedPairCount() const { return impl_->totalDroppedPairs; }
// Compared anew for each pair, so it holds from the next one on. With 0, no contacts are made and
// each pair that gets past the body and group tests counts as dropped.
void World::setContactBudget(std::size_t contacts) { impl_->contactBudget = contacts; }
std::size_t World::getContactBudget() const { return impl_->contactBudget; }

}  // namespace ode
}  // namespace physics
}  // namespace ovra
