// XODE files made into models whose actors live in the real ODE world.
#include <ovra/backends/ode.h>
#include <ovra/base/DiagnosticCollector.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/physics/Physical.h>

#include "support/Diagnostics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ovra {
namespace model {
namespace {

using test::LogCapture;

constexpr float kDt = 1.0f / 60.0f;

std::string fixture(const std::string& file) { return std::string(OVRA_TEST_DATA_DIR) + "/xode/" + file; }

std::deque<ModelComponent::Desc> physicsFrom(const std::string& file) {
    ModelComponent::Desc desc;
    desc.name = "physics";
    desc.type = "physics/dotXODE";
    desc.params["name"] = "physics";
    desc.params["file"] = fixture(file);
    return {desc};
}

struct XODEModelOnOde : ::testing::Test {
    XODEModelOnOde() { manager.setCreationContext_PhysicalWorld(&world); }

    Physical& physicsOf(Model& model) {
        auto* physical = static_cast<Physical*>(model.getComponentByTag("physics"));
        EXPECT_NE(physical, nullptr);
        return *physical;
    }

    void stepFor(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) world.step(kDt);
    }

    physics::ode::World world;
    ModelManager manager;
};

TEST_F(XODEModelOnOde, BodiesFallAndComeToRestOnTheFloor) {
    SharedPtr<Model> model = manager.createModel("drop", physicsFrom("drop_test.xode"));
    ASSERT_TRUE(model);
    Physical& physical = physicsOf(*model);
    physics::IActor* crate = physical.getActor("crate");
    physics::IActor* ball = physical.getActor("ball");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(ball, nullptr);
    // What the file says: 200 kg of the box; the default sphere adjusted to 2 for the ball.
    EXPECT_NEAR(crate->getBodyPointer()->getMass(), 200.0f, 1e-3f);
    EXPECT_NEAR(ball->getBodyPointer()->getMass(), 2.0f, 1e-4f);
    stepFor(5.0f);
    EXPECT_NEAR(crate->getPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(ball->getPosition().y, 0.25f, 0.03f);
    EXPECT_LT(crate->getBodyPointer()->getLinearVelocity().length(), 0.05f);
}

TEST_F(XODEModelOnOde, JointedBodiesStayJointed) {
    SharedPtr<Model> model = manager.createModel("pendulum", physicsFrom("pendulum.xode"));
    ASSERT_TRUE(model);
    Physical& physical = physicsOf(*model);
    physics::IActor* arm = physical.getActor("arm");
    physics::IActor* bob = physical.getActor("bob");
    ASSERT_EQ(world.getJoints().size(), 2u);
    const Vector3 pivot(0.0f, 2.5f, 0.0f);
    const float armToBob = (bob->getPosition() - arm->getPosition()).length();
    // Give it a push and let it swing.
    bob->getBodyPointer()->setLinearVelocity({1.0f, 0.0f, 0.0f});
    float furthest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        world.step(kDt);
        EXPECT_NEAR((arm->getPosition() - pivot).length(), 0.5f, 0.02f);
        EXPECT_NEAR((bob->getPosition() - arm->getPosition()).length(), armToBob, 0.02f);
        furthest = std::max(furthest, std::fabs(bob->getPosition().x));
    }
    EXPECT_GT(furthest, 0.05f);
}

TEST_F(XODEModelOnOde, EveryJointKindAndShapeOfAVehicleLoadsAndSimulates) {
    LogCapture log;
    SharedPtr<Model> model = manager.createModel("vehicle", physicsFrom("vehicle.xode"));
    ASSERT_TRUE(model);
    EXPECT_TRUE(log.atLevel(3).empty());
    Physical& physical = physicsOf(*model);
    EXPECT_EQ(physical.getActors().size(), 6u);
    EXPECT_EQ(world.getJoints().size(), 5u);
    // The chassis mass: 80 kg box and a 26.8 kg sphere, adjusted to 30, as the file says.
    EXPECT_NEAR(physical.getActor("chassis")->getBodyPointer()->getMass(), 30.0f, 1e-3f);
    stepFor(2.0f);
    for (const auto& entry : physical.getActors()) {
        const Vector3 p = entry.second->getPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << entry.first;
        EXPECT_GT(p.y, -0.5f) << entry.first;  // nothing fell through the floor
    }
}

TEST_F(XODEModelOnOde, WhatTheWorldCannotSimulateIsRefusedAndTheRestSimulates) {
    // Both files once ended the process inside ODE: a hinge-2 joint hanging from the world, and a
    // static geom far beyond where the collision space can place it.
    // The refusal is reported at the element of the file it came from.
    struct Case {
        const char* file;
        const char* body;
        unsigned int line;
        unsigned int column;
        const char* reporter;
        std::string error;
    };
    const Case cases[] = {
        {"hinge2_to_world.xode", "trailer", 10, 7, "ode::World::createJoint",
         "a hinge2 joint needs a movable body on both sides, not the environment; the joint constrains nothing"},
        {"far_from_origin.xode", "crate", 5, 5, "ode::Actor::createShape",
         "a cylinder shape at (5.55556e+09, 0, 0) reaches further than 1e+08 from the origin, out of the range "
         "collisions can handle; it collides with nothing until it is back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        logging::DiagnosticCollector collector;
        SharedPtr<Model> model = manager.createModel(c.file, physicsFrom(c.file));
        ASSERT_TRUE(model);
        const logging::Diagnostic expected =
            test::diagnostic(3, "physics.ode", fixture(c.file), c.line, c.column, c.reporter, c.error);
        EXPECT_EQ(collector.diagnostics(), std::vector<logging::Diagnostic>{expected});
        EXPECT_EQ(log.atLevel(3), (std::vector<test::LogLine>{{3, "physics.ode", expected.format()}}));
        physics::IActor* body = physicsOf(*model).getActor(c.body);
        ASSERT_NE(body, nullptr);
        const float start = body->getPosition().y;
        stepFor(1.0f);
        EXPECT_LT(body->getPosition().y, start - 1.0f);  // falls, unheld
        manager.clear();
    }
}

TEST_F(XODEModelOnOde, MassesFiniteRotationAndJointGroupsAreAsTheFileSays) {
    LogCapture log;
    SharedPtr<Model> model = manager.createModel("robot", physicsFrom("kept_content.xode"));
    ASSERT_TRUE(model);
    Physical& physical = physicsOf(*model);
    const struct {
        const char* body;
        float mass;
    } masses[] = {
        {"torso", 25.0f},   // 10 kg/m^3 of a 2 m^3 box, plus 5 kg
        {"neck", 0.029f},   // not 1.029
        {"head", 1.0f},     // no mass in the file: 1 kg
        {"wheel", 0.523599f},  // a sphere of radius 0.5 at density 1
    };
    for (const auto& m : masses) {
        SCOPED_TRACE(m.body);
        ASSERT_NE(physical.getActor(m.body), nullptr);
        EXPECT_NEAR(physical.getActor(m.body)->getBodyPointer()->getMass(), m.mass, 1e-4f);
    }
    const physics::IBody& wheel = *physical.getActor("wheel")->getBodyPointer();
    EXPECT_TRUE(wheel.getFiniteRotationMode());
    EXPECT_EQ(wheel.getFiniteRotationAxis(), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(physical.getActor("torso")->getBodyPointer()->getFiniteRotationMode());

    ASSERT_EQ(world.getJoints().size(), 4u);
    EXPECT_EQ(world.getJointGroup("model:robot/physics/spine").size(), 2u);
    EXPECT_EQ(world.getJointGroup("model:robot/physics/jointgroup@33:1").size(), 1u);
    world.destroyJointGroup("model:robot/physics/spine");
    ASSERT_EQ(world.getJoints().size(), 2u);
    EXPECT_TRUE(world.getJointGroup("model:robot/physics/spine").empty());
    stepFor(0.5f);
    EXPECT_TRUE(log.atLevel(3).empty());
}

TEST_F(XODEModelOnOde, DestroyingTheModelFreesItsActorsAndEndsItsSubscription) {
    {
        SharedPtr<Model> model = manager.createModel("pendulum", physicsFrom("pendulum.xode"));
        ASSERT_TRUE(model);
        EXPECT_EQ(world.getActors().size(), 3u);  // arm, bob and the static world side
        manager.clear();
    }
    // The static actor stays with the world; the joints lost their bodies with the actors.
    ASSERT_EQ(world.getActors().size(), 1u);
    EXPECT_EQ(world.getActors()[0]->getType(), physics::ActorType::Static);
    for (physics::IJoint* joint : world.getJoints()) {
        EXPECT_EQ(joint->getActor0(), nullptr);
    }
    stepFor(0.5f);  // the world calls nothing that was freed
}

TEST_F(XODEModelOnOde, ComponentDestroysTheActorsAndJointsItRecords) {
    physics::IActor* a = world.createActor(physics::ActorType::Dynamic);
    physics::IActor* b = world.createActor(physics::ActorType::Dynamic);
    physics::IJoint::BallDesc ball;
    ball.actor0 = a;
    ball.actor1 = b;
    physics::IJoint* joint = world.createJoint(ball);
    physics::IActor* kept = world.createActor(physics::ActorType::Dynamic);
    {
        Physical physical;
        physical.addActor(a, "a");
        physical.addActor(b, "b");
        physical.addJoint(joint, "ball");
        physical.addBody(kept->getBodyPointer(), "kept");  // bodies are never destroyed by it
    }
    EXPECT_EQ(world.getActors(), (std::vector<physics::IActor*>{kept}));
    EXPECT_TRUE(world.getJoints().empty());
    stepFor(0.1f);
}

}  // namespace
}  // namespace model
}  // namespace ovra
