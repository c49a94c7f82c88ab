// Call orders a host can make with the example ship that used to touch freed memory or delete
// twice. Each must run clean under AddressSanitizer and UBSan with leak detection; the checks here
// say what the library does instead.
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "support/LogCapture.h"
#include "support/RecordingGraphicsWorld.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace {

using data::dom::ResourceLocator;
using model::Graphical;
using model::Model;
using model::ModelLink;
using model::Physical;

// A host with both real worlds, a controller and a manager, each of which a test may destroy early.
struct Host {
    // The directory list is shared by the whole process, so it is saved before the asset folder
    // goes in, and the destructor puts it back for the tests that follow. The relative name
    // "ship.model" below is looked up with that folder in the list.
    Host() : previousDirectories(ResourceLocator::getDirectories()) {
        ResourceLocator::addDirectory(OVRA_EXAMPLE_ASSETS_DIR);
        manager->setCreationContext_GraphicalWorld(graphicsWorld.get());
        manager->setCreationContext_PhysicalWorld(physicsWorld.get());
        manager->setCreationContext_CentralController(controller.get());
        EXPECT_TRUE(manager->loadTemplatesFromDotModel("ship.model"));
    }
    ~Host() { ResourceLocator::setDirectories(previousDirectories); }

    // A missing ship fails the test but is still returned as null, because the ASSERT macros
    // cannot be used in a function that returns a value. The one link counted here is the
    // template's own, and later expectations of 0 or 2 links start from it.
    SharedPtr<Model> makeShip(const std::string& name) {
        SharedPtr<Model> ship = manager->createModelFromTemplate(name, "ship");
        EXPECT_TRUE(ship);
        if (ship) {
            EXPECT_EQ(ship->getLinks().numModelLinks(), 1u);
        }
        return ship;
    }
    // One frame: a physics step (when the world is there), then a graphics update.
    void frame() {
        // Stepping first lets the graphics update pass on the pose of this very step. Tests reset
        // the physics world and go on calling this, hence the check of the pointer.
        if (physicsWorld) physicsWorld->step(1.0f / 60.0f);
        if (controller) controller->triggerGraphicsUpdateSignal(0, 1.0f / 60.0f);
    }

    std::vector<std::string> previousDirectories;
    // Members are destroyed from the last one up: the manager goes first, then the controller,
    // then the two worlds. A test that wants another order resets the pointer itself.
    std::unique_ptr<graphics::scenegraph::World> graphicsWorld = std::make_unique<graphics::scenegraph::World>();
    std::unique_ptr<physics::ode::World> physicsWorld = std::make_unique<physics::ode::World>();
    std::unique_ptr<model::CentralControllerBase> controller = std::make_unique<model::CentralControllerBase>();
    std::unique_ptr<model::ModelManager> manager = std::make_unique<model::ModelManager>();
};

// The tag must name a component the ship still has, since the pointer is dereferenced before the
// cast. A component of another type ends in std::bad_cast, which fails the test.
Graphical& visualOf(const Model& ship) { return dynamic_cast<Graphical&>(*ship.getComponentByTag("visual")); }
Physical& physicsOf(const Model& ship) { return dynamic_cast<Physical&>(*ship.getComponentByTag("physics")); }

// An affector that counts its destructions.
struct CountedAffector : physics::IBodyAffector {
    // Only a reference to the counter is kept, so the counter must be declared before the
    // component that will delete the affector.
    explicit CountedAffector(int& destroyed) : destroyed_(destroyed) {}
    ~CountedAffector() override { ++destroyed_; }
    void applyTo(const physics::BodyGroup&, float) override {}
    int& destroyed_;
};

TEST(HostCallOrders, RemovingThePhysicsComponentEndsTheLinkThatReadItsActor) {
    test::LogCapture log;
    Host host;
    SharedPtr<Model> ship = host.makeShip("ship");
    graphics::ISceneNode* hull = visualOf(*ship).getSceneNode("hull");
    host.frame();
    // The frame above has run the link once, so this is a position taken from the body. It must
    // not change in the two frames after the removal, when there is no actor left to read.
    const Vector3 before = hull->getPosition();
    const std::size_t actors = host.physicsWorld->getActors().size();  // the ground stays the world's

    ship->removeComponent(ship->getComponentByTag("physics"));
    host.frame();
    host.frame();

    EXPECT_EQ(ship->getLinks().numModelLinks(), 0u);
    EXPECT_EQ(hull->getPosition(), before);
    EXPECT_EQ(host.physicsWorld->getActors().size(), actors - 1);
    EXPECT_TRUE(log.contains(4, "model",
                             "Model::removeComponent(): model 'ship' ended 1 link that read or wrote objects of "
                             "component 'physics'"));
}

