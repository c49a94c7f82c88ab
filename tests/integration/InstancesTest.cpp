/*
 * Builds models from dotModel templates in real graphics and physics worlds and checks what each
 * instance adds, where its pose puts it and what is left when it goes. Each test makes its own
 * Host, which loads the fleet's templates once both worlds and the controller are set on the
 * manager. Object counts taken from the worlds before and after are compared to find anything left
 * behind. Placement is checked by putting the template's own values, or those of an unmoved twin,
 * through the instance's pose. Time passes only in tick(), where a physics step comes before each
 * graphics update.
 */
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/base/Logger.h>
#include <ovra/base/Pose.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/ModelTemplate.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ovra {
namespace {

using model::Graphical;
using model::Physical;

const char* const kFleet = OVRA_TEST_DATA_DIR "/instances/fleet.model";

// What both worlds hold, to compare before and after.
struct WorldCounts {
    // counts() fills these by position, so a new field must go in at the same place there, and
    // into the comparison and the printer too.
    std::size_t nodes, entities, cameras, lights, actors, joints, materials;
    bool operator==(const WorldCounts& o) const {
        return nodes == o.nodes && entities == o.entities && cameras == o.cameras && lights == o.lights &&
               actors == o.actors && joints == o.joints && materials == o.materials;
    }
};

// GoogleTest finds this through the type's namespace and prints both sides of a failed comparison
// with it, which shows at once which kind of object is left over.
std::ostream& operator<<(std::ostream& out, const WorldCounts& c) {
    return out << "{nodes " << c.nodes << ", entities " << c.entities << ", cameras " << c.cameras << ", lights "
               << c.lights << ", actors " << c.actors << ", joints " << c.joints << ", materials " << c.materials
               << '}';
}

// A host on both real worlds. The fleet's folder is no resource directory and the tests run
// elsewhere: the template's files are found beside the dotModel file only.
struct Host {
    Host() {
        manager.setCreationContext_GraphicalWorld(&graphicsWorld);
        manager.setCreationContext_PhysicalWorld(&physicsWorld);
        manager.setCreationContext_CentralController(&controller);
        EXPECT_TRUE(manager.loadTemplatesFromDotModel(kFleet));
    }

    WorldCounts counts() const {
        return {graphicsWorld.numSceneNodes(),        graphicsWorld.numEntities(),
                graphicsWorld.numCameras(),           graphicsWorld.numLights(),
                physicsWorld.getActors().size(),      physicsWorld.getJoints().size(),
                physicsWorld.getMaterials().size()};
    }

    void tick(unsigned int frames) {
        for (unsigned int frame = 0; frame < frames; ++frame) {
            // The step must come before the signal, so that the links hand the new body poses to
            // the nodes in the same frame. Frame numbers start again from 0 with each call.
            physicsWorld.step(1.0f / 60.0f);
            controller.triggerGraphicsUpdateSignal(frame, 1.0f / 60.0f);
        }
    }

