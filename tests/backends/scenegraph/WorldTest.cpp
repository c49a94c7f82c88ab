#include <ovra/backends/scenegraph.h>

#include <gtest/gtest.h>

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
    EXPECT_EQ(nullptr, world.sceneNodeAt(1));
}

TEST(World, FindsObjectsByNameFirstMadeFirst) {
    World world;
    ISceneNode* first = world.createSceneNode("twin");
    ISceneNode* second = world.createSceneNode("twin");
    EXPECT_EQ(first, world.findSceneNode("twin"));
    EXPECT_EQ(nullptr, world.findSceneNode("Twin"));
    EXPECT_EQ(nullptr, world.findSceneNode(""));

    first->setName("single");
    EXPECT_EQ(second, world.findSceneNode("twin"));
    EXPECT_EQ(first, world.findSceneNode("single"));
    // Taking back the name puts the first-made node in front again.
    first->setName("twin");
    EXPECT_EQ(first, world.findSceneNode("twin"));
    EXPECT_EQ(nullptr, world.findSceneNode("single"));

    ICamera* camera = world.createCamera();
    ILight* light = world.createLight();
    EXPECT_EQ(nullptr, world.findCamera("cam"));
    camera->setName("cam");
    light->setName("cam");
    EXPECT_EQ(camera, world.findCamera("cam"));
    EXPECT_EQ(light, world.findLight("cam"));
}

TEST(World, TopLevelNodesInOrderOfMaking) {
    World world;
    ISceneNode* a = world.createSceneNode("a");
    ISceneNode* b = world.createSceneNode("b");
    ISceneNode* c = world.createSceneNode("c");
    b->addChildNode(c);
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
    const std::string indent(32, ' ');
    EXPECT_NE(text.find("\n" + indent + "node \"n16\" position"), std::string::npos);
    EXPECT_NE(text.find("\n" + indent + "[17] node \"n17\" position"), std::string::npos);
    EXPECT_NE(text.find("\n" + indent + "[99999] node \"n99999\" position"), std::string::npos);
    EXPECT_LT(text.size(), std::size_t(kDepth) * 100);
}

}  // namespace
}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
