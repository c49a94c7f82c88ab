/*
 * Checks a component that keeps scene nodes, entities and lights in three tables keyed by name.
 * Most tests make their objects in a RecordingGraphicsWorld, add them under a name, and then read
 * them back through the getters or compare the calls the world recorded. The table takes the first
 * object of a name and refuses later ones. The objects stay the world's: the component points at
 * them, moves its parentless nodes on translate, and leaves them alone when it is destroyed.
 */
#include <ovra/model/graphics/Graphical.h>

#include "support/LogCapture.h"
#include "support/RecordingGraphicsWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace ovra {
namespace model {
namespace {

using test::LogCapture;
using test::RecordingGraphicsWorld;

TEST(Graphical, GettersReturnNullForMissingNames) {
    Graphical graphical;
    EXPECT_EQ(nullptr, graphical.getSceneNode("a"));
    EXPECT_EQ(nullptr, graphical.getEntity("a"));
    EXPECT_EQ(nullptr, graphical.getLight("a"));
    RecordingGraphicsWorld world;
    graphical.addSceneNode(world.createSceneNode("n"), "Node", true);
    EXPECT_EQ(nullptr, graphical.getSceneNode("node"));  // case matters
    EXPECT_EQ(nullptr, graphical.getSceneNode("Node "));
}

TEST(Graphical, FirstObjectKeepsItsNameAndEveryAddIsLogged) {
    LogCapture log;
    RecordingGraphicsWorld world;
    Graphical graphical;
    graphics::ISceneNode* first = world.createSceneNode("1");
    graphics::ISceneNode* second = world.createSceneNode("2");
    graphical.addSceneNode(first, "a", true);
    graphical.addSceneNode(second, "b", false);
    // The name is taken, so this add changes neither the stored pointer nor the flag, yet it still
    // writes its log line. That gives two entries but three lines below.
    graphical.addSceneNode(second, "a", false);
    EXPECT_EQ(2u, graphical.sceneNodes.size());
    EXPECT_EQ(first, graphical.getSceneNode("a"));
    EXPECT_TRUE(graphical.sceneNodes.at("a").second);  // the refused call's flag is not recorded either
    const std::vector<std::string> expected{"Graphical::addSceneNode(a)", "Graphical::addSceneNode(b)",
                                            "Graphical::addSceneNode(a)"};
    EXPECT_EQ(expected, log.texts("model"));
    // The first field of a captured line is its level, and all three adds log at 6.
    for (const auto& line : log.lines()) EXPECT_EQ(6, std::get<0>(line));
}

TEST(Graphical, TablesAreIndependentAndOrderedByName) {
    LogCapture log;
    RecordingGraphicsWorld world;
    Graphical graphical;
    graphics::ISceneNode* node = world.createSceneNode("n");
    graphics::IEntity* entity = world.createEntity("m.mesh");
    graphics::ILight* light = world.createLight();
    // One name is used in all three tables to show that an entity or light called "x" neither
    // collides with nor hides the node "x".
    graphical.addSceneNode(node, "x", true);
    graphical.addEntity(entity, "x", false);
    graphical.addLight(light, "x", true);
    graphical.addSceneNode(world.createSceneNode("other"), "", true);
    EXPECT_EQ(node, graphical.getSceneNode("x"));
    EXPECT_EQ(entity, graphical.getEntity("x"));
    EXPECT_EQ(light, graphical.getLight("x"));
    EXPECT_EQ("", graphical.sceneNodes.begin()->first);  // the empty name sorts first
    EXPECT_TRUE(log.contains(6, "model", "Graphical::addEntity(x)"));
    EXPECT_TRUE(log.contains(6, "model", "Graphical::addLight(x)"));
}

TEST(Graphical, NullObjectIsRecordedButReadsAsMissing) {
    Graphical graphical;
    graphical.addSceneNode(nullptr, "ghost", true);
    EXPECT_EQ(1u, graphical.sceneNodes.size());
    // A null result therefore does not prove the name is free: the entry exists and counts towards
    // the size.
    EXPECT_EQ(nullptr, graphical.getSceneNode("ghost"));
    graphical.translate(Vector3(1, 0, 0));  // nothing to move, nothing to crash on
}

TEST(Graphical, TranslateMovesNodesThatHaveNoParentNow) {
    RecordingGraphicsWorld world;
    auto* parent = static_cast<RecordingGraphicsWorld::Node*>(world.createSceneNode("P"));
    auto* child = static_cast<RecordingGraphicsWorld::Node*>(world.createSceneNode("C"));
    auto* adopted = static_cast<RecordingGraphicsWorld::Node*>(world.createSceneNode("A"));
    auto* orphan = static_cast<RecordingGraphicsWorld::Node*>(world.createSceneNode("O"));
    // Parents are set before the nodes are added, so the flags passed below can contradict them on
    // purpose.
    child->setParentForTest(parent);
    adopted->setParentForTest(parent);
    Graphical graphical;
    graphical.addSceneNode(parent, "p", true);
    graphical.addSceneNode(child, "c", false);
    graphical.addSceneNode(adopted, "a", true);   // top-level when recorded, has a parent now
    graphical.addSceneNode(orphan, "o", false);   // recorded under a parent, has none now
    graphical.addEntity(world.createEntity("loose.mesh"), "e", true);
    graphical.addLight(world.createLight(), "l", true);
    world.clearCalls();

    // The table runs a, c, o, p. Nodes a and c hang under P and are skipped, as they follow their
    // parent and would otherwise move twice; O and P remain, in that order.
    graphical.translate(Vector3(1, 2, 3));
    // In name order, parent space (1), each parentless node once; entities and lights are not moved.
    const std::vector<std::string> expected{"O.translate(1, 2, 3, 1)", "P.translate(1, 2, 3, 1)"};
    EXPECT_EQ(expected, world.calls());
}

TEST(Graphical, DestructionLeavesTheObjectsAlone) {
    RecordingGraphicsWorld world;
    auto graphical = std::make_unique<Graphical>();
    graphical->addSceneNode(world.createSceneNode("n"), "n", true);
    graphical->addEntity(world.createEntity("m.mesh"), "e", true);
    // Drops the creation calls, so whatever is recorded from here on comes from the destructor.
    world.clearCalls();
    graphical.reset();
    EXPECT_TRUE(world.calls().empty());
    EXPECT_NE(nullptr, world.node("n"));
}

}  // namespace
}  // namespace model
}  // namespace ovra