    // The manager comes last so that it is destroyed first, while the controller and the worlds
    // its models use are still there.
    graphics::scenegraph::World graphicsWorld;
    physics::ode::World physicsWorld;
    model::CentralControllerBase controller;
    model::ModelManager manager;
};

// Keeps the dotLink reader's progress lines off the test output.
struct QuietStderr {
    // GoogleTest allows one capture of stderr at a time, so a test holds a single one of these. It
    // is declared before the Host to cover the loading as well as the teardown; the captured text
    // is thrown away.
    QuietStderr() { testing::internal::CaptureStderr(); }
    ~QuietStderr() { testing::internal::GetCapturedStderr(); }
};

// The tolerance holds for each axis by itself, not for the distance between the points.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Lays the ships out in rows of 40, 8 units apart, each turned 0.37 radians further than the last.
// Index 7 stands at (56, 0, 0) turned by 2.59; index 41 at (8, 0, 8), as the division drops the
// remainder.
Pose poseOf(unsigned int index) {
    const float turn = 0.37f * float(index);
    return Pose(Vector3(float(index % 40) * 8.0f, 0.0f, float(index / 40) * 8.0f),
                Quaternion::fromAxisAngle(Vector3(0, 1, 0), turn));
}

TEST(Instances, AThousandShipsAtTheirPosesLeaveBothWorldsAsTheyWereWhenDestroyed) {
    QuietStderr quiet;
    Host host;
    // Counts are taken at three stages, empty, with the harbour and with all ships, so that what
    // the ships add can be told from what the harbour adds.
    const WorldCounts start = host.counts();
    ASSERT_TRUE(host.manager.createModelFromTemplate("harbour", "harbour"));
    const WorldCounts withHarbour = host.counts();

    const unsigned int kShips = 1000;
    SharedPtr<model::Model> kept;
    for (unsigned int i = 0; i < kShips; ++i) {
        SharedPtr<model::Model> ship = host.manager.createModelFromTemplate("ship_" + std::to_string(i), "ship", poseOf(i));
        ASSERT_TRUE(ship) << i;
        // This second handle outlives destroyModel() below, to show that the manager empties a
        // model even while someone still holds it.
        if (i == 7) kept = ship;
    }
    EXPECT_EQ(host.manager.numModels(), kShips + 1);
    // Each ship: 3 nodes, 2 entities, a camera, a light; the hull, the fender's static actor and
    // the hull's material.
    const WorldCounts full = host.counts();
    EXPECT_EQ(full.nodes - withHarbour.nodes, 3u * kShips);
    EXPECT_EQ(full.cameras - withHarbour.cameras, kShips);
    EXPECT_EQ(full.actors - withHarbour.actors, 2u * kShips);
    EXPECT_EQ(full.materials - withHarbour.materials, kShips);

    // The 8th ship stands where its pose puts the file's values, its node on its body.
    const auto* graphical = dynamic_cast<const Graphical*>(kept->getComponentByTag("visual"));
    const auto* physical = dynamic_cast<const Physical*>(kept->getComponentByTag("physics"));
    ASSERT_TRUE(graphical && physical);
    const Pose pose = poseOf(7);
    // The file puts the hull at (1, 3, 0). Turned by 2.59 radians about the vertical and moved by
    // 56 along x, that comes to an x of about 55.15, with the height still 3.
    expectNear(physical->getActor("hull")->getPosition(), pose.transformPoint(Vector3(1, 3, 0)), 1e-4f);
    expectNear(graphical->getSceneNode("hull")->getPosition(), pose.transformPoint(Vector3(1, 3, 0)), 1e-4f);
    // The link gave the hull node its body's pose at once; the mast hangs from it.
    expectNear(graphical->getSceneNode("mast")->getDerivedPosition(),
               pose.transformPoint(Vector3(1, 3, 0) + Vector3(0.4f, 2, 0)), 1e-3f);
    // Its headway turned with it.
    expectNear(physical->getActor("hull")->getBodyPointer()->getLinearVelocity(),
               pose.transformDirection(Vector3(3, 0, 0)), 1e-4f);

    host.tick(30);
    // Exact equality is meant: the link copies the position after the last step, and nothing is
    // computed on the way.
    EXPECT_EQ(graphical->getSceneNode("hull")->getPosition(), physical->getActor("hull")->getPosition());

    for (unsigned int i = 0; i < kShips; ++i) EXPECT_TRUE(host.manager.destroyModel("ship_" + std::to_string(i)));
    // Ship 7 is still held by its handle here, and yet the counts must already match those from
    // before the first ship.
    EXPECT_EQ(host.counts(), withHarbour);
    EXPECT_TRUE(host.manager.destroyModel("harbour"));
    EXPECT_EQ(host.counts(), start);
    EXPECT_EQ(host.manager.numModels(), 0u);

    // The handle still held sees an empty model; the worlds tick on without it.
    EXPECT_EQ(kept->numComponents(), 0u);
    EXPECT_EQ(kept->getLinks().numModelLinks(), 0u);
    EXPECT_EQ(kept->getComponentByTag("visual"), nullptr);
    host.tick(2);
    kept.reset();
    EXPECT_EQ(host.counts(), start);
}

TEST(Instances, DestroyedNameIsFreeAndAnUnknownNameIsRefused) {
    QuietStderr quiet;
    Host host;
    ASSERT_TRUE(host.manager.createModelFromTemplate("ship", "ship"));
    // A taken name gives back an empty handle. The model that has the name stays, as the
    // destroyModel() after this still finds it.
    EXPECT_FALSE(host.manager.createModelFromTemplate("ship", "ship"));
    EXPECT_TRUE(host.manager.destroyModel("ship"));
    EXPECT_FALSE(host.manager.destroyModel("ship"));
    EXPECT_FALSE(host.manager.getModel("ship"));
    EXPECT_TRUE(host.manager.createModelFromTemplate("ship", "ship"));
    EXPECT_TRUE(host.manager.getModel("ship"));
}

TEST(Instances, DroppingAModelStillLeavesWhatTheWorldsKeep) {
    QuietStderr quiet;
    Host host;
    const WorldCounts start = host.counts();
    // The returned handle is dropped at once, so the manager's is the last one and clear() ends
    // the model. Unlike destroyModel(), this does not take the ship's objects out of the worlds.
    host.manager.createModelFromTemplate("ship", "ship");
    host.manager.clear();
    // As before: the hull goes with its Physical; nodes, entities, camera, light, the fender's
    // static actor and the material stay with their worlds.
    const WorldCounts after = host.counts();
    EXPECT_EQ(after.nodes, start.nodes + 3);
    EXPECT_EQ(after.cameras, start.cameras + 1);
    // Of the ship's two actors only the hull is destroyed, which leaves one more than at the
    // start.
    EXPECT_EQ(after.actors, start.actors + 1);
    EXPECT_EQ(after.materials, start.materials + 1);
}

// Arm and bob of the pendulum: both bodies and the world-pinned hinge.
struct Pendulum {
    // Without a physics component both pointers stay null, so a test checks them before use. They
    // are borrowed from the model and hold only as long as it does.
    explicit Pendulum(const model::Model& model) {
        const auto* physical = dynamic_cast<const Physical*>(model.getComponentByTag("physics"));
        if (physical == nullptr) return;
        arm = physical->getActor("arm");
        bob = physical->getActor("bob");
    }
    physics::IActor* arm = nullptr;
    physics::IActor* bob = nullptr;
};

// Looks at both ends of each joint, as the actor may stand on either side, and returns the first
// match or null. Asking for the kind as well tells the hinge from the weld, since the arm has
// both.
physics::IJoint* jointOn(const physics::ode::World& world, const physics::IActor* actor, physics::IJoint::Kind kind) {
    for (physics::IJoint* joint : world.getJoints()) {
        if (joint->getKind() == kind && (joint->getActor0() == actor || joint->getActor1() == actor)) return joint;
    }
    return nullptr;
}

TEST(Instances, JointedTemplateAtATurnedPoseSwingsAsTheUnmovedOneDoes) {
    QuietStderr quiet;
    Host host;
    // Turned about the vertical (gravity stays what it is to the pendulum) and moved.
    const Pose pose(Vector3(5, 1, -3), Quaternion::fromAxisAngle(Vector3(0, 1, 0), 1.1f));
    SharedPtr<model::Model> still = host.manager.createModelFromTemplate("still", "pendulum");
    SharedPtr<model::Model> moved = host.manager.createModelFromTemplate("moved", "pendulum", pose);
    ASSERT_TRUE(still && moved);
    // Both pendulums swing in the same world, so they get the same steps and the unmoved one can
    // serve as the measure for the other.
    const Pendulum a(*still), b(*moved);
    ASSERT_TRUE(a.arm && a.bob && b.arm && b.bob);

    physics::IJoint* pivotA = jointOn(host.physicsWorld, a.arm, physics::IJoint::Kind::Hinge);
    physics::IJoint* pivotB = jointOn(host.physicsWorld, b.arm, physics::IJoint::Kind::Hinge);
    ASSERT_TRUE(pivotA && pivotB);
    expectNear(pivotB->getAnchor(), pose.transformPoint(pivotA->getAnchor()), 1e-4f);
    // The cast holds because jointOn() returned a joint of the Hinge kind.
    const auto& axisB = static_cast<const physics::IJoint::HingeDesc&>(pivotB->getDesc()).axis.direction;
    expectNear(axisB, pose.transformDirection(Vector3(0, 0, 1)), 1e-5f);

    host.tick(90);
    // The motor swung both arms alike: each body is where the pose puts the unmoved one's.
    expectNear(b.arm->getPosition(), pose.transformPoint(a.arm->getPosition()), 2e-3f);
    expectNear(b.bob->getPosition(), pose.transformPoint(a.bob->getPosition()), 2e-3f);
    // The hinge's anchor is still on the arm, and the bob still welded to it.
    expectNear(pivotB->getAnchor(), pose.transformPoint(pivotA->getAnchor()), 2e-3f);
    // The hinge is pinned to the world, so its anchor must not have moved in the swing: (0, 2.5,
    // 0) in the file is (5, 3.5, -3) under this pose, since the turn about the vertical leaves the
    // point alone.
    expectNear(pivotB->getAnchor(), pose.transformPoint(Vector3(0, 2.5f, 0)), 2e-3f);
}

TEST(Instances, StaticGeomsAndPlanesArePlacedByThePose) {
    QuietStderr quiet;
    Host host;
    // The turn is about x because one about the vertical would leave the ground's normal as it was
    // and prove nothing about planes.
    const Pose pose(Vector3(0, 2, 10), Quaternion::fromAxisAngle(Vector3(1, 0, 0), 0.5f));
    SharedPtr<model::Model> harbour = host.manager.createModelFromTemplate("harbour", "harbour", pose);
    SharedPtr<model::Model> ship = host.manager.createModelFromTemplate("ship", "ship", pose);
    ASSERT_TRUE(harbour && ship);
    const physics::IShape* ground = nullptr;
    const physics::IShape* fender = nullptr;
    // The shapes are found by kind alone, which works as long as the harbour and the ship bring
    // just one plane and one sphere between them.
    for (physics::IActor* actor : host.physicsWorld.getActors()) {
        for (physics::IShape* shape : actor->getShapes()) {
            if (shape->getDesc().getKind() == physics::IShape::Kind::Plane) ground = shape;
            if (shape->getDesc().getKind() == physics::IShape::Kind::Sphere) fender = shape;
        }
    }
    ASSERT_TRUE(ground && fender);
    const auto& plane = static_cast<const physics::IShape::PlaneDesc&>(ground->getDesc());
    expectNear(plane.normal, pose.transformDirection(Vector3(0, 1, 0)), 1e-5f);
    // A plane through the origin gets the distance normal · position when moved. Here the normal
    // is about (0, 0.878, 0.479), and with the position (0, 2, 10) the distance is about 6.55.
    EXPECT_NEAR(plane.distance, plane.normal.dot(pose.position), 1e-5f);
    // The shape's offset is turned by its actor and added to the actor's position, so the check
    // holds whether the file's values ended up in the actor or in the shape.
    expectNear(fender->getActor()->getPosition() + fender->getActor()->getOrientation() * fender->getDesc().position,
               pose.transformPoint(Vector3(0, 0.5f, 2)), 1e-4f);
}

TEST(Instances, OverridesChangeOneInstanceOnly) {
    QuietStderr quiet;
    test::LogCapture log;
    Host host;
    model::ModelManager::ParamOverrides overrides;
    overrides["physics"]["file"] = "harbour.xode";
    // No component has this tag. The entry must only cause the message checked at the end, and the
    // model must still be created.
    overrides["rudder"]["file"] = "rudder.xode";
    SharedPtr<model::Model> odd = host.manager.createModelFromTemplate("odd", "ship", Pose(), overrides);
    // Made after the changed instance on purpose: had the overrides been written into the
    // template, this ship would have no hull either.
    SharedPtr<model::Model> plain = host.manager.createModelFromTemplate("plain", "ship");
    ASSERT_TRUE(odd && plain);

    const auto* oddPhysical = dynamic_cast<const Physical*>(odd->getComponentByTag("physics"));
    const auto* plainPhysical = dynamic_cast<const Physical*>(plain->getComponentByTag("physics"));
    ASSERT_TRUE(oddPhysical && plainPhysical);
    EXPECT_EQ(oddPhysical->getActor("hull"), nullptr);  // the harbour has no hull
    EXPECT_NE(plainPhysical->getActor("hull"), nullptr);
    // Components are looked up by position here, and index 1 is the physics component. The
    // template must still name the ship's own file.
    EXPECT_EQ(host.manager.getTemplate("ship")->components[1].params.at("file"), "ship.xode");
    EXPECT_TRUE(log.contains(4, "model",
                             "ModelManager::createModelFromTemplate(): template 'ship' has no component 'rudder'; its "
                             "overrides are ignored"));
}

}  // namespace
}  // namespace ovra
