#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace {

using data::dom::ResourceLocator;

// A host: both worlds, a controller and a model manager set up with them, and the fixture folder
// as a resource directory so that the dotModel file's relative names are found.
struct Host {
    Host() : previousDirectories(ResourceLocator::getDirectories()) {
        ResourceLocator::addDirectory(OVRA_TEST_DATA_DIR "/integration");
        manager.setCreationContext_GraphicalWorld(&graphicsWorld);
        manager.setCreationContext_PhysicalWorld(&physicsWorld);
        manager.setCreationContext_CentralController(controller.get());
    }
    ~Host() { ResourceLocator::setDirectories(previousDirectories); }

    // One simulated second at 60 Hz: a physics step, then a graphics frame.
    void runOneSecond() {
        for (unsigned int frame = 0; frame < 60; ++frame) {
            physicsWorld.step(1.0f / 60.0f);
            if (controller) controller->triggerGraphicsUpdateSignal(frame, 1.0f / 60.0f);
        }
    }

    std::vector<std::string> previousDirectories;
    graphics::scenegraph::World graphicsWorld;
    physics::ode::World physicsWorld;
    std::unique_ptr<model::CentralControllerBase> controller = std::make_unique<model::CentralControllerBase>();
    model::ModelManager manager;  // destroyed first: its models destroy their actors in the world
};

struct LoadedShip {
    explicit LoadedShip(Host& host) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(host.manager.loadTemplatesFromDotModel("ship.model"));
        model = host.manager.createModelFromTemplate("ship", "ship");
        testing::internal::GetCapturedStderr();
        if (!model) return;
        const auto* graphical = dynamic_cast<const model::Graphical*>(model->getComponentByTag("graphics"));
        const auto* physical = dynamic_cast<const model::Physical*>(model->getComponentByTag("physics"));
        if (graphical) hull = graphical->getSceneNode("hull");
        if (graphical) mast = graphical->getSceneNode("mast");
        if (graphical) buoy = graphical->getSceneNode("buoy");
        if (physical) body = physical->getActor("hull");
    }

    SharedPtr<model::Model> model;
    graphics::ISceneNode* hull = nullptr;
    graphics::ISceneNode* mast = nullptr;
    graphics::ISceneNode* buoy = nullptr;
    physics::IActor* body = nullptr;
};

bool samePose(const Movable& a, const Movable& b) {
    return a.getPosition() == b.getPosition() && a.getOrientation() == b.getOrientation();
}

TEST(ShipFromFiles, SceneNodeEndsWhereItsBodyIsAfterOneSecond) {
    test::LogCapture log;
    Host host;
    LoadedShip ship(host);
    ASSERT_TRUE(ship.model);
    ASSERT_NE(ship.hull, nullptr);
    ASSERT_NE(ship.mast, nullptr);
    ASSERT_NE(ship.body, nullptr);
    EXPECT_EQ(ship.model->getLinks().numModelLinks(), 1u);
    EXPECT_TRUE(samePose(*ship.hull, *ship.body));  // the copy made when the link was subscribed

    host.runOneSecond();

    // The body fell for a second under gravity, drifted along x and turned about y...
    const Vector3 position = ship.body->getPosition();
    EXPECT_NEAR(position.y, 10.0f - 0.5f * 9.81f, 0.2f);
    EXPECT_NEAR(position.x, 1.0f, 0.05f);
    const Quaternion turned = ship.body->getOrientation();
    EXPECT_NEAR(std::abs(turned.y), std::sin(0.25f), 0.01f);
    // ...and the hull node took exactly its pose, carrying the mast along.
    EXPECT_TRUE(samePose(*ship.hull, *ship.body));
    const Vector3 mast = ship.mast->getDerivedPosition();
    const Vector3 expectedMast = position + turned * Vector3(0, 2, 0);
    EXPECT_NEAR(mast.x, expectedMast.x, 1e-4f);
    EXPECT_NEAR(mast.y, expectedMast.y, 1e-4f);
    EXPECT_NEAR(mast.z, expectedMast.z, 1e-4f);
    // The unlinked buoy stayed put.
    EXPECT_EQ(ship.buoy->getPosition(), Vector3(5, 0, 5));
    EXPECT_TRUE(log.atLevel(3).empty());
    EXPECT_TRUE(log.atLevel(4).empty());
}

TEST(ShipFromFiles, OutlivesItsControllerAndEndsCleanly) {
    test::LogCapture log;
    Host host;
    LoadedShip ship(host);
    ASSERT_TRUE(ship.model);
    ASSERT_NE(ship.hull, nullptr);

    host.runOneSecond();
    const Vector3 followed = ship.hull->getPosition();
    host.controller.reset();
    host.runOneSecond();  // the body moves on; nothing updates the node any more

    EXPECT_EQ(ship.hull->getPosition(), followed);
    EXPECT_NE(ship.body->getPosition(), followed);
    EXPECT_EQ(ship.model->getLinks().numSubscriptions(), 0u);
    host.manager.clear();
    ship.model.reset();  // destroys its links and its actor, after the controller
}

TEST(ShipFromFiles, GoneModelIsNotUpdatedByTheController) {
    test::LogCapture log;
    Host host;
    {
        LoadedShip ship(host);
        ASSERT_TRUE(ship.model);
        host.manager.clear();
    }
    // The model and its actor are gone; the controller and the world go on without them.
    host.runOneSecond();
    EXPECT_TRUE(host.physicsWorld.getActors().empty());
}

}  // namespace
}  // namespace ovra