TEST(HostCallOrders, RemovingTheGraphicsComponentEndsTheLinkThatWroteItsNode) {
    test::LogCapture log;
    Host host;
    SharedPtr<Model> ship = host.makeShip("ship");
    // Here the link loses its target and keeps its source: the hull's body is still in the physics
    // world and the next frame steps it, but no update may write to the node that went with the
    // component.
    ship->removeComponent(ship->getComponentByTag("visual"));
    host.frame();
    EXPECT_EQ(ship->getLinks().numModelLinks(), 0u);
    EXPECT_EQ(log.atLevel(4).size(), 1u);
}

// The first row repeats both name and pointer, the second gives the same pointer a second name.
// Neither may count as a clash that deletes the newcomer, because the newcomer is the object
// already held.
const struct {
    const char* name;
    const char* secondName;
} AffectorTwiceData[]{
    {"under the same name", "thruster"},
    {"under another name", "booster"},
};

TEST(HostCallOrders, AnAffectorAddedTwiceIsDeletedOnceWithItsComponent) {
    for (const auto& data : AffectorTwiceData) {
        SCOPED_TRACE(data.name);
        test::LogCapture log;
        int destroyed = 0;
        {
            // The inner scope ends the component before the last check. The count goes from 0
            // after both calls to 1 at the closing brace; one deletion per name would make it 2.
            Physical physical;
            auto* affector = new CountedAffector(destroyed);
            physical.addAffector(affector, "thruster");
            physical.addAffector(affector, data.secondName);
            EXPECT_EQ(destroyed, 0);
            EXPECT_EQ(physical.getAffector("thruster"), affector);
            EXPECT_EQ(physical.getAffector(data.secondName), affector);
        }
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(HostCallOrders, AnotherAffectorUnderATakenNameIsDeletedAtOnce) {
    test::LogCapture log;
    int destroyed = 0;
    Physical physical;
    auto* first = new CountedAffector(destroyed);
    physical.addAffector(first, "thruster");
    // The pointer is not kept, as the object is already gone when the call returns. The count of 1
    // is this second affector: the component still lives, and the first one still answers to the
    // name.
    physical.addAffector(new CountedAffector(destroyed), "thruster");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(physical.getAffector("thruster"), first);
}

// The world is declared outside the inner scope, so it can be asked afterwards what the
// component's destructor left in it.
TEST(HostCallOrders, AnActorOrJointUnderTwoNamesIsDestroyedOnce) {
    test::LogCapture log;
    physics::ode::World world;
    physics::IActor* first = world.createActor(physics::ActorType::Dynamic);
    physics::IActor* second = world.createActor(physics::ActorType::Dynamic);
    physics::IJoint::BallDesc ball;
    ball.actor0 = first;
    ball.actor1 = second;
    physics::IJoint* joint = world.createJoint(ball);
    {
        Physical physical;
        physical.addActor(first, "hull");
        physical.addActor(first, "keel");
        physical.addActor(second, "mast");
        physical.addJoint(joint, "hinge");
        physical.addJoint(joint, "pivot");
        // Actors are listed by name and movables by object: hull, keel and mast make 3 entries,
        // but hull and keel are the same actor, so only 2 movables remain.
        EXPECT_EQ(physical.getActors().size(), 3u);
        EXPECT_EQ(physical.getMovables().size(), 2u);
    }
    EXPECT_TRUE(world.getActors().empty());
    EXPECT_TRUE(world.getJoints().empty());
}

TEST(HostCallOrders, ObjectsTheWorldDestroyedAlreadyAreNotTouchedByTheirComponent) {
    test::LogCapture log;
    physics::ode::World world;
    physics::IActor* actor = world.createActor(physics::ActorType::Dynamic);
    physics::IJoint::BallDesc ball;
    ball.actor0 = actor;
    ball.group = "rigging";
    {
        Physical physical;
        physical.addActor(actor, "hull");
        physical.addJoint(world.createJoint(ball), "stay");
        // The joint goes with its group and the actor by a direct call, both while the component
        // still has names for them. Its destructor runs at the next brace and must find neither,
        // or it would destroy them a second time.
        world.destroyJointGroup("rigging");
        world.destroyActor(actor);
    }
    EXPECT_TRUE(world.getActors().empty());
}

TEST(HostCallOrders, ALinkGivenByPlainPointerStaysTheHosts) {
    // Both orders of destruction are played through: the link before the model that lists it, and
    // the model before the link.
    for (const bool hostLetsGoFirst : {true, false}) {
        SCOPED_TRACE(hostLetsGoFirst ? "host lets go first" : "model goes first");
        test::LogCapture log;
        Host host;
        SharedPtr<Model> ship = host.makeShip("ship");
        graphics::ISceneNode* mast = visualOf(*ship).getSceneNode("mast");
        physics::IActor* hull = physicsOf(*ship).getActor("hull");

        SharedPtr<ModelLink> link = templates::create<ModelLink>("ovra.movable");
        auto* movable = dynamic_cast<model::ModelMovableLink*>(link.get());
        ASSERT_NE(movable, nullptr);
        movable->setSource(hull);
        movable->subscribeToPositionChanged(mast);
        ship->addLink(link.get());
        // Adding the same link again changes nothing: the count of 2 is the template's link plus
        // this one.
        ship->addLink(link.get());
        EXPECT_EQ(ship->getLinks().numModelLinks(), 2u);
        // A link given by plain pointer is refused a subscription through the model, which returns
        // false.
        EXPECT_FALSE(ship->subscribeLinkToGraphicsUpdate(movable, *host.controller));

        if (hostLetsGoFirst) {
            link.reset();  // the model forgets it: it never owned it
            EXPECT_EQ(ship->getLinks().numModelLinks(), 1u);
            // Only the template's link is left to end here. The removal walks the model's links,
            // so the destroyed one must already be off the list.
            ship->removeComponent(ship->getComponentByTag("physics"));
            host.frame();
            ship.reset();
        } else {
            // The manager holds a handle too, so the model ends only once clear() has dropped that
            // one as well. A use count of 1 then shows that the model took no share in the link.
            ship.reset();
            host.manager->clear();
            EXPECT_EQ(link.use_count(), 1);
            // The model ended it when it destroyed the actor it read: an update touches nothing.
            EXPECT_EQ(movable->getSource(), nullptr);
            movable->update(0, 0.0f);
        }
    }
}

TEST(HostCallOrders, RemovingAComponentReleasesTheObjectsOfAHostsLink) {
    test::LogCapture log;
    Host host;
    SharedPtr<Model> ship = host.makeShip("ship");
    // Being declared after the ship, the link is destroyed before it at the end of the test, so
    // the model has to forget a link on the stack as well.
    model::ModelMovableDirectLink link;
    link.setSource(physicsOf(*ship).getActor("hull"));
    link.subscribeToPositionChanged(visualOf(*ship).getSceneNode("mast"));
    ship->addLink(&link);

    ship->removeComponent(ship->getComponentByTag("physics"));
    EXPECT_EQ(link.getSource(), nullptr);
    // The targets are emptied along with the source, although the mast node belongs to the
    // graphics component, which stays.
    EXPECT_TRUE(link.getTargets().empty());
    link.update(0, 0.0f);  // touches nothing
}

TEST(HostCallOrders, APhysicsWorldDestroyedBeforeTheModelsIsNoticed) {
    test::LogCapture log;
    Host host;
    SharedPtr<Model> ship = host.makeShip("ship");
    host.physicsWorld.reset();

    EXPECT_TRUE(physicsOf(*ship).getActors().empty());
    EXPECT_EQ(physicsOf(*ship).getActor("hull"), nullptr);
    EXPECT_EQ(ship->getLinks().numModelLinks(), 0u);
    // Comparing the whole list, and not just searching it, also proves that the loss is reported
    // once and that the component adds no message of its own.
    EXPECT_EQ(log.atLevel(3),
              (std::vector<test::LogLine>{
                  {3, "model",
                   "Model: the world of component 'physics' of model 'ship' is going away before the model; the "
                   "component forgets its objects and 1 link that used them ended"}}));
    // The model is destroyed only now, after its world, so its component must not call back into
    // the world to destroy the hull.
    ship.reset();
    host.manager.reset();
}

// The model hears of a loss in its turn: after the slots connected before the component joined it,
// before those connected later.
TEST(HostCallOrders, ALossIsHeardByModelAndSlotsInTheOrderTheyCame) {
    test::LogCapture log;
    // Makes a slot that logs at level 3, the level of the model's own message, so that one
    // captured log shows the order in which slots and model were called.
    const auto say = [](const char* text) {
        return [text](model::ModelComponent&) { logging::logger::instance().log(3, "test", text); };
    };
    for (const bool slotFirst : {true, false}) {
        SCOPED_TRACE(slotFirst ? "a slot before the model" : "no slot before the model");
        // One capture serves both passes, so the lines of the first must go before the second is
        // judged.
        log.clear();
        auto world = std::make_unique<graphics::scenegraph::World>();
        auto* visual = new Graphical();
        visual->setWorld(world.get());
        if (slotFirst) visual->subscribeToObjectsLostSignal(say("before"));
        Model ship;
        ship.setName("ship");
        ship.addComponent(visual, "visual");
        visual->subscribeToObjectsLostSignal(say("after"));
        world.reset();
        std::vector<std::string> heard;
        // Twelve characters are enough to know the model's message, "Model: the w"; the shorter
        // texts of the slots come through whole.
        for (const test::LogLine& line : log.atLevel(3)) heard.push_back(std::get<2>(line).substr(0, 12));
        std::vector<std::string> expected{"Model: the w", "after"};
        if (slotFirst) expected.insert(expected.begin(), "before");
        EXPECT_EQ(heard, expected);
    }
}

TEST(HostCallOrders, APhysicsWorldDestroyedAndThenATickTouchesNoActor) {
    test::LogCapture log;
    Host host;
    SharedPtr<Model> ship = host.makeShip("ship");
    graphics::ISceneNode* hull = visualOf(*ship).getSceneNode("hull");
    host.frame();
    const Vector3 before = hull->getPosition();
    host.physicsWorld.reset();
    host.frame();
    // frame() skips the step when the world is gone, so the controller's physics signal is sent by
    // hand to reach whatever might still listen to it.
    host.controller->triggerPhysicsUpdateSignal(1.0f / 60.0f);
    EXPECT_EQ(hull->getPosition(), before);
}

TEST(HostCallOrders, AGraphicsWorldDestroyedAndThenATickTouchesNoNode) {
    test::LogCapture log;
    Host host;
    SharedPtr<Model> ship = host.makeShip("ship");
    SharedPtr<Model> other = host.makeShip("other");
    const std::size_t actors = host.physicsWorld->getActors().size();
    host.graphicsWorld.reset();
    // Several frames show that the loss is reported when it happens and not again at each update:
    // two ships give two messages, however many frames follow.
    for (int i = 0; i < 3; ++i) host.frame();

    EXPECT_EQ(visualOf(*ship).getSceneNode("hull"), nullptr);
    EXPECT_EQ(ship->getLinks().numModelLinks(), 0u);
    EXPECT_EQ(other->getLinks().numModelLinks(), 0u);
    EXPECT_EQ(log.atLevel(3).size(), 2u);  // once per model
    // The physics side goes on as before.
    EXPECT_EQ(host.physicsWorld->getActors().size(), actors);
    ship.reset();
    other.reset();
    host.manager->clear();
    EXPECT_EQ(host.physicsWorld->getActors().size(), actors - 2);  // each ship's hull
}

TEST(HostCallOrders, AComponentInNoModelSaysItselfThatItsWorldWentFirst) {
    test::LogCapture log;
    auto graphicsWorld = std::make_unique<graphics::scenegraph::World>();
    auto physicsWorld = std::make_unique<physics::ode::World>();
    Graphical graphical;
    graphical.setWorld(graphicsWorld.get());
    graphical.addSceneNode(graphicsWorld->createSceneNode("hull"), "hull", true);
    Physical physical;
    physical.addActor(physicsWorld->createActor(physics::ActorType::Dynamic), "hull");

    // The order of these two resets is the order of the two messages expected below. With no model
    // to speak for them, the components name themselves at the start of the text.
    graphicsWorld.reset();
    physicsWorld.reset();
    EXPECT_EQ(graphical.getSceneNode("hull"), nullptr);
    EXPECT_EQ(graphical.getWorld(), nullptr);
    EXPECT_TRUE(physical.getActors().empty());
    EXPECT_EQ(log.atLevel(3),
              (std::vector<test::LogLine>{
                  {3, "model",
                   "Graphical: the graphics world is going away before the component; its objects are forgotten"},
                  {3, "model",
                   "Physical: the physics world is going away before the component; its objects are forgotten"}}));
}

TEST(HostCallOrders, AHostsWorldThatDoesNotAnnounceItsEndConnectsNothing) {
    test::RecordingGraphicsWorld graphicsWorld;
    test::RecordingPhysicsWorld physicsWorld;
    int calls = 0;
    // The unconnected result is how a caller learns that this world will not tell it of its end.
    EXPECT_FALSE(graphicsWorld.subscribeToDestroyedSignal([&calls]() { ++calls; }).connected());
    EXPECT_FALSE(physicsWorld.subscribeToDestroyedSignal([&calls]() { ++calls; }).connected());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ovra
