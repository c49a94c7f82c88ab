/*
 * Tests the World as owner of nodes, entities, cameras and lights: making, counting, finding by
 * index and name, destroying, and printing the scene as text. Objects keep their order of making
 * when others go, and the room of destroyed ones may be used again, so a pointer is good only
 * until its object is destroyed. Several tests look something up before a change and again after
 * it, to show that no earlier answer lingers. The last tests cover entity materials and the
 * release of memory that entities hold when their World ends.
 */
#include <ovra/backends/scenegraph.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace graphics {
namespace scenegraph {
namespace {

TEST(World, MadeObjectsStartUnattached) {
    World world;
    ISceneNode* node = world.createSceneNode("n");
    EXPECT_EQ(nullptr, node->getParent());
    EXPECT_EQ("n", node->getName());
    EXPECT_EQ(nullptr, world.createEntity("a.mesh")->getParentSceneNode());
    EXPECT_EQ(nullptr, world.createCamera()->getParentSceneNode());
    EXPECT_EQ(nullptr, world.createLight()->getParentSceneNode());
    EXPECT_EQ(1u, world.numSceneNodes());
    EXPECT_EQ(1u, world.numEntities());
    EXPECT_EQ(1u, world.numCameras());
    EXPECT_EQ(1u, world.numLights());
    // Valid indices run from 0 to the count minus one; the first one past the end gives null.
    EXPECT_EQ(nullptr, world.sceneNodeAt(1));
}

// Names need not be unique and their case matters. A lookup gives the earliest made of the nodes
// that bear the name now, however late it got that name.
TEST(World, FindsObjectsByNameFirstMadeFirst) {
    World world;
    ISceneNode* first = world.createSceneNode("twin");
    ISceneNode* second = world.createSceneNode("twin");
    EXPECT_EQ(first, world.findSceneNode("twin"));
    EXPECT_EQ(nullptr, world.findSceneNode("Twin"));
    EXPECT_EQ(nullptr, world.findSceneNode(""));

    first->setName("single");
    // With the first twin renamed, the old name must lead to the second and no longer to the
    // first.
    EXPECT_EQ(second, world.findSceneNode("twin"));
    EXPECT_EQ(first, world.findSceneNode("single"));
    // Taking back the name puts the first-made node in front again.
    first->setName("twin");
    EXPECT_EQ(first, world.findSceneNode("twin"));
    EXPECT_EQ(nullptr, world.findSceneNode("single"));

    ICamera* camera = world.createCamera();
    ILight* light = world.createLight();
    // Asked before the name is given, so that a miss is not remembered once setName() has run.
    EXPECT_EQ(nullptr, world.findCamera("cam"));
    camera->setName("cam");
    // Camera and light share a name on purpose: each kind has its own lookup.
    light->setName("cam");
    EXPECT_EQ(camera, world.findCamera("cam"));
    EXPECT_EQ(light, world.findLight("cam"));
}

TEST(World, DestroyedNodeLeavesItsChildrenAndObjectsBehindUnattached) {
    World world;
    ISceneNode* parent = world.createSceneNode("parent");
    ISceneNode* node = world.createSceneNode("node");
    ISceneNode* child = world.createSceneNode("child");
    IEntity* entity = world.createEntity("a.mesh");
    ICamera* camera = world.createCamera();
    ILight* light = world.createLight();
    parent->addChildNode(node);
    node->addChildNode(child);
    node->attachEntity(entity);
    node->attachCamera(camera);
    node->attachLight(light);
    node->setPosition(Vector3(5, 0, 0));
    child->setPosition(Vector3(0, 1, 0));
    // Reading the derived position and the name now, before the destruction, makes sure that any
    // remembered answers have to be dropped afterwards.
    EXPECT_EQ(child->getDerivedPosition(), Vector3(5, 1, 0));
    EXPECT_EQ(world.findSceneNode("node"), node);

    world.destroySceneNode(node);
    EXPECT_EQ(parent->numChildren(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
    // The child keeps its local position, not its place in the world: (5, 1, 0) becomes (0, 1, 0)
    // once the node at (5, 0, 0) is gone.
    EXPECT_EQ(child->getDerivedPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(entity->getParentSceneNode(), nullptr);
    EXPECT_EQ(camera->getParentSceneNode(), nullptr);
    EXPECT_EQ(light->getParentSceneNode(), nullptr);
    EXPECT_EQ(world.findSceneNode("node"), nullptr);
    EXPECT_EQ(world.numSceneNodes(), 2u);
    // The remaining nodes close up: `child` was made third and moves from index 2 to 1.
    EXPECT_EQ(world.sceneNodeAt(1), child);
    // With their node gone, the entity, camera and light print at the top level, after the nodes.
    EXPECT_EQ(world.toString(), "node \"parent\" position (0, 0, 0) world (0, 0, 0)\n"
                                "node \"child\" position (0, 1, 0) world (0, 1, 0)\n"
                                "entity \"a.mesh\"\n"
                                "camera \"\" perspective fov 45 deg near 0.1 far 10000 direction (0, 0, -1)\n"
                                "light \"\" point diffuse (1, 1, 1)\n");
}

TEST(World, DestroyedObjectsLeaveTheirNodeAndTheirRoomIsUsedAgain) {
    World world;
    ISceneNode* node = world.createSceneNode("node");
    IEntity* entity = world.createEntity("a.mesh");
    ICamera* camera = world.createCamera();
    ILight* light = world.createLight();
    node->attachEntity(entity);
    node->attachCamera(camera);
    node->attachLight(light);
    camera->setName("cam");
    light->setName("lamp");
    EXPECT_EQ(world.findCamera("cam"), camera);

    // From here on `entity`, `camera` and `light` point to destroyed objects and must not be used
    // to reach them.
    world.destroyEntity(entity);
    world.destroyCamera(camera);
    world.destroyLight(light);
    EXPECT_EQ(node->numAttachedEntities(), 0u);
    EXPECT_EQ(node->numAttachedCameras(), 0u);
    EXPECT_EQ(node->numAttachedLights(), 0u);
    EXPECT_EQ(world.numEntities() + world.numCameras() + world.numLights(), 0u);
    EXPECT_EQ(world.findCamera("cam"), nullptr);
    EXPECT_EQ(world.findLight("lamp"), nullptr);

    // The next camera takes the freed room, is alive and found like any other.
    ICamera* next = world.createCamera();
    next->setName("cam");
    EXPECT_EQ(world.findCamera("cam"), next);
    EXPECT_EQ(world.numCameras(), 1u);
    EXPECT_EQ(world.cameraAt(0), next);
}

TEST(World, DestroyIgnoresNullAndObjectsOfAnotherWorld) {
    World world;
    World other;
    ISceneNode* foreign = other.createSceneNode("foreign");
    // Gives this world one node of its own, so that a destroy call acting on the wrong world would
    // show in the count.
    world.createSceneNode("mine");
    world.destroySceneNode(nullptr);
    world.destroySceneNode(foreign);
    world.destroyEntity(other.createEntity("a.mesh"));
    world.destroyCamera(other.createCamera());
    world.destroyLight(other.createLight());
    EXPECT_EQ(world.numSceneNodes(), 1u);
    EXPECT_EQ(other.numSceneNodes(), 1u);
    EXPECT_EQ(other.numEntities() + other.numCameras() + other.numLights(), 3u);
}

// Objects go in any order (a model loaded before others is torn down first): the rest keep their
// order of making, are found by index and name, a destroyed object is not destroyed again, and
// objects made afterwards take freed room and come last. Enough objects for several blocks.
TEST(World, ObjectsGoInAnyOrderAndTheRestKeepTheirOrderOfMaking) {
    struct Case {
        const char* what;
        // Says whether object `index` out of `count` is destroyed. A plain function pointer is
        // enough, as the lambdas below capture nothing.
        bool (*goes)(std::size_t index, std::size_t count);
    };
    const Case cases[] = {
        {"first made first", [](std::size_t i, std::size_t n) { return i < n / 2; }},
        {"every third", [](std::size_t i, std::size_t) { return i % 3 == 0; }},
        {"the middle", [](std::size_t i, std::size_t n) { return i >= n / 4 && i < 3 * n / 4; }},
        {"all", [](std::size_t, std::size_t) { return true; }},
    };
    const std::size_t count = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        std::vector<ISceneNode*> nodes;
        std::vector<IEntity*> entities;
        for (std::size_t i = 0; i < count; ++i) {
            nodes.push_back(world.createSceneNode("n" + std::to_string(i)));
            entities.push_back(world.createEntity("m.mesh"));
            nodes.back()->attachEntity(entities.back());
        }
        std::vector<ISceneNode*> keptNodes;
        std::vector<IEntity*> keptEntities;
        for (std::size_t i = 0; i < count; ++i) {
            if (!c.goes(i, count)) {
                keptNodes.push_back(nodes[i]);
                keptEntities.push_back(entities[i]);
                continue;
            }
            world.destroyEntity(entities[i]);
            world.destroySceneNode(nodes[i]);
            // A read in between closes up the holes so far; the next ones still go.
            if (i % 50 == 0) {
                EXPECT_EQ(nullptr, world.findSceneNode("n" + std::to_string(i)));
            }
        }
        // This second round has to come before anything new is made. A new object may take freed
        // room, and an old pointer could then name a living object, which would be destroyed.
        for (std::size_t i = 0; i < count; ++i) {
            if (!c.goes(i, count)) continue;
            world.destroySceneNode(nodes[i]);  // gone already: ignored
            world.destroyEntity(entities[i]);
        }
        // The loop below reads as many entries as were kept, so a wrong count stops the test here.
        ASSERT_EQ(keptNodes.size(), world.numSceneNodes());
        ASSERT_EQ(keptEntities.size(), world.numEntities());
        for (std::size_t i = 0; i < keptNodes.size(); ++i) {
            EXPECT_EQ(keptNodes[i], world.sceneNodeAt(i));
            EXPECT_EQ(keptEntities[i], world.entityAt(i));
            EXPECT_EQ(keptNodes[i], world.findSceneNode(keptNodes[i]->getName()));
            // Each entity was attached to the node with the same number, and the pairs must
            // survive the moves around them.
            EXPECT_EQ(keptNodes[i], keptEntities[i]->getParentSceneNode());
        }
        EXPECT_EQ(nullptr, world.sceneNodeAt(keptNodes.size()));
        ISceneNode* late = world.createSceneNode("late");
        EXPECT_EQ(keptNodes.size() + 1, world.numSceneNodes());
        // When all have gone, the kept list is empty and the late node stands at index 0.
        EXPECT_EQ(late, world.sceneNodeAt(keptNodes.size()));
        EXPECT_EQ(late, world.findSceneNode("late"));
    }
}

TEST(World, TopLevelNodesInOrderOfMaking) {
    World world;
    ISceneNode* a = world.createSceneNode("a");
    ISceneNode* b = world.createSceneNode("b");
    ISceneNode* c = world.createSceneNode("c");
    b->addChildNode(c);
    // The list comes back as SceneNode pointers, hence the casts. `c` is missing because it has a
    // parent.
    const std::vector<SceneNode*> expected{static_cast<SceneNode*>(a), static_cast<SceneNode*>(b)};
    EXPECT_EQ(expected, world.getTopLevelSceneNodes());
}

TEST(World, PrintsTheSceneAsATree) {
    World world;
    ISceneNode* car = world.createSceneNode("car");
    car->setPosition(Vector3(5, 0, 0));
    ISceneNode* wheel = world.createSceneNode("wheel");
    car->addChildNode(wheel);
    wheel->setPosition(Vector3(1, 0, 0));
    wheel->setScale(Vector3(2, 2, 2));
    IEntity* body = world.createEntity("car.mesh");
    body->setCastShadows(false);
    car->attachEntity(body);
    wheel->attachEntity(world.createEntity("wheel.mesh"));
    ILight* lamp = world.createLight();
    lamp->setName("lamp");
    lamp->setType(ILight::LT_SPOTLIGHT);
    car->attachLight(lamp);
    ICamera* camera = world.createCamera();
    camera->setName("eye");
    ISceneNode* lonely = world.createSceneNode("lonely");
    lonely->setOrientation(Quaternion(0, 0, 1, 0));

    // Each level indents by two spaces, and a node's objects come before its child nodes. Scale
    // and orientation are written only where they were changed, shadows only when off. The wheel's
    // world position is 5 + 1 = 6, and the camera without a node comes last.
    EXPECT_EQ("node \"car\" position (5, 0, 0) world (5, 0, 0)\n"
              "  entity \"car.mesh\" no shadows\n"
              "  light \"lamp\" spot diffuse (1, 1, 1) direction (0, 0, -1)\n"
              "  node \"wheel\" position (1, 0, 0) scale (2, 2, 2) world (6, 0, 0)\n"
              "    entity \"wheel.mesh\"\n"
              "node \"lonely\" position (0, 0, 0) orientation (0, 0, 1, 0) world (0, 0, 0)\n"
              "camera \"eye\" perspective fov 45 deg near 0.1 far 10000 direction (0, 0, -1)\n",
              world.toString());
}

// Past 16 levels the indent stays put and the depth is written instead; 100,000 levels print
// without recursion and in output linear in the depth.
TEST(World, PrintsDeepHierarchiesInBoundedWidth) {
    World world;
    constexpr int kDepth = 100000;
    ISceneNode* parent = world.createSceneNode("n0");
    for (int i = 1; i < kDepth; ++i) {
        ISceneNode* child = world.createSceneNode("n" + std::to_string(i));
        parent->addChildNode(child);
        parent = child;
    }
    const std::string text = world.toString();
    // 16 levels of two spaces each. n16 is the last node shown by indent alone, and n17 is the
    // first to carry its depth in brackets. The leading line break in the searches makes sure that
    // nothing stands before the 32 spaces.
    const std::string indent(32, ' ');
    EXPECT_NE(text.find("\n" + indent + "node \"n16\" position"), std::string::npos);
    EXPECT_NE(text.find("\n" + indent + "[17] node \"n17\" position"), std::string::npos);
    EXPECT_NE(text.find("\n" + indent + "[99999] node \"n99999\" position"), std::string::npos);
    // At most 100 characters per node, 10 million in all. An indent growing by two for each level
    // would alone take about 10 billion.
    EXPECT_LT(text.size(), std::size_t(kDepth) * 100);
}

// A sub-entity's material is its own, else the entity's, else empty, in whichever order they are given.
TEST(World, EntityMaterialsFallBackFromSubEntityToEntityToNone) {
    struct Case {
        const char* what;
        const char* whole;  // null: not given
        bool subFirst;      // the sub-entity's material is given before the entity's
        const char* sub;    // sub-entity 2's material; null: not given
        std::string expectedWhole, expectedSub2, expectedSub0;
    };
    const Case cases[] = {
        {"none given", nullptr, false, nullptr, "", "", ""},
        {"an empty one given", "", false, nullptr, "", "", ""},
        {"the entity's only", "Oak", false, nullptr, "Oak", "Oak", "Oak"},
        {"a sub-entity's only", nullptr, false, "Brass", "", "Brass", ""},
        {"both, the entity's first", "Oak", false, "Brass", "Oak", "Brass", "Oak"},
        {"both, the sub-entity's first", "Oak", true, "Brass", "Oak", "Brass", "Oak"},
        {"an empty entity's after a sub-entity's", "", true, "Brass", "", "Brass", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Entity* entity = static_cast<Entity*>(world.createEntity("hull.mesh"));
        // Given first, the sub-entity's material has to survive the entity's being set after it.
        if (c.sub != nullptr && c.subFirst) entity->setSubEntityMaterialName(2, c.sub);
        if (c.whole != nullptr) entity->setMaterialName(c.whole);
        if (c.sub != nullptr && !c.subFirst) entity->setSubEntityMaterialName(2, c.sub);
        EXPECT_EQ(c.expectedWhole, entity->getMaterialName());
        EXPECT_EQ(c.expectedSub2, entity->getSubEntityMaterialName(2));
        EXPECT_EQ(c.expectedSub0, entity->getSubEntityMaterialName(0));
        // Only sub-entities with a material of their own are listed, so the entity's "Oak" alone
        // leaves the list empty.
        EXPECT_EQ(c.sub != nullptr ? std::vector<std::size_t>{2} : std::vector<std::size_t>{},
                  entity->getSubEntitiesWithMaterial());
        EXPECT_EQ("hull.mesh", entity->getMeshName());
    }
}

// A world's end visits its entities only when one of them holds memory of its own (a long mesh
// name, materials); otherwise it frees their blocks alone. Each case leaves one entity of its kind
// among plain ones, over several blocks, some destroyed before the end: a leak of what it holds
// shows under the leak checker.
TEST(World, EntitiesThatHoldMemoryAreFreedAtTheWorldsEnd) {
    // Longer than the 15 or 22 characters that common standard libraries keep inside the string
    // itself, so it needs memory from the heap. "p.mesh" and "s.mesh" fit in place.
    const std::string longName = "a/mesh/name/longer/than/a/string/keeps/in/place.mesh";
    struct Case {
        const char* what;
        bool longMesh;
        bool material;
        bool subMaterial;
        bool destroyedFirst;  // the one that holds memory goes before the world does
    };
    const Case cases[] = {
        {"none holds memory", false, false, false, false},
        {"a long mesh name", true, false, false, false},
        {"a material", false, true, false, false},
        {"a sub-entity's material", false, false, true, false},
        {"a long mesh name and a material", true, true, false, false},
        {"the one that held memory destroyed", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        std::vector<Entity*> plain;
        for (int i = 0; i < 150; ++i) plain.push_back(static_cast<Entity*>(world.createEntity("p.mesh")));
        Entity* special = static_cast<Entity*>(world.createEntity(c.longMesh ? longName : "s.mesh"));
        if (c.material) special->setMaterialName("Oak");
        if (c.subMaterial) special->setSubEntityMaterialName(1, "Brass");
        EXPECT_EQ(c.longMesh || c.material || c.subMaterial, special->ownsMemory());
        // Has to come before the loop below, which destroys the entity at index 0 first.
        EXPECT_FALSE(plain.front()->ownsMemory());
        for (std::size_t i = 0; i < plain.size(); i += 7) world.destroyEntity(plain[i]);
        if (c.destroyedFirst) world.destroyEntity(special);
        // One made after the destroyed ones, in freed room; with a material unless a case's own
        // holder is gone, so that one case ends with none holding memory after some did.
        Entity* late = static_cast<Entity*>(world.createEntity("late.mesh"));
        if (!c.destroyedFirst) late->setMaterialName("Pine");
        EXPECT_EQ(!c.destroyedFirst, late->ownsMemory());
        // The loop destroyed 0, 7, up to 147, which is (150 + 6) / 7 = 22 entities. The 128 plain
        // ones left take indices 0 to 127, so index 128 is the special one, or the late one if the
        // special one is gone.
        EXPECT_EQ(c.destroyedFirst ? late : special, world.entityAt(plain.size() - (plain.size() + 6) / 7));
    }
}

}  // namespace
}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
