/*
 * Exercises the node hierarchy: how local position, orientation and scale combine into derived
 * world values, and how those values stay right when an ancestor moves, a node changes parent or a
 * node is destroyed. Derived values are cached, so many tests read a value first, change something
 * above it and read again; the early read is part of the test. Other tests cover the lists of
 * children and attached objects, which must keep their order, and refused calls, which are seen
 * through a captured log. Nodes belong to the World that made them, and a node accepts only
 * objects of its own World.
 */
#include <ovra/backends/scenegraph.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ovra {
namespace graphics {
namespace scenegraph {
namespace {

const float kHalfSqrt2 = std::sqrt(0.5f);
// 90 degrees about +Y: +X goes to -Z, -Z goes to -X.
const Quaternion kQuarterTurnY(kHalfSqrt2, 0.0f, kHalfSqrt2, 0.0f);

void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// q and -q are the same rotation.
void expectSameRotation(const Quaternion& expected, const Quaternion& actual) {
    // The dot product of two unit quaternions is the cosine of half the angle between them. At
    // 1e-5 that accepts a difference of about half a degree, so this check is coarser than
    // expectNear, and it means nothing for quaternions that are not normalised.
    EXPECT_NEAR(std::fabs(expected.dot(actual)), 1.0f, 1e-5f)
        << "expected (" << expected.w << ", " << expected.x << ", " << expected.y << ", " << expected.z << ") got ("
        << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// The derived position is the parent's position plus the parent's rotation applied to the scaled
// local offset. Here the offset (1, 0, 0) turns to (0, 0, -1), which gives (10, 0, -1); with scale
// 2 the offset is (2, 0, 0) first, which gives (10, 0, -2).
TEST(SceneNode, ChildOfRotatedMovedParentComposesTransform) {
    World world;
    ISceneNode* parent = world.createSceneNode("parent");
    ISceneNode* child = world.createSceneNode("child");
    parent->addChildNode(child);
    parent->setPosition(Vector3(10, 0, 0));
    parent->setOrientation(kQuarterTurnY);
    child->setPosition(Vector3(1, 0, 0));

    expectNear(Vector3(10, 0, -1), child->getDerivedPosition());
    expectSameRotation(kQuarterTurnY, child->getDerivedOrientation());

    // The parent's scale stretches the child's offset but does not move the parent itself.
    parent->setScale(Vector3(2, 2, 2));
    expectNear(Vector3(10, 0, -2), child->getDerivedPosition());
    expectNear(Vector3(10, 0, 0), parent->getDerivedPosition());
    // The child has no scale of its own set, so the product with the parent's is the parent's
    // scale.
    expectNear(Vector3(2, 2, 2), child->getDerivedScale());
}

TEST(SceneNode, GrandchildComposesTwoRotations) {
    World world;
    ISceneNode* a = world.createSceneNode("a");
    ISceneNode* b = world.createSceneNode("b");
    ISceneNode* c = world.createSceneNode("c");
    a->addChildNode(b);
    b->addChildNode(c);
    a->setOrientation(kQuarterTurnY);
    b->setPosition(Vector3(0, 0, -2));  // in a's frame: world (-2, 0, 0)
    b->setOrientation(kQuarterTurnY);
    c->setPosition(Vector3(1, 0, 0));  // two quarter turns: +X becomes -X

    expectNear(Vector3(-2, 0, 0), b->getDerivedPosition());
    expectNear(Vector3(-3, 0, 0), c->getDerivedPosition());
    // Two quarter turns about Y make a half turn, whose half angle is 90 degrees: w is 0 and y is
    // 1.
    expectSameRotation(Quaternion(0, 0, 1, 0), c->getDerivedOrientation());
}

TEST(SceneNode, DerivedTransformFollowsLaterChangesOfAncestors) {
    World world;
    ISceneNode* a = world.createSceneNode("a");
    ISceneNode* b = world.createSceneNode("b");
    ISceneNode* c = world.createSceneNode("c");
    a->addChildNode(b);
    b->addChildNode(c);
    c->setPosition(Vector3(0, 1, 0));
    expectNear(Vector3(0, 1, 0), c->getDerivedPosition());  // cached now
    a->setPosition(Vector3(5, 0, 0));
    // Only `a` was changed, yet the value cached in `c` two levels down has to be dropped.
    expectNear(Vector3(5, 1, 0), c->getDerivedPosition());
    // The same from the middle of the chain: the change starts at `b`, with `a` left as it is.
    b->translate(Vector3(0, 0, 3), TransformSpace::Parent);
    expectNear(Vector3(5, 1, 3), c->getDerivedPosition());
}

TEST(SceneNode, GetPositionBySpace) {
    World world;
    ISceneNode* parent = world.createSceneNode("parent");
    ISceneNode* child = world.createSceneNode("child");
    parent->addChildNode(child);
    parent->setPosition(Vector3(1, 2, 3));
    child->setPosition(Vector3(1, 0, 0));
    // In its own space a node sits at its own origin, so the answer is zero wherever it has been
    // placed.
    expectNear(Vector3(), child->getPosition(TransformSpace::Local));
    expectNear(Vector3(1, 0, 0), child->getPosition(TransformSpace::Parent));
    expectNear(Vector3(2, 2, 3), child->getPosition(TransformSpace::World));
    // Without a space, getPosition() gives the position relative to the parent, also when called
    // through a const reference to the Movable base.
    const Movable& movable = *child;
    expectNear(Vector3(1, 0, 0), movable.getPosition());
}

// Parent and child are both turned a quarter about Y, so the three spaces give three different
// results. For world space the parent's turn has to be undone first: world +X is +Z in the
// parent's frame, hence local (0, 0, 1). For local space the child's turn makes +X into -Z, and
// the parent's turn then makes that -X in the world.
TEST(SceneNode, TranslateBySpaceUnderRotatedParent) {
    const struct {
        const char* name;
        TransformSpace space;
        Vector3 local;  // local position after translate((1, 0, 0))
        Vector3 world;
    } cases[] = {
        {"parent space moves along the parent's axes", TransformSpace::Parent, {1, 0, 0}, {0, 0, -1}},
        {"world space moves along the world's axes", TransformSpace::World, {0, 0, 1}, {1, 0, 0}},
        {"local space moves along the node's own axes", TransformSpace::Local, {0, 0, -1}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        ISceneNode* parent = world.createSceneNode("parent");
        ISceneNode* child = world.createSceneNode("child");
        parent->addChildNode(child);
        parent->setOrientation(kQuarterTurnY);
        // Both orientations have to be in place before translate(), which reads them to convert
        // the vector into parent space.
        child->setOrientation(kQuarterTurnY);
        child->translate(Vector3(1, 0, 0), c.space);
        expectNear(c.local, child->getPosition());
        expectNear(c.world, child->getDerivedPosition());
    }
}

TEST(SceneNode, OrientationIsStoredNormalised) {
    World world;
    ISceneNode* node = world.createSceneNode("n");
    // Length 2 is divided out, leaving (1, 0, 0, 0). A zero quaternion cannot be scaled to length
    // 1, and the node reads back the identity for it.
    node->setOrientation(Quaternion(2, 0, 0, 0));
    EXPECT_EQ(Quaternion::kIdentity, node->getOrientation());
    node->setOrientation(Quaternion(0, 0, 0, 0));
    EXPECT_EQ(Quaternion::kIdentity, node->getOrientation());
}

TEST(SceneNode, AddChildNodeMovesTheChildBetweenParents) {
    World world;
    ISceneNode* first = world.createSceneNode("first");
    ISceneNode* second = world.createSceneNode("second");
    ISceneNode* child = world.createSceneNode("child");
    first->addChildNode(child);
    second->setPosition(Vector3(0, 7, 0));
    second->addChildNode(child);
    // Both ends of the link are checked: the child's parent pointer, and the child lists of the
    // old and the new parent. An index past the end gives null.
    EXPECT_EQ(second, child->getParent());
    EXPECT_EQ(0u, first->numChildren());
    ASSERT_EQ(1u, second->numChildren());
    EXPECT_EQ(child, second->getChild(0));
    EXPECT_EQ(nullptr, second->getChild(1));
    expectNear(Vector3(0, 7, 0), child->getDerivedPosition());
}

// A refused call logs at level 3 under "graphics.scenegraph" and changes nothing. If `a` could go
// under its descendant `b`, the two would be each other's ancestor, and a walk up the parents
// would have no end.
TEST(SceneNode, AddChildNodeRefusesCycles) {
    World world;
    ISceneNode* a = world.createSceneNode("a");
    ISceneNode* b = world.createSceneNode("b");
    a->addChildNode(b);
    const struct {
        const char* name;
        ISceneNode* parent;
        ISceneNode* child;
        const char* message;
    } cases[] = {
        {"itself", a, a, "SceneNode::addChildNode(): node 'a' cannot become a child of itself"},
        {"an ancestor", b, a, "SceneNode::addChildNode(): node 'a' cannot become a child of its descendant 'b'"},
        {"null", a, nullptr, "SceneNode::addChildNode(): node 'a' refuses a child that is null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a message from an earlier case cannot satisfy this
        // one.
        test::LogCapture log;
        c.parent->addChildNode(c.child);
        EXPECT_TRUE(log.contains(3, "graphics.scenegraph", c.message));
        // After every case the tree is still `b` under `a`, with `a` at the top.
        EXPECT_EQ(nullptr, a->getParent());
        EXPECT_EQ(a, b->getParent());
    }
}

// Ownership rule: a node links only to objects made by its own World. Each World ends by itself,
// so a link across two of them could outlive the object it points to.
TEST(SceneNode, RefusesObjectsOfAnotherWorld) {
    World world;
    World other;
    ISceneNode* node = world.createSceneNode("n");
    test::LogCapture log;
    node->addChildNode(other.createSceneNode("foreign"));
    node->attachEntity(other.createEntity("m.mesh"));
    node->attachCamera(other.createCamera());
    node->attachLight(other.createLight());
    EXPECT_EQ(0u, node->numChildren());
    EXPECT_EQ(0u, node->numAttachedEntities());
    EXPECT_EQ(0u, node->numAttachedCameras());
    EXPECT_EQ(0u, node->numAttachedLights());
    // One logged line for each of the four refused calls.
    EXPECT_EQ(4u, log.atLevel(3).size());
}

TEST(SceneNode, AttachedObjectsFollowTheirNode) {
    World world;
    ISceneNode* node = world.createSceneNode("n");
    IEntity* entity = world.createEntity("crate.mesh");
    ICamera* camera = world.createCamera();
    ILight* light = world.createLight();
    node->attachEntity(entity);
    node->attachCamera(camera);
    node->attachLight(light);
    light->setDirection(Vector3(0, 0, -1));
    // In the node's frame. The quarter turn takes +Z to +X, so the camera ends at (3, 0, 0) + (1,
    // 0, 0) = (4, 0, 0). The light has no offset and sits on the node itself.
    camera->setPosition(Vector3(0, 0, 1));

    node->setPosition(Vector3(3, 0, 0));
    node->setOrientation(kQuarterTurnY);
    EXPECT_EQ(node, entity->getParentSceneNode());
    expectNear(Vector3(3, 0, 0), light->getDerivedPosition());
    expectNear(Vector3(-1, 0, 0), light->getDerivedDirection());
    expectNear(Vector3(4, 0, 0), camera->getDerivedPosition());
    expectNear(Vector3(-1, 0, 0), camera->getDerivedDirection());

    // Attaching elsewhere detaches first.
    ISceneNode* other = world.createSceneNode("other");
    other->attachLight(light);
    EXPECT_EQ(0u, node->numAttachedLights());
    EXPECT_EQ(other, light->getParentSceneNode());
    // `other` was never moved, so the light's derived position must drop the (3, 0, 0) of the node
    // it left.
    expectNear(Vector3(0, 0, 0), light->getDerivedPosition());
}

// A method that called itself once per level would need 200,000 stack frames here. That covers the
// first read of the deepest node, the change at the top that makes the whole chain stale, the
// second read, and the end of the World when the test returns.
TEST(SceneNode, DeepHierarchyNeedsNoDeepCallStack) {
    World world;
    const int depth = 200000;
    ISceneNode* parent = world.createSceneNode("n0");
    ISceneNode* first = parent;
    for (int i = 1; i < depth; ++i) {
        ISceneNode* node = world.createSceneNode("n" + std::to_string(i));
        node->setPosition(Vector3(0, 1, 0));
        parent->addChildNode(node);
        parent = node;
    }
    // Each of the 199,999 nodes below the top adds 1 to y. A float holds whole numbers exactly up
    // to 2^24, so the long sum picks up no rounding error and the tight tolerance still holds.
    expectNear(Vector3(0, depth - 1, 0), parent->getDerivedPosition());
    first->setPosition(Vector3(1, 0, 0));
    expectNear(Vector3(1, depth - 1, 0), parent->getDerivedPosition());
}

// The children as getChild() gives them when asked in `order`, by index.
std::vector<ISceneNode*> childrenAsked(const ISceneNode& parent, const std::vector<std::size_t>& order) {
    // A slot that is never asked for stays null, so `order` has to name every index in range for
    // the result to match a full list.
    std::vector<ISceneNode*> found(parent.numChildren(), nullptr);
    for (const std::size_t index : order) {
        // Indices past the end are skipped, which lets the same seven-index orders serve a list
        // that shrinks with each step.
        if (index < found.size()) found[index] = parent.getChild(index);
    }
    return found;
}

TEST(SceneNode, ChildrenKeepTheirOrderThroughMovesAndDestruction) {
    // Each step changes the child list of `parent`, then every child is asked for by index in
    // several orders (ascending, descending, jumping about) and must be the one expected.
    const struct {
        const char* name;
        std::vector<std::size_t> gone;  // children (by original number) taken out, in this order
        bool destroy;                   // destroyed through the world, else moved to another node
    } cases[] = {
        {"the first, by moving", {0}, false},
        {"the last, by moving", {6}, false},
        {"one in the middle, by destroying", {3}, true},
        {"every other, by destroying", {1, 3, 5}, true},
        {"all, from the back", {6, 5, 4, 3, 2, 1, 0}, true},
        {"one just asked for", {3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        ISceneNode* parent = world.createSceneNode("parent");
        ISceneNode* elsewhere = world.createSceneNode("elsewhere");
        std::vector<ISceneNode*> made;
        for (int i = 0; i < 7; ++i) {
            made.push_back(world.createSceneNode("c" + std::to_string(i)));
            parent->addChildNode(made.back());
        }
        // A plain vector serves as the model: every change to the node's children is repeated on
        // it, and the two are then compared.
        std::vector<ISceneNode*> expected = made;
        ASSERT_EQ(expected, childrenAsked(*parent, {0, 1, 2, 3, 4, 5, 6}));
        // The numbers name children as they were made, not where they stand now. With {1, 3, 5},
        // once c1 is gone c3 stands at index 2 and getChild(3) gives c4, so the child to take out
        // comes from `made`.
        for (const std::size_t number : c.gone) {
            parent->getChild(3);  // a remembered child ahead of, at or behind the one that goes
            if (c.destroy) {
                world.destroySceneNode(made[number]);
            } else {
                elsewhere->addChildNode(made[number]);
            }
            expected.erase(std::find(expected.begin(), expected.end(), made[number]));
            ASSERT_EQ(expected.size(), parent->numChildren());
            // Index 3 comes first because it was the one asked for just before the removal. A
            // position remembered from that call would now be off by one if an earlier child went,
            // or would point at the child that went.
            EXPECT_EQ(expected, childrenAsked(*parent, {3, 0, 5, 1, 6, 2, 4}));
            EXPECT_EQ(expected, childrenAsked(*parent, {0, 1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(expected, childrenAsked(*parent, {6, 5, 4, 3, 2, 1, 0}));
            EXPECT_EQ(nullptr, parent->getChild(expected.size()));
        }
        // A child added afterwards comes last.
        ISceneNode* late = world.createSceneNode("late");
        parent->addChildNode(late);
        expected.push_back(late);
        // Seven indices are enough only because every case takes out at least one of the seven
        // children, leaving at most six plus the late one. A case that takes out none would need
        // index 7 as well.
        EXPECT_EQ(expected, childrenAsked(*parent, {6, 5, 4, 3, 2, 1, 0}));
        // Destroyed children never pass through `elsewhere`; moved ones all end up there.
        EXPECT_EQ(c.destroy ? 0u : c.gone.size(), elsewhere->numChildren());
    }
}

TEST(SceneNode, AChangeReachesEveryDescendantOfABranchingTree) {
    // root -> a -> (a1, a2 -> a21), b -> b1: every derived position is asked for once (all fresh),
    // then a subtree is made stale on its own before the root moves, so that the walk meets
    // stale and fresh subtrees side by side.
    World world;
    ISceneNode* root = world.createSceneNode("root");
    // Parents come before their children, because the loop below looks each parent up by name and
    // uses the result at once.
    const struct {
        const char* name;
        const char* parent;
    } tree[] = {{"a", "root"}, {"a1", "a"}, {"a2", "a"}, {"a21", "a2"}, {"b", "root"}, {"b1", "b"}};
    std::vector<ISceneNode*> nodes;
    for (const auto& entry : tree) {
        nodes.push_back(world.createSceneNode(entry.name));
        nodes.back()->setPosition(Vector3(0, 1, 0));
        world.findSceneNode(entry.parent)->addChildNode(nodes.back());
    }
    const float depth[] = {1, 2, 2, 3, 1, 2};
    // Besides checking the values, this fills the cache of every node, which the next steps rely
    // on. Each node adds 1 to y, so a21, under a2 and a, stands at 3.
    for (std::size_t i = 0; i < nodes.size(); ++i) expectNear(Vector3(0, depth[i], 0), nodes[i]->getDerivedPosition());
    // If marking stops at a node that is already stale, that is right only as long as everything
    // below a stale node is stale too. Here a2 and a21 are in that state when the root moves.
    nodes[2]->setPosition(Vector3(0, 2, 0));  // a2 and a21 stale, the rest fresh
    root->setPosition(Vector3(5, 0, 0));
    // Only a2's branch gained height: a2 is at 1 + 2 = 3 and a21 at 4. The x of 5 comes from the
    // root and has to reach all six.
    const float moved[] = {1, 2, 3, 4, 1, 2};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(tree[i].name);
        expectNear(Vector3(5, moved[i], 0), nodes[i]->getDerivedPosition());
    }
}

// A node made in one step is the node the steps make: named, last child of its parent, placed,
// the orientation normalised; a parent of another world gets the node as the steps hand it over
// (it refuses it, and the node stays parentless).
TEST(SceneNode, APlacedNodeIsWhatTheStepsMake) {
    struct Case {
        const char* what;
        bool withParent;
        bool foreignParent;
        // Passed on without normalising. (2, 0, 2, 0) has length of about 2.828 and becomes the
        // quarter turn about Y.
        Quaternion orientation;
    };
    const Case cases[] = {
        {"no parent", false, false, kQuarterTurnY},
        {"a parent with children", true, false, Quaternion(2.0f, 0.0f, 2.0f, 0.0f)},
        {"a zero orientation", true, false, Quaternion(0.0f, 0.0f, 0.0f, 0.0f)},
        {"a parent of another world", true, true, kQuarterTurnY},
    };
    const Vector3 position(1.0f, 2.0f, 3.0f);
    const Vector3 scale(2.0f, 1.0f, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World placedWorld;
        World steppedWorld;
        World other;
        // Builds the same parent afresh for each of the two worlds. It already has one child, so
        // that the new node has to come second, and it is moved and turned, so that the derived
        // values differ from the local ones: (1, 2, 3) turns to (3, 2, -1) and ends at (13, 2,
        // -1).
        const auto parentIn = [&](World& world) -> ISceneNode* {
            if (!c.withParent) return nullptr;
            World& home = c.foreignParent ? other : world;
            ISceneNode* parent = home.createSceneNode("parent");
            parent->setPosition(Vector3(10.0f, 0.0f, 0.0f));
            parent->setOrientation(kQuarterTurnY);
            parent->addChildNode(home.createSceneNode("first"));
            return parent;
        };
        ISceneNode* placedParent = parentIn(placedWorld);
        ISceneNode* steppedParent = parentIn(steppedWorld);
        // Starts after both parents are made, so that only lines from the placing and from the
        // steps are counted.
        test::LogCapture log;
        ISceneNode* placed = placedWorld.createPlacedSceneNode("n", placedParent, position, c.orientation, scale);
        const std::size_t placedLines = log.atLevel(3).size();
        ISceneNode* stepped = steppedWorld.createSceneNode("n");
        if (steppedParent != nullptr) steppedParent->addChildNode(stepped);
        stepped->setPosition(position);
        stepped->setOrientation(c.orientation);
        stepped->setScale(scale);
        // The log now holds the lines of both ways; taking off those of the placing leaves those
        // of the steps. For the foreign parent that is 2 - 1 = 1 on each side.
        EXPECT_EQ(placedLines, log.atLevel(3).size() - placedLines);
        EXPECT_EQ(c.foreignParent ? 1u : 0u, placedLines);

        EXPECT_EQ("n", placed->getName());
        EXPECT_EQ(placed, placedWorld.findSceneNode("n"));
        // The new node is the last made in its world: index 2 after "parent" and "first", or index
        // 0 when the parent is absent or lives in `other`.
        EXPECT_EQ(placed, placedWorld.sceneNodeAt(placedWorld.numSceneNodes() - 1));
        EXPECT_EQ(stepped->getParent() == nullptr, placed->getParent() == nullptr);
        if (placed->getParent() != nullptr) {
            EXPECT_EQ(placedParent, placed->getParent());
            EXPECT_EQ(2u, placedParent->numChildren());
            EXPECT_EQ(placed, placedParent->getChild(1));
        }
        expectNear(stepped->getPosition(), placed->getPosition());
        expectSameRotation(stepped->getOrientation(), placed->getOrientation());
        expectNear(stepped->getScale(), placed->getScale());
        expectNear(stepped->getDerivedPosition(), placed->getDerivedPosition());
        expectSameRotation(stepped->getDerivedOrientation(), placed->getDerivedOrientation());
        expectNear(stepped->getDerivedScale(), placed->getDerivedScale());
    }
}

// The node's own answer (from its cache) is the answer of the interface's default, which asks for
// each derived value, for values that are infinite, not a number, or overflow only when composed.
TEST(SceneNode, FiniteWorldTransformIsAnsweredAsTheDefaultDoes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Close to the largest float, about 3.4e38. One such value is finite, but the sum 6e38 or the
    // product of two overflows to infinity, so only the composed value tells.
    const float big = 3e38f;
    struct Case {
        const char* what;
        Vector3 parentPosition;
        Vector3 parentScale;
        Vector3 position;
        Vector3 scale;
        bool finite;
    };
    const Case cases[] = {
        {"plain", Vector3(1, 2, 3), Vector3(1, 1, 1), Vector3(4, 5, 6), Vector3(1, 1, 1), true},
        {"negative zero", Vector3(-0.0f, 0, 0), Vector3(1, 1, 1), Vector3(-0.0f, -0.0f, 0), Vector3(1, 1, 1), true},
        {"infinite position", Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(inf, 0, 0), Vector3(1, 1, 1), false},
        {"position not a number", Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, nan, 0), Vector3(1, 1, 1), false},
        {"scale not a number", Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0), Vector3(1, 1, nan), false},
        {"infinite parent", Vector3(0, -inf, 0), Vector3(1, 1, 1), Vector3(0, 0, 0), Vector3(1, 1, 1), false},
        {"overflow when composed", Vector3(big, 0, 0), Vector3(1, 1, 1), Vector3(big, 0, 0), Vector3(1, 1, 1), false},
        {"scale overflow when composed", Vector3(0, 0, 0), Vector3(big, 1, 1), Vector3(0, 0, 0), Vector3(big, 1, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        ISceneNode* parent = world.createSceneNode("parent");
        parent->setPosition(c.parentPosition);
        parent->setScale(c.parentScale);
        ISceneNode* node = world.createSceneNode("node");
        parent->addChildNode(node);
        node->setPosition(c.position);
        node->setScale(c.scale);
        // The qualified name bypasses the override and runs the interface's default. Asking for
        // the derived values leaves them cached, hence the position being set again before the
        // second call.
        EXPECT_EQ(c.finite, node->ISceneNode::hasFiniteWorldTransform());
        node->setPosition(c.position);  // stale again, so that the node's own answer brings it up to date
        EXPECT_EQ(c.finite, node->hasFiniteWorldTransform());
    }
}

// Entities, cameras and lights attached in any mix: each kind keeps its own order through attaches
// and detaches in between of the other kinds.
TEST(SceneNode, AttachedObjectsOfEachKindKeepTheirOwnOrder) {
    struct Step {
        char kind;    // 'e'ntity, 'c'amera, 'l'ight
        int object;   // index among the objects of its kind
        // There is no separate detach step: an object leaves by being attached to the other node.
        bool attach;  // false: moved to another node
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Indices into the lists of made objects. A case may use only 0 to 2, since three of each
        // kind are made.
        std::vector<int> entities, cameras, lights;  // left on the node, in order
    };
    const Case cases[] = {
        {"one of each", {{'l', 0, true}, {'c', 0, true}, {'e', 0, true}}, {0}, {0}, {0}},
        {"interleaved",
         {{'e', 0, true}, {'l', 0, true}, {'e', 1, true}, {'c', 0, true}, {'l', 1, true}, {'c', 1, true}, {'e', 2, true}},
         {0, 1, 2}, {0, 1}, {0, 1}},
        {"the first of each kind leaves",
         {{'e', 0, true}, {'c', 0, true}, {'l', 0, true}, {'e', 1, true}, {'c', 1, true}, {'l', 1, true},
          {'e', 0, false}, {'c', 0, false}, {'l', 0, false}},
         {1}, {1}, {1}},
        {"the last entity and the first light leave",
         {{'l', 0, true}, {'l', 1, true}, {'e', 0, true}, {'e', 1, true}, {'e', 1, false}, {'l', 0, false}},
         {0}, {}, {1}},
        {"a camera leaves and comes back last",
         {{'c', 0, true}, {'c', 1, true}, {'e', 0, true}, {'c', 0, false}, {'c', 0, true}, {'l', 0, true}},
         {0}, {1, 0}, {0}},
        {"everything leaves",
         {{'e', 0, true}, {'c', 0, true}, {'l', 0, true}, {'l', 0, false}, {'e', 0, false}, {'c', 0, false}},
         {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        ISceneNode* node = world.createSceneNode("node");
        ISceneNode* elsewhere = world.createSceneNode("elsewhere");
        std::vector<IEntity*> entities;
        std::vector<ICamera*> cameras;
        std::vector<ILight*> lights;
        for (int i = 0; i < 3; ++i) {
            entities.push_back(world.createEntity("e" + std::to_string(i) + ".mesh"));
            cameras.push_back(world.createCamera());
            lights.push_back(world.createLight());
        }
        for (const Step& step : c.steps) {
            ISceneNode* to = step.attach ? node : elsewhere;
            const std::size_t i = static_cast<std::size_t>(step.object);
            if (step.kind == 'e') to->attachEntity(entities[i]);
            if (step.kind == 'c') to->attachCamera(cameras[i]);
            if (step.kind == 'l') to->attachLight(lights[i]);
        }
        // These stop the test on a mismatch, since the loops below index by the expected sizes and
        // use the returned pointers, which are null past the end.
        ASSERT_EQ(c.entities.size(), node->numAttachedEntities());
        ASSERT_EQ(c.cameras.size(), node->numAttachedCameras());
        ASSERT_EQ(c.lights.size(), node->numAttachedLights());
        for (std::size_t i = 0; i < c.entities.size(); ++i) {
            EXPECT_EQ(entities[static_cast<std::size_t>(c.entities[i])], node->getAttachedEntity(i));
            EXPECT_EQ(node, node->getAttachedEntity(i)->getParentSceneNode());
        }
        for (std::size_t i = 0; i < c.cameras.size(); ++i) {
            EXPECT_EQ(cameras[static_cast<std::size_t>(c.cameras[i])], node->getAttachedCamera(i));
        }
        for (std::size_t i = 0; i < c.lights.size(); ++i) {
            EXPECT_EQ(lights[static_cast<std::size_t>(c.lights[i])], node->getAttachedLight(i));
            EXPECT_EQ(node, node->getAttachedLight(i)->getParentSceneNode());
        }
        EXPECT_EQ(nullptr, node->getAttachedEntity(c.entities.size()));
        EXPECT_EQ(nullptr, node->getAttachedCamera(c.cameras.size()));
        EXPECT_EQ(nullptr, node->getAttachedLight(c.lights.size()));
        // What left hangs from the other node, unless it came back.
        for (const Step& step : c.steps) {
            if (step.attach) continue;
            const std::vector<int>& kept = step.kind == 'e' ? c.entities : step.kind == 'c' ? c.cameras : c.lights;
            // An object may leave and return within one case: camera 0 does, ending behind camera
            // 1 as {1, 0}. Its leaving step must then find it on `node`, not on `elsewhere`.
            const bool back = std::find(kept.begin(), kept.end(), step.object) != kept.end();
            const std::size_t i = static_cast<std::size_t>(step.object);
            const ISceneNode* parent = step.kind == 'e'   ? entities[i]->getParentSceneNode()
                                       : step.kind == 'c' ? cameras[i]->getParentSceneNode()
                                                          : lights[i]->getParentSceneNode();
            EXPECT_EQ(back ? node : elsewhere, parent);
        }
    }
}

// A node placed under a parent whose derived transform is up to date, then one that is stale, and
// the parent moved afterwards: the child follows every time, as when made step by step.
TEST(SceneNode, APlacedNodeFollowsItsParentWhateverItsStateWasAtThePlacing) {
    World world;
    ISceneNode* parent = world.createSceneNode("parent");
    parent->setPosition(Vector3(10, 0, 0));
    expectNear(Vector3(10, 0, 0), parent->getDerivedPosition());  // up to date now
    ISceneNode* fresh = world.createPlacedSceneNode("fresh", parent, Vector3(1, 0, 0), kQuarterTurnY, Vector3(2, 2, 2));
    expectNear(Vector3(11, 0, 0), fresh->getDerivedPosition());
    // The parent was up to date and `fresh` had been read, so this change has to reach a child
    // linked by the placing and not by addChildNode.
    parent->setOrientation(kQuarterTurnY);  // stale from here, and so is `fresh`
    // Placed while the parent is stale: its derived position has to use the new turn, giving (10,
    // 0, -1) and not (11, 0, 0).
    ISceneNode* stale = world.createPlacedSceneNode("stale", parent, Vector3(1, 0, 0), Quaternion::kIdentity, Vector3(1, 1, 1));
    // `fresh` is itself stale here and is not read until after this, so bringing the grandchild up
    // to date depends on two levels above it.
    ISceneNode* grandchild = world.createPlacedSceneNode("grandchild", fresh, Vector3(0, 0, -1), Quaternion::kIdentity, Vector3(1, 1, 1));
    expectNear(Vector3(10, 0, -1), fresh->getDerivedPosition());
    expectNear(Vector3(10, 0, -1), stale->getDerivedPosition());
    // fresh is at (10, 0, -1) turned half way round and scaled 2: its -Z is world +Z.
    expectNear(Vector3(10, 0, 1), grandchild->getDerivedPosition());
    expectSameRotation(kQuarterTurnY * kQuarterTurnY, grandchild->getDerivedOrientation());
    expectNear(Vector3(2, 2, 2), grandchild->getDerivedScale());
    parent->setPosition(Vector3(0, 5, 0));
    // The offset from the parent stays (0, 0, 1), from (10, 0, 1) minus (10, 0, 0); only the
    // parent's position changed.
    expectNear(Vector3(0, 5, 1), grandchild->getDerivedPosition());
}

}  // namespace
}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
