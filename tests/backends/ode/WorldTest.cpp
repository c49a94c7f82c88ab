/*
 * Runs the ODE backend through its public interfaces and checks what a caller can observe:
 * positions, masses, contact counts, kept descriptions and log lines. A test builds its own
 * ode::World, fills it through the small make helpers, advances it with step() or stepFor() and
 * compares the outcome with a value worked out by hand, within a tolerance where the solver is
 * involved. Actors, shapes, joints and materials are held as raw pointers that belong to the
 * world, so they are good while it lives and until they are destroyed through it. Refusals are
 * checked through a LogCapture, which is created after the setup whose lines should not count.
 * Many cases are tables of descriptions that share one loop, with SCOPED_TRACE naming the row that
 * failed.
 */
#include <ovra/backends/ode.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace ovra {
namespace physics {
namespace {

using test::LogCapture;

// Tests that give a duration count in steps of this size, so 60 steps make one simulated second;
// resting heights and tolerances below were chosen for it.
constexpr float kDt = 1.0f / 60.0f;

// Rounds to the nearest whole step rather than truncating, since a float quotient may land just
// under the integer: 0.5 s gives 30 steps and 0.1 s gives 6. A duration below half a step runs
// none at all.
void stepFor(ode::World& world, float seconds) {
    const int steps = int(std::lround(seconds / kDt));
    for (int i = 0; i < steps; ++i) world.step(kDt);
}

// Uses the default PlaneDesc, which the tests rely on being the floor y = 0 with its solid side
// below. The density is 0 because a static actor needs no mass, and group 0 lets the floor collide
// with shapes of every group.
IActor* makeStaticPlane(IWorld& world) {
    IActor* ground = world.createActor(ActorType::Static);
    IShape::PlaneDesc plane;
    ground->createShape(plane, 0.0f, 0);
    return ground;
}

// A dynamic actor at `position` with one shape, whose mass it gets at `density`.
IActor* makeDynamic(IWorld& world, const Vector3& position, const IShape::Desc& shape, float density) {
    // The position is set before the shape is created, so the shape starts at its final place and
    // no contact or range check sees it at the origin first. A density of 0 leaves the body with
    // the mass it was created with.
    IActor* actor = world.createActor(ActorType::Dynamic);
    actor->setPosition(position);
    actor->createShape(shape, density, 0);
    return actor;
}

IActor* makeBox(IWorld& world, const Vector3& position, const Vector3& size, float density) {
    IShape::BoxDesc box;
    box.size = size;
    return makeDynamic(world, position, box, density);
}

// Density is fixed at 1, so the mass follows from the radius: 0.5 gives 4/3 pi 0.125, about 0.52.
// Tests that need a known mass set it on the body instead.
IActor* makeBall(IWorld& world, const Vector3& position, float radius) {
    IShape::SphereDesc sphere;
    sphere.radius = radius;
    return makeDynamic(world, position, sphere, 1.0f);
}

// Text for failure messages. Lines above level 3 are left out, so a warning at level 4 does not
// show up here even when it is what made a line count wrong.
std::string errorsOf(const LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines()) {
        // A captured line is a tuple of level, category and message, and lower numbers are more
        // severe.
        if (std::get<0>(line) <= 3) text += std::get<1>(line) + ": " + std::get<2>(line) + "\n";
    }
    return text;
}

// Pins the defaults the other tests build on: they drop bodies without setting gravity first and
// count objects from zero.
TEST(OdeWorld, StartsWithEarthGravityAndNothingInIt) {
    ode::World world;
    EXPECT_EQ(world.getGravity(), Vector3(0.0f, -9.81f, 0.0f));
    EXPECT_TRUE(world.getActors().empty());
    EXPECT_TRUE(world.getJoints().empty());
    EXPECT_TRUE(world.getMaterials().empty());
    EXPECT_EQ(world.getStepCount(), 0u);
}

// A static actor has a body object too, so callers may use getBodyPointer() without asking for the
// type first. What differs is that this body ignores velocities and reports itself as disabled.
TEST(OdeWorld, ActorTypesAndTheirBodies) {
    ode::World world;
    IActor* dynamic = world.createActor(ActorType::Dynamic);
    IActor* fixed = world.createActor(ActorType::Static);
    IActor* kinematic = world.createActor(ActorType::Kinematic);
    EXPECT_EQ(dynamic->getType(), ActorType::Dynamic);
    EXPECT_EQ(fixed->getType(), ActorType::Static);
    EXPECT_EQ(kinematic->getType(), ActorType::Kinematic);
    for (IActor* actor : {dynamic, fixed, kinematic}) {
        ASSERT_NE(actor->getBodyPointer(), nullptr);
        EXPECT_EQ(actor->getBodyPointer()->getActor(), actor);
        EXPECT_EQ(actor->getWorld(), &world);
        // The first base is Movable: the pointer converts without adjustment.
        EXPECT_EQ(static_cast<const void*>(static_cast<Movable*>(actor)), static_cast<const void*>(actor));
    }
    // getActors() lists actors in creation order; the tests that destroy actors compare whole
    // lists and depend on that.
    EXPECT_EQ(world.getActors(), (std::vector<IActor*>{dynamic, fixed, kinematic}));

    // A static actor's body never moves.
    fixed->getBodyPointer()->setLinearVelocity({1.0f, 0.0f, 0.0f});
    // A static actor can still be placed by hand. Half a second of gravity must then leave it
    // exactly there, hence the exact comparison instead of a tolerance.
    fixed->setPosition({1.0f, 2.0f, 3.0f});
    stepFor(world, 0.5f);
    EXPECT_EQ(fixed->getBodyPointer()->getLinearVelocity(), Vector3());
    EXPECT_EQ(fixed->getPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(fixed->getBodyPointer()->isEnabled());
}

// Goes through the Movable base, as model code does that knows nothing of physics. No step is
// taken, so the values read back are those just written, and the derived position equals the plain
// one.
TEST(OdeWorld, PoseThroughMovable) {
    ode::World world;
    IActor* actor = world.createActor(ActorType::Dynamic);
    Movable& movable = *actor;
    movable.setPosition({1.0f, 2.0f, 3.0f});
    movable.setOrientation(Quaternion(2.0f, 0.0f, 0.0f, 0.0f));  // normalised on the way in
    EXPECT_EQ(movable.getPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(movable.getDerivedPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(movable.getOrientation(), Quaternion::kIdentity);
    // Turned, then back: the identity is written again.
    const Quaternion turned = Quaternion::fromAxisAngle({0.0f, 0.0f, 1.0f}, 1.0f);
    movable.setOrientation(turned);
    // A turn of 1 radian about Z stores sin(0.5), about 0.479, in z. Normalising may change the
    // last digits, so this is a near comparison, while the identity must come back exactly.
    EXPECT_NEAR(movable.getOrientation().z, turned.z, 1e-6f);
    movable.setOrientation(Quaternion::kIdentity);
    EXPECT_EQ(movable.getOrientation(), Quaternion::kIdentity);

    LogCapture log;
    // One component that is not finite rejects the whole vector: the two usable zeros are not
    // taken over either, and the previous position stays.
    movable.setPosition({NAN, 0.0f, 0.0f});
    EXPECT_EQ(movable.getPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(log.contains(3, "physics.ode", "ode::Actor::setPosition(): the position is not finite; ignored"));
}

// Subscribers run before integration, which is what lets a force applied from the signal count in
// the same step. The slot records the time step and then the ball's height, so a signal fired too
// late would show a height below 10.
TEST(OdeWorld, StepFiresTheSignalFirstWithTheTimeStep) {
    ode::World world;
    IActor* ball = makeBall(world, {0.0f, 10.0f, 0.0f}, 0.5f);
    std::vector<float> seen;
    Connection connection = world.subscribeToStepSignal([&](float dt) {
        // The body has not been integrated for this step yet.
        seen.push_back(dt);
        seen.push_back(ball->getPosition().y);
    });
    world.step(0.02f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.02f);
    EXPECT_FLOAT_EQ(seen[1], 10.0f);
    // After the step gravity has acted once: the speed becomes 9.81 * 0.02 = 0.196 and the ball
    // drops by about 0.196 * 0.02 = 0.004.
    EXPECT_LT(ball->getPosition().y, 10.0f);
    EXPECT_EQ(world.getStepCount(), 1u);
    // The tolerance has to leave room for the float argument: 0.02f differs from 0.02 by about
    // 4.5e-10, which 1e-9 still covers.
    EXPECT_NEAR(world.getTime(), 0.02, 1e-9);
    connection.disconnect();
}

// A refused step must have no effect at all: no signal, no step counted, and one level 3 line for
// each of the four values. Zero is refused like the negative and non-finite ones.
TEST(OdeWorld, StepRefusesAnUnusableTimeStep) {
    ode::World world;
    int calls = 0;
    world.subscribeToStepSignal([&](float) { ++calls; });
    LogCapture log;
    for (float dt : {0.0f, -1.0f, NAN, INFINITY}) world.step(dt);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.getStepCount(), 0u);
    EXPECT_EQ(log.atLevel(3).size(), 4u);
}

// The fall of 2.5 takes about 0.7 s, which leaves more than 3 s to settle. The centre then rests
// at half the edge, 0.5; the sideways and speed limits catch a box that drifts or keeps jittering.
TEST(OdeWorld, BoxDroppedOnPlaneComesToRestOnIt) {
    ode::World world;
    makeStaticPlane(world);
    IActor* box = makeBox(world, {0.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 200.0f);
    stepFor(world, 4.0f);
    EXPECT_NEAR(box->getPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->getPosition().x, 0.0f, 0.01f);
    EXPECT_LT(box->getBodyPointer()->getLinearVelocity().length(), 0.05f);
    // The count belongs to the last step, so a box at rest must still be producing contacts rather
    // than hovering or sleeping without them.
    EXPECT_GT(world.getContactCount(), 0u);
}

// A static actor has no moving body to carry its shapes along, so setPosition() has to place them
// again itself.
TEST(OdeWorld, StaticShapesFollowTheirActor) {
    ode::World world;
    // A static box whose actor is moved after the shape was made: the ball lands on the new place.
    IActor* table = world.createActor(ActorType::Static);
    IShape::BoxDesc top;
    top.size = {2.0f, 0.2f, 2.0f};
    top.position = {0.0f, 1.0f, 0.0f};
    table->createShape(top, 0.0f, 0);
    // The top now spans x from 4 to 6 with its upper face at 1.0 + 0.2 / 2 = 1.1. Had it stayed
    // around x = 0, the ball at x = 5 would miss it and keep falling; instead it rests at 1.1 +
    // 0.25 = 1.35.
    table->setPosition({5.0f, 0.0f, 0.0f});
    IActor* ball = makeBall(world, {5.0f, 3.0f, 0.0f}, 0.25f);
    stepFor(world, 3.0f);
    EXPECT_NEAR(ball->getPosition().y, 1.1f + 0.25f, 0.03f);
}

TEST(OdeWorld, OffsetShapeIsPlacedRelativeToItsActor) {
    ode::World world;
    makeStaticPlane(world);
    // The body's only shape hangs 1 below the body origin, so the origin rests 1.5 above the floor.
    IShape::BoxDesc box;
    box.size = {1.0f, 1.0f, 1.0f};
    box.position = {0.0f, -1.0f, 0.0f};
    // Density 0 keeps the created mass, which sits at the body origin and not at the box. The box
    // reaches from 1.5 to 0.5 below the origin, so the actor comes to rest at 1.5 instead of 0.5.
    IActor* actor = makeDynamic(world, {0.0f, 4.0f, 0.0f}, box, 0.0f);
    actor->getBodyPointer()->setAngularVelocity({0.0f, 0.0f, 0.0f});
    stepFor(world, 3.0f);
    EXPECT_NEAR(actor->getPosition().y, 1.5f, 0.05f);
}

// Checks the size convention of four shape kinds by the height at which their body origin settles,
// as half-sizes taken for full ones, or a wrong long axis, would change that height.
TEST(OdeWorld, EveryShapeKindCollidesWithTheFloor) {
    struct Case {
        const char* name;
        std::shared_ptr<IShape::Desc> shape;
        // Derived from the sizes below: half the box height, 0.6 / 2 = 0.3; the sphere's radius;
        // the radius of the lying capsule, 0.2; half the length of the standing cylinder, 0.8 / 2
        // = 0.4.
        float restingHeight;  // of the body origin
    };
    auto box = std::make_shared<IShape::BoxDesc>();
    box->size = {0.4f, 0.6f, 0.4f};
    auto sphere = std::make_shared<IShape::SphereDesc>();
    sphere->radius = 0.3f;
    auto capsule = std::make_shared<IShape::CapsuleDesc>();  // along Z: lies on its side
    capsule->radius = 0.2f;
    capsule->length = 1.0f;
    auto cylinder = std::make_shared<IShape::CylinderDesc>();  // turned to stand on its end
    cylinder->radius = 0.3f;
    cylinder->length = 0.8f;
    // A quarter turn about X brings the cylinder's own Z axis to the vertical. Without it the
    // cylinder would lie on its side and settle at its radius, 0.3, instead of 0.4.
    cylinder->orientation = Quaternion::fromAxisAngle({1.0f, 0.0f, 0.0f}, 1.5707964f);
    const Case cases[] = {
        {"box", box, 0.3f},
        {"sphere", sphere, 0.3f},
        {"capsule", capsule, 0.2f},
        {"cylinder", cylinder, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ode::World world;
        makeStaticPlane(world);
        // The shape is passed through its base class, so createShape() must pick the geometry by
        // the description's kind; the checks that follow confirm that the kind and the owning
        // actor were kept.
        IActor* actor = makeDynamic(world, {0.0f, 2.0f, 0.0f}, *c.shape, 100.0f);
        ASSERT_EQ(actor->getShapes().size(), 1u);
        const IShape* shape = actor->getShapes()[0];
        EXPECT_EQ(shape->getDesc().getKind(), c.shape->getKind());
        EXPECT_EQ(shape->getActor(), actor);
        stepFor(world, 3.0f);
        EXPECT_NEAR(actor->getPosition().y, c.restingHeight, 0.03f);
    }
}

// The ball drops onto the origin, which lies on the diagonal shared by the two triangles, so the
// contact is made at an inner edge of the mesh as well as on its faces.
TEST(OdeWorld, TriMeshFloorHoldsABall) {
    ode::World world;
    IActor* ground = world.createActor(ActorType::Static);
    IShape::TriMeshDesc mesh;
    mesh.vertices = {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}};
    mesh.indices = {0, 2, 1, 0, 3, 2};  // counter-clockwise seen from above: normals point up
    IShape* floor = ground->createShape(mesh, 0.0f, 0);
    EXPECT_EQ(static_cast<const IShape::TriMeshDesc&>(floor->getDesc()).indices.size(), 6u);
    IActor* ball = makeBall(world, {0.0f, 2.0f, 0.0f}, 0.5f);
    stepFor(world, 3.0f);
    EXPECT_NEAR(ball->getPosition().y, 0.5f, 0.05f);
}

TEST(OdeWorld, BallCentredOnATriMeshDoesNotUpsetTheWorld) {
    // ODE's sphere-trimesh test gives contacts whose depth is not a number when the centre lies on
    // a triangle (inside it or on a corner). The world drops them instead of letting them turn the
    // ball's state into NaN (which ends the process); the ball falls through, the rest goes on.
    const Vector3 centres[] = {{1.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f}};
    for (const Vector3& centre : centres) {
        SCOPED_TRACE(::testing::Message() << "centre " << centre.x << " " << centre.y << " " << centre.z);
        ode::World world;
        IActor* ground = world.createActor(ActorType::Static);
        IShape::TriMeshDesc mesh;
        mesh.vertices = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 4.0f}};
        mesh.indices = {0, 2, 1, 0, 3, 2};
        ground->createShape(mesh, 0.0f, 0);
        IActor* centred = makeBall(world, centre, 0.5f);
        // This ball comes down on the other triangle, well away from the centred one, and shows
        // that dropping the bad contacts does not cost the good ones of the same mesh: it must
        // rest at its radius.
        IActor* above = makeBall(world, {3.0f, 1.0f, 1.0f}, 0.5f);
        stepFor(world, 1.0f);
        // Finite coordinates are all that is asked of the centred ball, since it is expected to
        // fall through and its height does not matter.
        const Vector3 p = centred->getPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(above->getPosition().y, 0.5f, 0.05f);
    }
}

// A host's own description class, kept with its own type (and field) through clone().
struct TaggedSphereDesc : IShape::SphereDesc {
    int tag = 7;
    // The copy has to be made from the most derived type. A clone() that copied just the
    // SphereDesc part would lose tag and change the type that the test below compares.
    std::unique_ptr<Desc> clone() const override { return std::make_unique<TaggedSphereDesc>(*this); }
};

// A caller may build a description on the stack, pass it on and let it go, so shapes and joints
// need copies of their own. The test compares types and addresses while the originals live, then
// destroys them and reads the fields.
TEST(OdeWorld, ShapesAndJointsKeepACopyOfTheirDescriptionOfTheSameType) {
    ode::World world;
    auto mesh = std::make_unique<IShape::TriMeshDesc>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->indices = {0, 2, 1};
    mesh->position = {0.0f, 1.0f, 0.0f};
    std::vector<std::unique_ptr<IShape::Desc>> shapes;
    auto box = std::make_unique<IShape::BoxDesc>();
    box->size = {1.0f, 2.0f, 3.0f};
    shapes.push_back(std::move(box));
    shapes.push_back(std::make_unique<IShape::SphereDesc>());
    shapes.push_back(std::make_unique<IShape::CapsuleDesc>());
    shapes.push_back(std::make_unique<IShape::CylinderDesc>());
    shapes.push_back(std::make_unique<IShape::PlaneDesc>());
    // The order matters further down, where shapes are fetched by position: the box is at 0, this
    // mesh at 5 and the tagged sphere at 6.
    shapes.push_back(std::move(mesh));
    shapes.push_back(std::make_unique<TaggedSphereDesc>());
    IActor* ground = world.createActor(ActorType::Static);
    for (const auto& desc : shapes) {
        // typeid gives the dynamic type when applied to a reference to a polymorphic class, which
        // is why the description is bound to a base reference first.
        const IShape::Desc& original = *desc;
        SCOPED_TRACE(typeid(original).name());
        const IShape::Desc& kept = ground->createShape(original, 0.0f, 0)->getDesc();
        EXPECT_NE(&kept, &original);
        EXPECT_EQ(typeid(kept), typeid(original));
    }

    std::vector<std::unique_ptr<IJoint::DescBase>> joints;
    joints.push_back(std::make_unique<IJoint::BallDesc>());
    joints.push_back(std::make_unique<IJoint::HingeDesc>());
    auto wheel = std::make_unique<IJoint::Hinge2Desc>();
    // The fields set on this joint are the ones read back at the end; it is the third pushed, so
    // its joint is made[2]. The axes must not be parallel, or the joint would be refused.
    wheel->anchor = {0.5f, 5.0f, 0.0f};
    wheel->axis1.direction = {0.0f, 1.0f, 0.0f};
    wheel->axis1.suspensionERP = 0.4f;
    wheel->axis2.direction = {1.0f, 0.0f, 0.0f};
    joints.push_back(std::move(wheel));
    joints.push_back(std::make_unique<IJoint::SliderDesc>());
    joints.push_back(std::make_unique<IJoint::UniversalDesc>());
    joints.push_back(std::make_unique<IJoint::FixedDesc>());
    IActor* a = makeBall(world, {0.0f, 5.0f, 0.0f}, 0.2f);
    IActor* b = makeBall(world, {1.0f, 5.0f, 0.0f}, 0.2f);
    std::vector<IJoint*> made;
    for (const auto& desc : joints) {
        IJoint::DescBase& original = *desc;
        SCOPED_TRACE(typeid(original).name());
        // The actors are filled in through the base class, as every joint kind needs them. All six
        // joints link the same two balls, which is harmless because this world is never stepped.
        original.actor0 = a;
        original.actor1 = b;
        made.push_back(world.createJoint(original));
        const IJoint::DescBase& kept = made.back()->getDesc();
        EXPECT_NE(&kept, &original);
        EXPECT_EQ(typeid(kept), typeid(original));
    }

    // The copies outlive the originals, every field intact.
    shapes.clear();
    // With both vectors cleared the originals are gone, so any pointer or reference into them that
    // a shape or joint had kept would now dangle.
    joints.clear();
    const auto& keptMesh = static_cast<const IShape::TriMeshDesc&>(ground->getShapes()[5]->getDesc());
    EXPECT_EQ(keptMesh.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(keptMesh.position, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(static_cast<const IShape::BoxDesc&>(ground->getShapes()[0]->getDesc()).size, Vector3(1.0f, 2.0f, 3.0f));
    // dynamic_cast to a reference throws when the copy is no TaggedSphereDesc, so a sliced copy
    // fails here instead of yielding a made-up tag.
    EXPECT_EQ(dynamic_cast<const TaggedSphereDesc&>(ground->getShapes()[6]->getDesc()).tag, 7);
    const auto& keptWheel = static_cast<const IJoint::Hinge2Desc&>(made[2]->getDesc());
    EXPECT_EQ(keptWheel.anchor, Vector3(0.5f, 5.0f, 0.0f));
    ASSERT_TRUE(keptWheel.axis1.suspensionERP.has_value());
    EXPECT_FLOAT_EQ(*keptWheel.axis1.suspensionERP, 0.4f);
    EXPECT_EQ(keptWheel.axis2.direction, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(keptWheel.actor1, b);
}

// createShape() returns an object even for a description it cannot use, so callers need no null
// check. The error is logged at level 3 and the shape stays out of collisions.
TEST(OdeWorld, UnusableShapeIsMadeButCollidesWithNothing) {
    struct Case {
        const char* name;
        std::shared_ptr<IShape::Desc> shape;
        const char* message;
    };
    auto box = std::make_shared<IShape::BoxDesc>();
    box->size = {1.0f, 0.0f, 1.0f};
    auto sphere = std::make_shared<IShape::SphereDesc>();
    sphere->radius = NAN;
    auto plane = std::make_shared<IShape::PlaneDesc>();
    plane->normal = Vector3();
    auto mesh = std::make_shared<IShape::TriMeshDesc>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow the indices 0 to 2; the 7 would read past the vertex array if it
    // reached the collision code.
    mesh->indices = {0, 1, 7};
    const Case cases[] = {
        {"flat box", box, "ode::Actor::createShape(): box sizes must be positive"},
        {"nan sphere", sphere, "ode::Actor::createShape(): sphere radius must be positive"},
        {"zero normal", plane, "ode::Actor::createShape(): plane normal must be a finite, non-zero vector"},
        {"bad index", mesh, "ode::Actor::createShape(): a trimesh index is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ode::World world;
        IActor* ground = world.createActor(ActorType::Static);
        LogCapture log;
        IShape* shape = ground->createShape(*c.shape, 0.0f, 0);
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(log.contains(3, "physics.ode", c.message)) << errorsOf(log);
        IActor* ball = makeBall(world, {0.0f, 0.2f, 0.0f}, 0.1f);
        stepFor(world, 0.5f);
        // Free fall for half a second covers about 1.25, which takes the ball from 0.2 to roughly
        // -1. Any contact with the refused shape would leave it far above -0.5.
        EXPECT_LT(ball->getPosition().y, -0.5f);  // fell through
    }
}

// An ODE plane cannot be attached to a moving body. The world accepts the shape with one line at
// level 4, and the plane stays where it is while its actor is left to gravity; the ball resting at
// 0.25 shows that it did not sink along.
TEST(OdeWorld, PlaneOnADynamicActorStaysStatic) {
    ode::World world;
    IActor* actor = world.createActor(ActorType::Dynamic);
    LogCapture log;
    actor->createShape(IShape::PlaneDesc(), 0.0f, 0);
    EXPECT_EQ(log.atLevel(4).size(), 1u);
    IActor* ball = makeBall(world, {3.0f, 1.0f, 0.0f}, 0.25f);
    stepFor(world, 2.0f);
    EXPECT_NEAR(ball->getPosition().y, 0.25f, 0.03f);
}

// The text logged when a shape leaves the range collisions can handle, without its position.
bool isOutOfRangeLine(const test::LogLine& line, const std::string& function, const std::string& kind) {
    // Only the two ends of the message are compared, as the position between them varies from case
    // to case. The text must also be longer than both ends together, so a line with an empty
    // position does not match.
    const std::string& text = std::get<2>(line);
    const std::string head = function + "(): a " + kind + " shape at (";
    const std::string tail =
        ") reaches further than 1e+08 from the origin, out of the range collisions can handle; "
        "it collides with nothing until it is back";
    return std::get<0>(line) == 3 && std::get<1>(line) == "physics.ode" && text.compare(0, head.size(), head) == 0 &&
           text.size() > head.size() + tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(OdeWorld, StaticShapesBeyondTheCollisionRangeCollideWithNothing) {
    // ODE's hash space numbers its cells with ints and ends the process when it cannot number a
    // geom's cells; the shapes below reach past ode::World::kCollisionRange, or not (planes).
    struct Case {
        const char* name;
        std::shared_ptr<IShape::Desc> shape;
        const char* kind;  // in the log line; null when the shape is not refused
    };
    auto post = std::make_shared<IShape::CylinderDesc>();
    post->radius = 0.6f;
    post->length = 0.4f;
    // The shape's own offset counts, not just the actor's position: the actor stays at the origin
    // and the shape alone lies beyond 1e8.
    post->position = {5555555550.0f, 0.0f, 0.0f};
    auto slab = std::make_shared<IShape::BoxDesc>();
    slab->size = {1.0f, 1.0f, 1.0f};
    slab->position = {0.0f, -1.5e8f, 0.0f};
    auto mesh = std::make_shared<IShape::TriMeshDesc>();
    // One vertex at z = 3e9 is enough. Range is judged by how far the shape reaches, although the
    // other two vertices are next to the origin.
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 3e9f}};
    mesh->indices = {0, 2, 1};
    auto farPlane = std::make_shared<IShape::PlaneDesc>();
    farPlane->normal = {1.0f, 0.0f, 0.0f};  // solid below x = -5e9, far from the ball
    // A plane is accepted at any distance, so this row expects no log line. Its normal points
    // along +X, which leaves the ball at x = 0 on the free side.
    farPlane->distance = -5e9f;
    const Case cases[] = {
        {"cylinder far along x", post, "cylinder"},
        {"box far below", slab, "box"},
        {"trimesh reaching far", mesh, "trimesh"},
        {"plane far away", farPlane, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ode::World world;
        makeStaticPlane(world);
        IActor* ball = makeBall(world, {0.0f, 1.0f, 0.0f}, 0.25f);
        IActor* far = world.createActor(ActorType::Static);
        // Created after the floor and the ball, so the lines counted below come from the far shape
        // alone.
        LogCapture log;
        far->createShape(*c.shape, 0.0f, 0);
        // One second is 60 steps; a report repeated at each step would show up as about 60 extra
        // lines instead of the single one expected.
        stepFor(world, 1.0f);
        if (c.kind != nullptr) {
            ASSERT_EQ(log.lines().size(), 1u) << errorsOf(log);  // once, not at every step
            EXPECT_TRUE(isOutOfRangeLine(log.lines()[0], "ode::Actor::createShape", c.kind)) << errorsOf(log);
        } else {
            EXPECT_TRUE(log.lines().empty()) << errorsOf(log);
        }
        EXPECT_NEAR(ball->getPosition().y, 0.25f, 0.03f);  // the rest of the world goes on
    }
}

TEST(OdeWorld, StaticShapeMovedOutOfRangeAndBackCollidesAgain) {
    ode::World world;
    IActor* table = world.createActor(ActorType::Static);
    IShape::BoxDesc top;
    top.size = {2.0f, 0.2f, 2.0f};
    top.position = {0.0f, 1.0f, 0.0f};
    table->createShape(top, 0.0f, 0);
    LogCapture log;
    // The box offset is added to the actor's position, which is why the message names (6e+09, 1,
    // 0). The line starts with setPosition(), the call that took the shape out of range.
    table->setPosition({6e9f, 0.0f, 0.0f});
    ASSERT_EQ(log.lines().size(), 1u) << errorsOf(log);
    EXPECT_TRUE(log.contains(3, "physics.ode",
                             "ode::Actor::setPosition(): a box shape at (6e+09, 1, 0) reaches further than 1e+08 "
                             "from the origin, out of the range collisions can handle; it collides with nothing until "
                             "it is back"));
    IActor* ball = makeBall(world, {0.0f, 3.0f, 0.0f}, 0.25f);
    stepFor(world, 0.5f);
    table->setPosition({0.0f, 0.0f, 0.0f});
    ball->setPosition({0.0f, 3.0f, 0.0f});
    // Half a second of falling has left the ball at about 4.9 downwards. Clearing that speed makes
    // the second drop start from rest, so it is a plain fall onto the returned table.
    ball->getBodyPointer()->setLinearVelocity({0.0f, 0.0f, 0.0f});
    stepFor(world, 3.0f);
    EXPECT_NEAR(ball->getPosition().y, 1.1f + 0.25f, 0.03f);
    // Still the single line from the move out: coming back into range is not reported.
    EXPECT_EQ(log.lines().size(), 1u) << errorsOf(log);
}

TEST(OdeWorld, BodyFlyingOutOfRangeCollidesWithNothingUntilItIsBack) {
    ode::World world;
    // Without gravity the ball keeps its height and flies straight along X, so its distance
    // depends on its speed alone.
    world.setGravity({0.0f, 0.0f, 0.0f});
    makeStaticPlane(world);
    // Small cells are the first the hash space cannot number: past 2^28 for this ball.
    IActor* ball = makeBall(world, {0.0f, 0.5f, 0.0f}, 0.01f);
    ball->getBodyPointer()->setLinearVelocity({1e8f, 0.0f, 0.0f});
    LogCapture log;
    // At 1e8 per second a step covers about 1.67e6, so the ball passes 1e8 after some 60 steps and
    // 5e8 after some 300. The limit of 1000 ends the loop if the ball gets stuck.
    for (int i = 0; i < 1000 && ball->getPosition().x < 5e8f; ++i) world.step(kDt);
    EXPECT_GT(ball->getPosition().x, 5e8f);
    // About 240 of those steps ran with the ball out of range, yet it is reported once. The line
    // names World::step(), since here the integration moved the body and not a caller.
    ASSERT_EQ(log.lines().size(), 1u) << errorsOf(log);
    EXPECT_TRUE(isOutOfRangeLine(log.lines()[0], "ode::World::step", "sphere")) << errorsOf(log);

    // Brought back, it rests on the floor again.
    world.setGravity({0.0f, -9.81f, 0.0f});
    ball->setPosition({0.0f, 0.3f, 0.0f});
    // Without this the ball would leave again at 1e8 on the next step.
    ball->getBodyPointer()->setLinearVelocity({0.0f, 0.0f, 0.0f});
    stepFor(world, 2.0f);
    EXPECT_NEAR(ball->getPosition().y, 0.01f, 0.01f);
    EXPECT_EQ(log.lines().size(), 1u) << errorsOf(log);
}

TEST(OdeWorld, CollisionGroupsAndJointedBodiesDoNotTouch) {
    ode::World world;
    world.setGravity({0.0f, 0.0f, 0.0f});
    // Two overlapping boxes in one nonzero group: no contacts.
    IActor* a = world.createActor(ActorType::Dynamic);
    IActor* b = world.createActor(ActorType::Dynamic);
    IShape::BoxDesc box;
    // Both actors stay at the origin and there is no gravity, so the boxes overlap fully in every
    // step. Sharing group 7 is then the one reason for a contact count of zero.
    a->createShape(box, 1.0f, 7);
    b->createShape(box, 1.0f, 7);
    world.step(kDt);
    EXPECT_EQ(world.getContactCount(), 0u);
    // Group 0 collides with everything.
    IActor* c = world.createActor(ActorType::Dynamic);
    // The third box overlaps the first two, and group 0 exempts it from the rule for equal groups;
    // contacts from here on come from its pairs.
    c->createShape(box, 1.0f, 0);
    world.step(kDt);
    EXPECT_GT(world.getContactCount(), 0u);
}

// A pile of boxes in one spot: every pair touches, so the contacts would grow with the square of
// their number. The budget caps the joints of a step, and the drops are told once, then counted.
TEST(OdeWorld, ContactBudgetBoundsAPileUp) {
    ode::World world;
    EXPECT_EQ(world.getContactBudget(), ode::World::kDefaultContactBudget);
    world.setContactBudget(50);
    // Twenty boxes at one point give 20 * 19 / 2 = 190 touching pairs, far more than a budget of
    // 50 contacts can hold.
    for (int i = 0; i < 20; ++i) makeBox(world, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
    LogCapture log;
    world.step(kDt);
    // The budget is filled to the last contact, not merely respected: a pair that fits in part
    // still adds what there is room for.
    EXPECT_EQ(world.getContactCount(), 50u);
    // 190 pairs, 12 or 13 of them fill the budget.
    EXPECT_GT(world.getDroppedPairCount(), 170u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(std::get<0>(log.lines()[0]), 4);
    EXPECT_NE(std::get<2>(log.lines()[0]).find("contact budget of 50 contacts per step is used up"), std::string::npos)
        << std::get<2>(log.lines()[0]);

    // The total after the first step is the base for the second report, which counts the pairs
    // dropped since the first line and not since the world was made.
    const std::size_t firstStep = world.getTotalDroppedPairCount();
    // Runs kDropReportInterval - 1 steps, all silent. The single step after the loop completes the
    // interval and brings the second line, which guards against an off-by-one in the counter.
    for (std::size_t i = 1; i < ode::World::kDropReportInterval; ++i) world.step(kDt);
    EXPECT_EQ(log.lines().size(), 1u) << "no line per step";
    world.step(kDt);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(std::get<0>(log.lines()[1]), 4);
    EXPECT_GT(world.getTotalDroppedPairCount(), firstStep);
    const std::string counted = std::to_string(world.getTotalDroppedPairCount() - firstStep) + " pairs of shapes";
    // rfind() with position 0 tests for a prefix: it can match at the very start or not at all.
    EXPECT_EQ(std::get<2>(log.lines()[1]).rfind("ode::World::step(): " + counted, 0), 0u) << std::get<2>(log.lines()[1]);
    for (const IActor* box : world.getActors()) EXPECT_TRUE(std::isfinite(box->getPosition().y));
}

// Zero is a valid budget that switches contacts off, not a request for the default. The box starts
// 0.1 deep in the floor, so its pair with the plane is found and counted as dropped, and the box
// sinks further.
TEST(OdeWorld, ContactBudgetOfZeroMakesNoContacts) {
    ode::World world;
    world.setContactBudget(0);
    makeStaticPlane(world);
    IActor* box = makeBox(world, {0.0f, 0.4f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
    LogCapture log;
    world.step(kDt);
    EXPECT_EQ(world.getContactCount(), 0u);
    EXPECT_EQ(world.getDroppedPairCount(), 1u);
    EXPECT_LT(box->getPosition().y, 0.4f);
    // The example scenes stay far below the default budget: nothing is dropped there.
    world.setContactBudget(ode::World::kDefaultContactBudget);
    world.step(kDt);
    EXPECT_GT(world.getContactCount(), 0u);
    // getDroppedPairCount() describes the last step, so it returns to zero as soon as a step drops
    // nothing, unlike the running total.
    EXPECT_EQ(world.getDroppedPairCount(), 0u);
}

// Follows one body through setMass(), which fixes the total, and addMass(), which adds to it: 1,
// then 7, 12 and 20, and finally 2 again.
TEST(OdeWorld, MassesAddUp) {
    ode::World world;
    IBody& body = world.createActor(ActorType::Dynamic)->getBodyReference();
    body.setMass(1.0f);
    EXPECT_FLOAT_EQ(body.getMass(), 1.0f);

    auto cube = std::make_shared<IShape::BoxDesc>();
    cube->size = {1.0f, 2.0f, 1.0f};
    IBody::ShapeMassDesc byDensity;
    byDensity.shape = cube;
    byDensity.density = 3.0f;
    body.addMass(byDensity);
    // The box has a volume of 1 * 2 * 1 = 2, so density 3 adds 6 to the 1 set before.
    EXPECT_NEAR(body.getMass(), 1.0f + 6.0f, 1e-4f);

    IBody::ShapeMassDesc byTotal;
    byTotal.shape = cube;
    // A total given here takes precedence over the density, so the same box now adds exactly 5.
    byTotal.total = 5.0f;
    body.addMass(byTotal);
    EXPECT_NEAR(body.getMass(), 12.0f, 1e-4f);

    // Parts are added, then the whole is rescaled.
    auto ball = std::make_shared<IShape::SphereDesc>();
    ball->radius = 1.0f;
    auto part = std::make_shared<IBody::ShapeMassDesc>();
    part->shape = ball;
    part->total = 100.0f;
    part->position = {0.0f, 1.0f, 0.0f};
    IBody::ParametersMassDesc adjusted;
    adjusted.total = 4.0f;
    adjusted.parts.push_back(part);
    // The description's own 4 and the part's 100 make 104, which is then scaled to 8 before it
    // reaches the body: 12 + 8 = 20. Rescaling first and adding the part afterwards would give a
    // very different figure.
    adjusted.adjustTotal = 8.0f;
    body.addMass(adjusted);
    EXPECT_NEAR(body.getMass(), 20.0f, 1e-3f);
    EXPECT_GT(body.getMassProperties().inertia[0], 0.0f);

    // Sets the total to 2 whatever was added before, so a later setMass() discards the sum and
    // does not extend it.
    body.setMass(2.0f);
    EXPECT_NEAR(body.getMass(), 2.0f, 1e-5f);
}

TEST(OdeWorld, ShapeDensityAddsTheShapesMass) {
    ode::World world;
    IActor* actor = world.createActor(ActorType::Dynamic);
    actor->getBodyPointer()->setMass(1.0f);
    IShape::BoxDesc box;
    box.size = {2.0f, 1.0f, 1.0f};
    box.position = {1.0f, 0.0f, 0.0f};
    // Volume 2 at density 0.5 adds 1 to the mass of 1. The offset of the box moves the centre of
    // mass but has no influence on the total.
    actor->createShape(box, 0.5f, 0);
    EXPECT_NEAR(actor->getBodyPointer()->getMass(), 2.0f, 1e-5f);
    actor->createShape(box, 0.0f, 0);  // density 0 adds nothing
    EXPECT_NEAR(actor->getBodyPointer()->getMass(), 2.0f, 1e-5f);
}

// Compares mass and inertia with the textbook formulas for solids, for both ways of giving the
// mass.
TEST(OdeWorld, SolidShapesWeighWhatTheirVolumeAndDensitySay) {
    // A solid box of m = rho x y z has the inertia m/12 (y^2 + z^2), m/12 (x^2 + z^2),
    // m/12 (x^2 + y^2); a solid sphere of m = rho 4/3 pi r^3 has 2/5 m r^2 about each axis.
    const auto box = [](float x, float y, float z) {
        auto shape = std::make_shared<IShape::BoxDesc>();
        shape->size = {x, y, z};
        // Cast to the base type so that both lambdas return the same pointer type and fit one
        // column of the table.
        return std::static_pointer_cast<const IShape::Desc>(shape);
    };
    const auto ball = [](float radius) {
        auto shape = std::make_shared<IShape::SphereDesc>();
        shape->radius = radius;
        return std::static_pointer_cast<const IShape::Desc>(shape);
    };
    const double pi = 3.14159265358979323846;
    const struct {
        const char* name;
        SharedPtr<const IShape::Desc> shape;
        float density;
        // Zero means that the mass comes from the density. In the rows with a total the density of
        // 1 has to be ignored: the second box has volume 8 but must weigh 6.
        float total;
        double mass;
        // About X, Y and Z. For the first box, of mass 2 * 1 * 0.5 * 3 = 3, the sums of squares
        // are 1.25, 4.25 and 5; for the last sphere 2/5 * 5 * 2^2 = 8.
        double inertia[3];
    } cases[] = {
        {"box by density", box(2.0f, 1.0f, 0.5f), 3.0f, 0.0f, 3.0, {3.0 / 12 * 1.25, 3.0 / 12 * 4.25, 3.0 / 12 * 5.0}},
        {"box by total", box(1.0f, 4.0f, 2.0f), 1.0f, 6.0f, 6.0, {6.0 / 12 * 20.0, 6.0 / 12 * 5.0, 6.0 / 12 * 17.0}},
        {"sphere by density", ball(0.5f), 2.0f, 0.0f, 2.0 * 4.0 / 3.0 * pi * 0.125,
         {0.1 * 2.0 * 4.0 / 3.0 * pi * 0.125, 0.1 * 2.0 * 4.0 / 3.0 * pi * 0.125, 0.1 * 2.0 * 4.0 / 3.0 * pi * 0.125}},
        {"sphere by total", ball(2.0f), 1.0f, 5.0f, 5.0, {8.0, 8.0, 8.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ode::World world;
        IBody& body = world.createActor(ActorType::Dynamic)->getBodyReference();
        IBody::ShapeMassDesc mass;
        mass.shape = c.shape;
        mass.density = c.density;
        mass.total = c.total;
        // Replaces instead of adding, because a new body already has a mass of its own that would
        // distort the figures.
        body.replaceMass(mass);
        const IBody::MassProperties properties = body.getMassProperties();
        EXPECT_FLOAT_EQ(properties.total, float(c.mass));
        for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(properties.inertia[axis], float(c.inertia[axis]));
        // Entries 3 to 5 are the products of inertia. They vanish for a centred solid aligned with
        // its axes, and they must be exactly zero, with no rounding left over.
        for (int product = 3; product < 6; ++product) EXPECT_EQ(properties.inertia[product], 0.0f);
    }
}

// A refused mass leaves the body as it was and is reported in one line. Passing unusable inertia
// on would let ODE meet a matrix it cannot invert, so the check has to come before the body is
// touched.
TEST(OdeWorld, UnusableMassesAreRefused) {
    struct Case {
        const char* name;
        std::shared_ptr<IBody::MassDesc> mass;
    };
    auto plane = std::make_shared<IBody::ShapeMassDesc>();
    // A plane is unbounded and so has no volume to derive a mass from.
    plane->shape = std::make_shared<IShape::PlaneDesc>();
    auto noShape = std::make_shared<IBody::ShapeMassDesc>();
    auto negative = std::make_shared<IBody::ParametersMassDesc>();
    negative->total = -1.0f;
    auto badInertia = std::make_shared<IBody::ParametersMassDesc>();
    badInertia->inertia[0] = -5.0f;
    auto badPart = std::make_shared<IBody::ParametersMassDesc>();
    // One bad part spoils the whole description; the rest of it is not added on its own.
    badPart->parts.push_back(plane);
    // A diagonal inertia about the centre is judged without ODE's factorisation; the others by it.
    auto zeroInertia = std::make_shared<IBody::ParametersMassDesc>();
    zeroInertia->inertia[2] = 0.0f;
    auto notDefinite = std::make_shared<IBody::ParametersMassDesc>();
    // Entry 3 is a product of inertia. With 5 there the matrix is no longer positive definite
    // although its diagonal is untouched, so looking at the diagonal alone would miss it.
    notDefinite->inertia[3] = 5.0f;
    const Case cases[] = {
        {"plane", plane}, {"no shape", noShape}, {"negative total", negative},
        {"negative inertia", badInertia}, {"bad part", badPart}, {"zero inertia", zeroInertia},
        {"inertia not positive definite", notDefinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ode::World world;
        IBody& body = world.createActor(ActorType::Dynamic)->getBodyReference();
        body.setMass(3.0f);
        LogCapture log;
        body.addMass(*c.mass);
        EXPECT_FLOAT_EQ(body.getMass(), 3.0f);
        ASSERT_EQ(log.atLevel(3).size(), 1u);
        EXPECT_EQ(std::get<2>(log.atLevel(3)[0]).rfind("ode::Body::addMass(): ", 0), 0u);
    }
    ode::World world;
    IBody& body = world.createActor(ActorType::Dynamic)->getBodyReference();
    LogCapture log;
    body.setMass(0.0f);
    // 1 is the mass a body is created with, and a refused setMass() keeps it.
    EXPECT_FLOAT_EQ(body.getMass(), 1.0f);
    EXPECT_TRUE(log.contains(3, "physics.ode", "ode::Body::setMass(): the total mass must be positive, got 0; mass unchanged"));
}

// A double pendulum: the arm, 2 long, hangs by its left end from a fixed point at (0, 5, 0), and
// the ball sits on its right end. A static actor without any shape is enough to stand for the
// ceiling.
TEST(OdeWorld, HingeKeepsItsBodiesTogether) {
    ode::World world;
    IActor* ceiling = world.createActor(ActorType::Static);
    IActor* arm = makeBox(world, {1.0f, 5.0f, 0.0f}, {2.0f, 0.2f, 0.2f}, 10.0f);
    IActor* bob = makeBall(world, {2.0f, 5.0f, 0.0f}, 0.2f);

    IJoint::HingeDesc pivot;
    pivot.actor0 = arm;
    pivot.actor1 = ceiling;
    pivot.anchor = {0.0f, 5.0f, 0.0f};
    pivot.axis = IJoint::Axis::along({0.0f, 0.0f, 1.0f});
    IJoint* hinge = world.createJoint(pivot);
    IJoint::HingeDesc elbow;
    elbow.actor0 = arm;
    elbow.actor1 = bob;
    elbow.anchor = {2.0f, 5.0f, 0.0f};
    elbow.axis = IJoint::Axis::along({0.0f, 0.0f, 1.0f});
    world.createJoint(elbow);
    EXPECT_EQ(hinge->getWorld(), &world);
    EXPECT_EQ(hinge->getKind(), IJoint::Kind::Hinge);
    EXPECT_EQ(world.getJoints().size(), 2u);

    float lowest = 5.0f;
    // Two seconds of swinging, checked at every step, so a joint that gives way for a moment is
    // caught even if it recovers later.
    for (int i = 0; i < 120; ++i) {
        world.step(kDt);
        // The arm's centre stays 1 from the pivot; the bob stays at the arm's far end.
        const Vector3 armPos = arm->getPosition();
        EXPECT_NEAR((armPos - Vector3(0.0f, 5.0f, 0.0f)).length(), 1.0f, 0.02f);
        // The arm's centre is 1 from its end, so the end is the centre plus the arm's own X axis,
        // turned by its current orientation.
        const Vector3 armEnd = armPos + arm->getOrientation() * Vector3(1.0f, 0.0f, 0.0f);
        EXPECT_NEAR((bob->getPosition() - armEnd).length(), 0.0f, 0.02f);
        lowest = std::min(lowest, bob->getPosition().y);
    }
    // The ball starts at 5 and could reach 3 with arm and pivot in line; passing 4 proves that the
    // distances above were held in motion and not at rest.
    EXPECT_LT(lowest, 4.0f);  // it swung down
    EXPECT_NEAR(hinge->getAnchor().y, 5.0f, 0.02f);
}

// One description of each joint kind about `anchor`, with axes along the world axes.
struct JointCase {
    const char* name;
    // A factory and not a finished description, because the tests write the two actors into the
    // result and need a fresh one for each world.
    std::function<std::unique_ptr<IJoint::DescBase>()> make;
};

std::vector<JointCase> everyJointKind(const Vector3& anchor) {
    // The lambdas capture the anchor by value: they run after this function has returned, when the
    // caller's temporary vector may be gone. The slider and the fixed joint take no anchor and
    // ignore it.
    return {
        {"ball",
         [anchor] {
             auto d = std::make_unique<IJoint::BallDesc>();
             d->anchor = anchor;
             return d;
         }},
        {"hinge",
         [anchor] {
             auto d = std::make_unique<IJoint::HingeDesc>();
             d->anchor = anchor;
             d->axis = IJoint::Axis::along({0, 0, 1});
             d->axis.lowStop = -0.1f;
             d->axis.highStop = 0.1f;
             return d;
         }},
        {"hinge2",
         [anchor] {
             auto d = std::make_unique<IJoint::Hinge2Desc>();
             d->anchor = anchor;
             d->axis1 = IJoint::Axis::along({0, 1, 0});
             d->axis2 = IJoint::Axis::along({1, 0, 0});
             d->axis1.suspensionERP = 0.4f;
             return d;
         }},
        {"slider",
         [] {
             auto d = std::make_unique<IJoint::SliderDesc>();
             d->axis = IJoint::Axis::along({1, 0, 0});
             return d;
         }},
        {"universal",
         [anchor] {
             auto d = std::make_unique<IJoint::UniversalDesc>();
             d->anchor = anchor;
             d->axis1 = IJoint::Axis::along({0, 0, 1});
             d->axis2 = IJoint::Axis::along({0, 1, 0});
             return d;
         }},
        {"fixed", [] { return std::make_unique<IJoint::FixedDesc>(); }},
    };
}

// The anchor lies midway between the balls, and the slider's axis runs along X while the balls are
// pushed along Y, so none of the six kinds gives way to this motion.
TEST(OdeWorld, EveryJointKindConstrainsItsBodies) {
    for (const JointCase& c : everyJointKind({0.5f, 5.0f, 0.0f})) {
        SCOPED_TRACE(c.name);
        ode::World world;
        world.setGravity({0.0f, 0.0f, 0.0f});
        IActor* a = makeBall(world, {0.0f, 5.0f, 0.0f}, 0.2f);
        IActor* b = makeBall(world, {1.0f, 5.0f, 0.0f}, 0.2f);
        auto desc = c.make();
        desc->actor0 = a;
        desc->actor1 = b;
        LogCapture log;
        IJoint* joint = world.createJoint(*desc);
        EXPECT_TRUE(log.atLevel(3).empty()) << errorsOf(log);
        EXPECT_EQ(joint->getActor0(), a);
        EXPECT_EQ(joint->getActor1(), b);
        EXPECT_EQ(joint->getDesc().getKind(), desc->getKind());
        // Pulled straight apart, jointed bodies (except along a slider's axis) keep their distance.
        a->getBodyPointer()->setLinearVelocity({0.0f, -1.0f, 0.0f});
        b->getBodyPointer()->setLinearVelocity({0.0f, 1.0f, 0.0f});
        // Left free, each ball would move 0.5 in Y, in opposite directions, ending 1 apart in X
        // and 1 in Y, a distance of 1.41. Held by the joint the pair turns as one and stays 1
        // apart.
        stepFor(world, 0.5f);
        EXPECT_NEAR((a->getPosition() - b->getPosition()).length(), 1.0f, 0.05f);
    }
}

// As with shapes, createJoint() returns an object for a description it cannot use, logs the reason
// and leaves the bodies unconstrained. The zero anchor checked below is how such a joint answers.
TEST(OdeWorld, UnusableJointIsMadeButConstrainsNothing) {
    ode::World world;
    ode::World other;
    IActor* a = world.createActor(ActorType::Dynamic);
    IActor* b = world.createActor(ActorType::Dynamic);
    IActor* ground = world.createActor(ActorType::Static);
    IActor* stranger = other.createActor(ActorType::Dynamic);
    struct Case {
        const char* name;
        IActor* actor0;
        IActor* actor1;
        Vector3 axis;
        const char* message;
    };
    const Case cases[] = {
        {"same body", a, a, {1, 0, 0}, "both sides are the same body"},
        {"nothing movable", ground, nullptr, {1, 0, 0}, "neither actor has a body that can move"},
        {"other world", a, stranger, {1, 0, 0}, "an actor belongs to another world"},
        {"zero axis", a, b, {0, 0, 0}, "an axis is zero or not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IJoint::HingeDesc desc;
        desc.actor0 = c.actor0;
        desc.actor1 = c.actor1;
        desc.axis = IJoint::Axis::along(c.axis);
        LogCapture log;
        IJoint* joint = world.createJoint(desc);
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(log.contains(3, "physics.ode", std::string("ode::World::createJoint(): ") + c.message +
                                                       "; the joint constrains nothing"))
            << errorsOf(log);
        EXPECT_EQ(joint->getAnchor(), Vector3());
    }
    // ODE cannot build a hinge-2 or universal joint's frame from parallel axes.
    IJoint::Hinge2Desc wheel;
    IJoint::UniversalDesc coupling;
    // Both kinds share the two-axis base, so one loop prepares them. The second axis points the
    // other way and has length 2, to show that neither sign nor length hides that the axes are
    // parallel.
    for (IJoint::TwoAxisDesc* parallel :
         {static_cast<IJoint::TwoAxisDesc*>(&wheel), static_cast<IJoint::TwoAxisDesc*>(&coupling)}) {
        parallel->actor0 = a;
        parallel->actor1 = b;
        parallel->axis1 = IJoint::Axis::along({0, 1, 0});
        parallel->axis2 = IJoint::Axis::along({0, -2, 0});
    }
    LogCapture log;
    world.createJoint(wheel);
    world.createJoint(coupling);
    EXPECT_TRUE(log.contains(3, "physics.ode",
                             "ode::World::createJoint(): the two hinge-2 axes are parallel; the joint constrains nothing"));
    EXPECT_TRUE(log.contains(3, "physics.ode",
                             "ode::World::createJoint(): the two universal axes are parallel; the joint constrains "
                             "nothing"));
    stepFor(world, 0.1f);  // nothing of the above upsets a step
}

TEST(OdeWorld, OnlyAHinge2JointNeedsABodyOnBothSides) {
    // ODE ends the process when a hinge-2 joint is attached to one body; the other kinds hang a
    // body from the environment, given as a static actor or as null, on either side.
    for (const JointCase& c : everyJointKind({0.5f, 5.0f, 0.0f})) {
        for (bool environmentFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (environmentFirst ? ", static actor first" : ", null second"));
            ode::World world;
            IActor* ground = world.createActor(ActorType::Static);
            // The ball hangs 1 straight below the anchor, so a joint that holds leaves it at rest
            // at 4. Any drop comes from a missing constraint, not from swinging.
            IActor* bob = makeBall(world, {0.5f, 4.0f, 0.0f}, 0.2f);
            auto desc = c.make();
            // Covers both ways of naming the environment: the static actor as first side with the
            // ball second, then the ball first with null as second side.
            desc->actor0 = environmentFirst ? ground : bob;
            desc->actor1 = environmentFirst ? bob : nullptr;
            LogCapture log;
            IJoint* joint = world.createJoint(*desc);
            stepFor(world, 0.5f);
            if (desc->getKind() == IJoint::Kind::Hinge2) {
                EXPECT_TRUE(log.contains(3, "physics.ode",
                                         "ode::World::createJoint(): a hinge2 joint needs a movable body on both "
                                         "sides, not the environment; the joint constrains nothing"))
                    << errorsOf(log);
                EXPECT_EQ(joint->getAnchor(), Vector3());
                // Half a second of free fall covers about 1.27 and takes the ball from 4 to about
                // 2.7.
                EXPECT_LT(bob->getPosition().y, 3.0f);  // fell freely
            } else {
                EXPECT_TRUE(log.atLevel(3).empty()) << errorsOf(log);
                EXPECT_NEAR(bob->getPosition().y, 4.0f, 0.05f);  // held up by the environment
            }
        }
    }
}

TEST(OdeWorld, AffectorAppliedEachStepChangesVelocity) {
    // A thruster pushing its bodies along +X with 10 N.
    struct Thruster : IBodyAffector {
        void applyTo(const BodyGroup& bodies, float) override {
            // ODE clears the forces on a body after each step, so a lasting push has to be added
            // again every time.
            for (IBody* body : bodies) body->addForce({10.0f, 0.0f, 0.0f});
        }
    };
    ode::World world;
    world.setGravity({0.0f, 0.0f, 0.0f});
    IActor* actor = world.createActor(ActorType::Dynamic);
    actor->getBodyPointer()->setMass(2.0f);
    Thruster thruster;
    BodyGroup group;
    group += actor->getBodyPointer();
    // The signal fires ahead of the integration, so all 60 pushes count. Were it fired afterwards,
    // one would be missing and the speed would be 59 / 60 of 5, about 4.92, outside the tolerance.
    Connection c = world.subscribeToStepSignal([&](float dt) { thruster.applyTo(group, dt); });
    for (int i = 0; i < 60; ++i) world.step(kDt);
    // a = F / m = 5 m/s^2 for one second.
    EXPECT_NEAR(actor->getBodyPointer()->getLinearVelocity().x, 5.0f, 1e-3f);
    c.disconnect();
    world.step(kDt);
    // After disconnecting nothing pushes any more, and without gravity or contacts the speed stays
    // as it was.
    EXPECT_NEAR(actor->getBodyPointer()->getLinearVelocity().x, 5.0f, 1e-3f);
}

TEST(OdeWorld, MaterialsDecideBounceAndFriction) {
    auto bounceHeight = [](float bounce) {
        ode::World world;
        IActor* ground = makeStaticPlane(world);
        IActor* ball = makeBall(world, {0.0f, 2.0f, 0.0f}, 0.2f);
        IMaterial::Desc rubber;
        rubber.bounce = bounce;
        IMaterial* material = world.createMaterial(rubber, "rubber");
        // The material goes on the ball alone; the floor keeps the default one, and the difference
        // between the two runs comes from this bounce value.
        ball->getShapes()[0]->setMaterial(material);
        EXPECT_EQ(ball->getShapes()[0]->getMaterial(), material);
        (void)ground;
        float highest = 0.0f;
        bool touched = false;
        for (int i = 0; i < 180; ++i) {
            world.step(kDt);
            if (ball->getPosition().y < 0.25f) touched = true;
            // Heights count from the first touch on, below 0.25 for a radius of 0.2. Otherwise the
            // start at 2 would always be the highest point, whatever the bounce.
            if (touched) highest = std::max(highest, ball->getPosition().y);
        }
        return highest;
    };
    EXPECT_GT(bounceHeight(0.9f), 1.0f);
    EXPECT_LT(bounceHeight(0.0f), 0.3f);

    auto slideDistance = [](float friction) {
        ode::World world;
        IActor* ground = makeStaticPlane(world);
        IMaterial::Desc surface;
        surface.friction = friction;
        ground->getShapes()[0]->setMaterial(world.createMaterial(surface, "floor"));
        IActor* box = makeBox(world, {0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
        box->getBodyPointer()->setLinearVelocity({2.0f, 0.0f, 0.0f});
        stepFor(world, 1.0f);
        return box->getPosition().x;
    };
    // Without friction the box covers 2 * 1 s = 2. With a friction of 1 it stops after v^2 / (2 g)
    // = 4 / 19.62, about 0.2, well inside the limit of 0.6.
    EXPECT_GT(slideDistance(0.0f), 1.9f);
    EXPECT_LT(slideDistance(1.0f), 0.6f);
}

TEST(OdeWorld, MaterialsAreKeptByNameAndChecked) {
    ode::World world;
    IMaterial::Desc steel;
    steel.friction = 0.8f;
    steel.bounce = 0.1f;
    IMaterial* first = world.createMaterial(steel, "steel");
    // Names need not be unique: this makes a second material, and findMaterial() goes on returning
    // the one made first.
    IMaterial* second = world.createMaterial(steel, "steel");
    EXPECT_NE(first, second);
    EXPECT_EQ(world.findMaterial("steel"), first);
    EXPECT_EQ(world.findMaterial("ice"), nullptr);
    EXPECT_EQ(first->getName(), "steel");
    EXPECT_FLOAT_EQ(first->getDesc().friction, 0.8f);

    IMaterial::Desc bad;
    bad.friction = -1.0f;
    bad.bounce = 2.0f;
    LogCapture log;
    IMaterial* fixed = world.createMaterial(bad, "bad");
    // Each bad field is replaced by its default on its own and reported in its own line, so two
    // bad fields give two lines and the material is still made.
    EXPECT_FLOAT_EQ(fixed->getDesc().friction, 1.0f);
    EXPECT_FLOAT_EQ(fixed->getDesc().bounce, 0.0f);
    EXPECT_EQ(log.atLevel(3).size(), 2u);
    EXPECT_TRUE(log.contains(3, "physics.ode",
                             "ode::World::createMaterial(): material 'bad': friction must be a finite number >= 0; "
                             "using 1"));
}

// Shapes point to their material, so destroying it must clear that pointer; otherwise the next
// contact of the shape would read freed memory.
TEST(OdeWorld, DestroyedMaterialLeavesItsShapesOnTheDefault) {
    ode::World world;
    IActor* plane = makeStaticPlane(world);
    IMaterial* ice = world.createMaterial(IMaterial::Desc(), "ice");
    IMaterial* kept = world.createMaterial(IMaterial::Desc(), "kept");
    IShape* floor = plane->getShapes().front();
    floor->setMaterial(ice);
    world.destroyMaterial(ice);
    EXPECT_EQ(floor->getMaterial(), nullptr);
    EXPECT_EQ(world.getMaterials(), std::vector<IMaterial*>{kept});
    EXPECT_EQ(world.findMaterial("ice"), nullptr);
    world.destroyMaterial(ice);  // gone already: ignored
    world.destroyMaterial(nullptr);
    ode::World other;
    // A material of another world is ignored by this one and stays in its own; the counts below
    // check both sides.
    world.destroyMaterial(other.createMaterial(IMaterial::Desc(), "foreign"));
    EXPECT_EQ(world.getMaterials().size(), 1u);
    EXPECT_EQ(other.getMaterials().size(), 1u);
    stepFor(world, 0.1f);
}

TEST(OdeWorld, MaterialsChangedLaterAreCheckedToo) {
    // As createMaterial() does: a negative friction would give contacts a friction that is not a
    // number (the root of the product of both shapes' frictions).
    ode::World world;
    IMaterial::Desc bad;
    bad.friction = -1.0f;
    bad.bounceVelocity = NAN;
    LogCapture log;
    IMaterial* steel = world.createMaterial(IMaterial::Desc(), "steel");
    steel->setDesc(bad);
    EXPECT_FLOAT_EQ(steel->getDesc().friction, 1.0f);
    EXPECT_FLOAT_EQ(steel->getDesc().bounceVelocity, 0.1f);
    EXPECT_TRUE(log.contains(3, "physics.ode",
                             "ode::Material::setDesc(): material 'steel': bounce velocity must be >= 0; using 0.1"));
    world.setDefaultMaterial(bad);
    EXPECT_FLOAT_EQ(world.getDefaultMaterial().friction, 1.0f);
    EXPECT_TRUE(log.contains(3, "physics.ode",
                             "ode::World::setDefaultMaterial(): the default material: friction must be a finite "
                             "number >= 0; using 1"));
    // The same description has two bad fields and is given twice, to setDesc() and to
    // setDefaultMaterial(), which makes four lines.
    EXPECT_EQ(log.atLevel(3).size(), 4u);
}

// A joint outlives its actors: the side that was destroyed reads null and the other stays. The
// joint itself remains in the world until destroyJoint() is called for it.
TEST(OdeWorld, DestroyingAnActorDetachesItsJoints) {
    ode::World world;
    IActor* a = makeBall(world, {0.0f, 5.0f, 0.0f}, 0.2f);
    IActor* b = makeBall(world, {1.0f, 5.0f, 0.0f}, 0.2f);
    IActor* ground = world.createActor(ActorType::Static);
    IJoint::FixedDesc weld;
    weld.actor0 = a;
    weld.actor1 = b;
    IJoint* joint = world.createJoint(weld);
    IJoint::BallDesc pin;
    pin.actor0 = b;
    pin.actor1 = ground;
    // The pin sits at the centre of b, so b may turn but not move, and any drop after the ground
    // actor is gone would show in its height.
    pin.anchor = {1.0f, 5.0f, 0.0f};
    IJoint* toGround = world.createJoint(pin);

    world.destroyActor(a);
    EXPECT_EQ(joint->getActor0(), nullptr);
    EXPECT_EQ(joint->getActor1(), b);
    EXPECT_EQ(world.getActors(), (std::vector<IActor*>{b, ground}));
    // Destroying the static side keeps b pinned to the world.
    world.destroyActor(ground);
    EXPECT_EQ(toGround->getActor1(), nullptr);
    stepFor(world, 1.0f);
    EXPECT_NEAR(b->getPosition().y, 5.0f, 0.02f);

    world.destroyJoint(joint);
    EXPECT_EQ(world.getJoints(), (std::vector<IJoint*>{toGround}));
    // Null, a foreign or an already destroyed object is ignored.
    world.destroyActor(nullptr);
    // The pointer is stale here, as is the joint's on the next line. The world must recognise that
    // neither is its own any more and leave them alone.
    world.destroyActor(a);
    world.destroyJoint(joint);
    world.destroyJoint(nullptr);
    stepFor(world, 0.1f);
}

TEST(OdeWorld, DestroyingActorsTogetherTakesEachOfItsOwnOnce) {
    ode::World world;
    ode::World other;
    std::vector<IActor*> made;
    // One unit apart with a radius of 0.2, so the balls never touch and contacts play no part.
    for (int i = 0; i < 40; ++i) made.push_back(makeBall(world, {float(i), 5.0f, 0.0f}, 0.2f));
    IActor* foreign = other.createActor(ActorType::Dynamic);
    IActor* gone = made[3];
    world.destroyActor(gone);
    IJoint::FixedDesc weld;
    weld.actor0 = made[7];
    weld.actor1 = made[8];
    IJoint* joint = world.createJoint(weld);

    // Out of order, one named twice, with null, a foreign and an already destroyed actor: the
    // world's own go, the rest is ignored.
    world.destroyActors({made[30], nullptr, made[7], foreign, made[30], gone, made[1]});
    std::vector<IActor*> left;
    for (IActor* actor : made) {
        // Pointers are only compared here, never followed, as some of these actors are already
        // destroyed. The 36 that are left keep their creation order, which the world's list must
        // match.
        if (actor != gone && actor != made[30] && actor != made[7] && actor != made[1]) left.push_back(actor);
    }
    EXPECT_EQ(world.getActors(), left);
    EXPECT_EQ(other.getActors(), (std::vector<IActor*>{foreign}));
    // Destroying in bulk must release joints just as destroyActor() does: the side of made[7]
    // becomes null and made[8] stays.
    EXPECT_EQ(joint->getActor0(), nullptr);
    EXPECT_EQ(joint->getActor1(), made[8]);

    // Most of a world at once, and then the rest: the world is empty and still steps.
    std::vector<IActor*> most(left.begin(), left.end() - 2);
    std::reverse(most.begin(), most.end());
    world.destroyActors(most);
    EXPECT_EQ(world.getActors(), (std::vector<IActor*>(left.end() - 2, left.end())));
    // Hands the world its own list of actors back as the ones to destroy, the natural way for a
    // caller to empty a world.
    world.destroyActors(world.getActors());
    EXPECT_TRUE(world.getActors().empty());
    stepFor(world, 0.1f);
}

TEST(OdeWorld, FreesEverythingItMadeWhenDestroyed) {
    // Run under the leak checker: actors with shapes of every kind, joints, materials and a
    // connected slot all go with the world.
    auto world = std::make_unique<ode::World>();
    makeStaticPlane(*world);
    IActor* a = makeBox(*world, {0.0f, 1.0f, 0.0f}, {1, 1, 1}, 1.0f);
    IActor* b = makeBall(*world, {1.0f, 1.0f, 0.0f}, 0.3f);
    IShape::TriMeshDesc mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.indices = {0, 2, 1};
    // Puts a second shape of another kind on the same body, at density 0, so that the mesh data is
    // part of what has to be freed.
    b->createShape(mesh, 0.0f, 0);
    IJoint::BallDesc ball;
    ball.actor0 = a;
    ball.actor1 = b;
    world->createJoint(ball);
    world->createMaterial(IMaterial::Desc(), "m");
    bool called = false;
    Connection connection = world->subscribeToStepSignal([&](float) { called = true; });
    stepFor(*world, 0.2f);
    EXPECT_TRUE(called);
    world.reset();
    // The connection outlives the world here. It must report that it is no longer connected rather
    // than refer to a signal that is gone.
    EXPECT_FALSE(connection.connected());
}

// ODE's initialisation is shared by the whole process, so destroying one world must not shut the
// library down while another still needs it. Six steps lower the ball by about 0.06, enough to
// show that the second world still works.
TEST(OdeWorld, SeveralWorldsLiveSideBySide) {
    auto first = std::make_unique<ode::World>();
    ode::World second;
    IActor* ball = makeBall(second, {0.0f, 1.0f, 0.0f}, 0.1f);
    first.reset();  // ODE stays initialised for the remaining world
    stepFor(second, 0.1f);
    EXPECT_LT(ball->getPosition().y, 1.0f);
}

}  // namespace
}  // namespace physics
}  // namespace ovra
