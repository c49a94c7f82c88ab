/*
 * Checks how the two Graphical creators turn a component context and a parameter map into a
 * component held by a Model. CreatorTest supplies the model, the context and counters fed by the
 * context's initialisation signals; a test then points the context at a world, and at a parser if
 * it brings its own, before calling create() and looking the result up by its tag. The earlier
 * tests use a recording world, where it matters which calls were made or not made. SceneGraphTest
 * loads into a real scene graph instead, so that derived positions, directions and names can be
 * measured. Tests that judge log output construct their LogCapture before the load.
 */
#include <ovra/backends/scenegraph.h>
#include <ovra/base/Math.h>
#include <ovra/base/UniqueName.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/graphics/GraphicalEmptyCreator.h>
#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>

#include "support/LogCapture.h"
#include "support/RecordingGraphicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra {
namespace model {
namespace {

using data::parser::dotscene::DotSceneParserV1;
using test::LogCapture;
using test::RecordingGraphicsWorld;

// Only joins the path and does not look at the disk, so it can also name a file that does not
// exist, as MissingFileLeavesAnEmptyEntry needs.
std::string fixture(const std::string& file) { return std::string(OVRA_TEST_DATA_DIR) + "/dotscene/" + file; }

// Compares each axis on its own within 1e-4, because positions and directions that went through
// rotations carry rounding errors. The EXPECT macros let all three axes report before the caller
// goes on.
void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// A parser that counts its loads and shows how many slots are connected.
struct CountingParser : DotSceneParserV1 {
    // The slots are counted before the base class parses, so the number shows what was connected
    // by the time of the call. Counting afterwards could not tell a listener connected in time
    // from one that came late.
    bool load(const SharedPtr<data::dom::INode>& document) override {
        ++loads;
        slotsDuringLoad = slots();
        return DotSceneParserV1::load(document);
    }
    // Sums the listeners on the four signals for nodes, entities, cameras and lights. It can be
    // called at any time, so a test can compare the count during a load with the count after
    // create() has returned.
    std::size_t slots() const {
        return nodeSignal_.num_slots() + entitySignal_.num_slots() + cameraSignal_.num_slots() +
               lightSignal_.num_slots();
    }
    int loads = 0;
    std::size_t slotsDuringLoad = 0;
};

// A model context with a model called "car" and counters on the two initialisation signals.
struct CreatorTest : ::testing::Test {
    // The context holds a plain pointer to the model, and both handlers capture this, so they
    // write to the fixture that owns them. GoogleTest builds a new fixture for each test, which is
    // why the counters can be compared with absolute values.
    CreatorTest() {
        model.setName("car");
        modelContext.model = &model;
        modelContext.preInitializeComponentSignal.connect(
            [this](const ComponentCreationContext&, ModelComponent& component) {
                ++preInits;
                // Kept so that a test can check that the component announced is the very one later
                // found in the model, not just that some signal fired.
                preInitComponent = &component;
            });
        modelContext.postInitializeComponentSignal.connect(
            [this](const ComponentCreationContext&, ModelComponent& component) {
                ++postInits;
                postInitComponent = &component;
            });
    }
    // Gives null both when the tag yields no component and when the component is of another type,
    // since dynamic_cast passes a null pointer through.
    Graphical* graphicalTagged(const std::string& tag) const {
        return dynamic_cast<Graphical*>(model.getComponentByTag(tag));
    }

    // Declared before the context, so it is destroyed after the context that points to it.
    Model model;
    ModelCreationContext modelContext;
    int preInits = 0;
    int postInits = 0;
    ModelComponent* preInitComponent = nullptr;
    ModelComponent* postInitComponent = nullptr;
};

TEST_F(CreatorTest, EmptyCreatorAddsAnEmptyGraphicalUnderTheContextName) {
    GraphicalEmptyCreator creator;
    // The file parameter is there to show that this creator pays no attention to it: the component
    // still comes out without scene nodes.
    creator.create(ComponentCreationContext(modelContext, "visual"), {{"file", "ignored.scene"}});
    Graphical* graphical = graphicalTagged("visual");
    ASSERT_NE(nullptr, graphical);
    EXPECT_TRUE(graphical->sceneNodes.empty());
    EXPECT_EQ(0, preInits);  // no world needed, no signal fired
    EXPECT_EQ(0, postInits);
}

TEST_F(CreatorTest, EmptyCreatorNamesAnUnnamedComponent) {
    // Drawing a name here reveals where the generator's counter stands. If the probe is
    // "graphical_7", next becomes 8 and the creator must produce "graphical_8". No other name may
    // be drawn between the probe and create(), or the expected number is off.
    const std::string probe = uniqueName::create("graphical_", "");
    const unsigned long long next = std::stoull(probe.substr(std::string("graphical_").size())) + 1;
    GraphicalEmptyCreator creator;
    creator.create(ComponentCreationContext(modelContext, ""), {});
    EXPECT_NE(nullptr, graphicalTagged("graphical_" + std::to_string(next)));
    EXPECT_EQ(1u, model.numComponents());
}

TEST_F(CreatorTest, DotSceneCreatorNeedsAWorldAndAFile) {
    RecordingGraphicsWorld world;
    GraphicalFromDotSceneCreator creator;
    // No world, even with a file.
    creator.create(ComponentCreationContext(modelContext, "body"), {{"file", fixture("nested_car.scene")}});
    // A world, but no file.
    modelContext.graphicalWorld = &world;
    // The world is set only after the first attempt, so each call lacks exactly one of the two
    // requirements. The zero counts below cover both calls together.
    creator.create(ComponentCreationContext(modelContext, "body"), {{"name", "body"}});
    EXPECT_EQ(0u, model.numComponents());
    EXPECT_EQ(0, preInits);
    EXPECT_EQ(0, postInits);
    EXPECT_TRUE(world.calls().empty());
}

TEST_F(CreatorTest, DotSceneCreatorPrefixesNodesWithModelAndComponent) {
    RecordingGraphicsWorld world;
    modelContext.graphicalWorld = &world;
    GraphicalFromDotSceneCreator creator;
    creator.create(ComponentCreationContext(modelContext, "body"), {{"file", fixture("nested_car.scene")}});
    Graphical* graphical = graphicalTagged("body");
    ASSERT_NE(nullptr, graphical);
    EXPECT_EQ(1, preInits);
    EXPECT_EQ(1, postInits);
    EXPECT_EQ(graphical, preInitComponent);
    EXPECT_EQ(graphical, postInitComponent);
    // The world knows the node by its full name, made of "model:", the model's name, the
    // component's name and the node's name in the file. The Graphical finds the same node by the
    // short name alone.
    EXPECT_EQ(world.node("model:car/body/wheel"), graphical->getSceneNode("wheel"));
    for (const std::string& call : world.calls()) {
        // rfind with position 0 can only match at the start, so this is a prefix test. It picks
        // out the node creations, and the find below then requires the longer prefix on each of
        // them.
        if (call.rfind("createSceneNode(", 0) == 0) {
            EXPECT_EQ(0u, call.find("createSceneNode(model:car/body/")) << call;
        }
    }
}

TEST_F(CreatorTest, ContextParserIsUsedAndLeftWithoutConnections) {
    RecordingGraphicsWorld world;
    CountingParser contextParser;
    modelContext.graphicalWorld = &world;
    modelContext.dotSceneParser = &contextParser;
    GraphicalFromDotSceneCreator creator;
    creator.create(ComponentCreationContext(modelContext, "body"), {{"file", fixture("nested_car.scene")}});
    EXPECT_EQ(1, contextParser.loads);
    // Four listeners across the four signals while the file is being read.
    EXPECT_EQ(4u, contextParser.slotsDuringLoad);
    // The context's parser outlives the call, so a connection left behind would still deliver to a
    // listener that belonged to the finished create().
    EXPECT_EQ(0u, contextParser.slots());

    // A further load on the same parser reaches no listener of that call.
    world.clearCalls();
    // The calls of the first load have been cleared, so whatever the world records from here on
    // could only come from a leftover connection.
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(fixture("nested_car.scene"), false);
    EXPECT_TRUE(contextParser.load(serializer.getDocumentNode()));
    EXPECT_TRUE(world.calls().empty());
}

TEST_F(CreatorTest, FailedLoadLeavesNothingInTheWorldAndAnEmptyEntry) {
    LogCapture log;
    RecordingGraphicsWorld world;
    modelContext.graphicalWorld = &world;
    GraphicalFromDotSceneCreator creator;
    creator.create(ComponentCreationContext(modelContext, "body"), {{"file", fixture("bad_number.scene")}});
    EXPECT_TRUE(world.calls().empty());  // the file is read whole before anything is made
    // The entry and the component are separate things: the model counts one entry, yet looking up
    // its tag gives null. Code that walks a model must not take a counted entry as proof of a
    // component.
    EXPECT_EQ(1u, model.numComponents());
    EXPECT_EQ(nullptr, model.getComponentByTag("body"));
    // The first signal fires before the outcome of the load is known, the second only after a
    // success. A handler of the first may therefore see a component that never reaches the model.
    EXPECT_EQ(1, preInits);
    EXPECT_EQ(0, postInits);  // there is no component to announce
    EXPECT_FALSE(log.atLevel(3).empty());
}

TEST_F(CreatorTest, MissingFileLeavesAnEmptyEntry) {
    LogCapture log;
    RecordingGraphicsWorld world;
    modelContext.graphicalWorld = &world;
    GraphicalFromDotSceneCreator creator;
    creator.create(ComponentCreationContext(modelContext, "body"), {{"file", fixture("no_such_file.scene")}});
    EXPECT_EQ(1u, model.numComponents());
    EXPECT_EQ(nullptr, model.getComponentByTag("body"));
    EXPECT_EQ(0, postInits);
    EXPECT_TRUE(world.calls().empty());
    // One fault, one error: the reader's, with the system's reason.
    const std::vector<test::LogLine> expected{
        {3, "data", fixture("no_such_file.scene") + ": XmlSerializer::parse(): cannot open file: No such file or directory"}};
    // Comparing the whole list checks the number of errors as well as the wording, so a second
    // message from the creator about the same fault would fail here.
    EXPECT_EQ(expected, log.atLevel(3));
}

// The creator's own parser says where each camera is (the document is gone by the time the model
// is built); a host's parser is handed the document, in which the cameras are looked up.
TEST_F(CreatorTest, CamerasNotAimedAreReportedWhereTheFileDeclaresThem) {
    // One world for each pass, because both passes look up camera1 to camera3 in their own
    // recorder. They live outside the loop since the model still holds the first pass's component
    // while the second runs; the tags differ for the same reason.
    RecordingGraphicsWorld worlds[2];
    CountingParser hosts;
    for (const bool hostsParser : {false, true}) {
        SCOPED_TRACE(hostsParser ? "a host's parser" : "the creator's own parser");
        // Constructed anew in each pass, so the second comparison does not see the first pass's
        // messages.
        LogCapture log;
        RecordingGraphicsWorld& world = worlds[hostsParser ? 1 : 0];
        modelContext.graphicalWorld = &world;
        modelContext.dotSceneParser = hostsParser ? &hosts : nullptr;
        GraphicalFromDotSceneCreator creator;
        const std::string file = fixture("unresolved_tracking.scene");
        const std::string tag = hostsParser ? "hosted" : "body";
        creator.create(ComponentCreationContext(modelContext, tag), {{"file", file}});
        ASSERT_NE(nullptr, graphicalTagged(tag));
        // Proves which path was taken: the host's parser stays untouched in the first pass and is
        // used once in the second.
        EXPECT_EQ(hostsParser ? 1 : 0, hosts.loads);
        // Begins with the quote that closes the node's name, so that both expected lines can end
        // in the same text.
        const std::string why = "', which is not declared after it; the camera is not aimed";
        // The order counts in this comparison. The unnamed camera is reported first although
        // 'early' was created before it, and both parsers must give the same order.
        const std::vector<test::LogLine> expected{
            // A generated name is nowhere in the file: the line names the file alone.
            {4, "model", file + ": GraphicalFromDotSceneCreator::create(): camera 'camera#1' tracks node 'nowhere" + why},
            {4, "model", file + ":11:7: GraphicalFromDotSceneCreator::create(): camera 'early' tracks node 'target" + why},
        };
        EXPECT_EQ(expected, log.atLevel(4));
        EXPECT_TRUE(world.camera("camera1")->lookedAt.empty());  // early
        EXPECT_TRUE(world.camera("camera2")->lookedAt.empty());  // the unnamed one
        ASSERT_EQ(1u, world.camera("camera3")->lookedAt.size());  // waiting: its target came later
        EXPECT_EQ(Vector3(5, 0, 0), world.camera("camera3")->lookedAt[0]);
    }
}

TEST_F(CreatorTest, AFailedLoadReportsNoTracking) {
    // Reads the whole file, records included, and then fails.
    struct FailingParser : DotSceneParserV1 {
        bool load(const SharedPtr<data::dom::INode>& document) override {
            // The base class does its full work, so the listeners receive the nodes and cameras
            // and the world is filled. Its result is dropped on purpose: the failure comes only
            // after that. With bad_number.scene, by contrast, nothing is made at all.
            DotSceneParserV1::load(document);
            return false;
        }
    } failing;
    LogCapture log;
    RecordingGraphicsWorld world;
    modelContext.graphicalWorld = &world;
    modelContext.dotSceneParser = &failing;
    GraphicalFromDotSceneCreator creator;
    creator.create(ComponentCreationContext(modelContext, "body"), {{"file", fixture("nested_car.scene")}});
    EXPECT_NE(nullptr, world.camera("camera2"));  // towerCam was made, and left unaimed
    EXPECT_EQ(nullptr, model.getComponentByTag("body"));
    EXPECT_TRUE(log.atLevel(4).empty());  // nothing loaded, nothing to report
}

// ---- Into the real scene graph

struct SceneGraphTest : CreatorTest {
    SceneGraphTest() { modelContext.graphicalWorld = &world; }
    // The component's name serves both as the tag to look up and as part of the node names in the
    // world, so loading one file twice needs two names.
    Graphical& load(const std::string& file, const std::string& component = "body") {
        GraphicalFromDotSceneCreator creator;
        creator.create(ComponentCreationContext(modelContext, component), {{"file", fixture(file)}});
        Graphical* graphical = graphicalTagged(component);
        EXPECT_NE(nullptr, graphical);
        return *graphical;
    }
    graphics::scenegraph::World world;
};

TEST_F(SceneGraphTest, NestedSceneLandsWhereTheFilePutsIt) {
    Graphical& graphical = load("nested_car.scene");
    // car at (10, 0, 0) turned 90 degrees about Y; axle 2 ahead along the car's +Z, scaled 2;
    // wheel 1 along the axle's +X, which points down world -Z and is stretched by the scale.
    expectNear(Vector3(10, 0, 0), graphical.getSceneNode("car")->getDerivedPosition());
    // The axle's local position is (0, 0.5, 2). The car's quarter turn about Y carries +Z to +X,
    // giving (2, 0.5, 0), and adding the car's (10, 0, 0) gives (12, 0.5, 0).
    expectNear(Vector3(12, 0.5f, 0), graphical.getSceneNode("axle")->getDerivedPosition());
    // The wheel's local (1, 0, 0) is doubled by the axle's scale to (2, 0, 0), turned by the car
    // to (0, 0, -2), and added to the axle's position.
    expectNear(Vector3(12, 0.5f, -2), graphical.getSceneNode("wheel")->getDerivedPosition());
    EXPECT_EQ(graphical.getSceneNode("axle"), graphical.getSceneNode("wheel")->getParent());
    EXPECT_EQ(graphical.getSceneNode("car"), graphical.getEntity("body")->getParentSceneNode());
    EXPECT_FALSE(graphical.getEntity("wheel")->getCastShadows());
    EXPECT_EQ(world.findSceneNode("model:car/body/wheel"), graphical.getSceneNode("wheel"));
}

TEST_F(SceneGraphTest, OnlyTargetsThatComeLaterAimACamera) {
    LogCapture log;
    load("nested_car.scene");
    const graphics::ICamera* chase = world.findCamera("chaseCam");  // target comes later in the file
    const graphics::ICamera* tower = world.findCamera("towerCam");  // target came earlier
    ASSERT_NE(nullptr, chase);
    ASSERT_NE(nullptr, tower);
    // The direction runs from the camera at (0, 2, 10) to the car at (10, 0, 0): (10, -2, -10),
    // which normalises to about (0.70, -0.14, -0.70).
    expectNear((Vector3(10, 0, 0) - Vector3(0, 2, 10)).normalisedCopy(), chase->getDerivedDirection());
    expectNear(Vector3(0, 0, -1), tower->getDerivedDirection());  // as its node holds it
    expectNear(Vector3(0, 0, 0), tower->getPosition());
    // The scene graph holds the angle in radians, so 45 degrees is expected as about 0.785.
    EXPECT_NEAR(45.0f * Math::fDeg2Rad, chase->getFOV(), 1e-5f);
    EXPECT_TRUE(log.contains(4, "model",
                             fixture("nested_car.scene") +
                                 ":28:7: GraphicalFromDotSceneCreator::create(): camera 'towerCam' tracks node 'car', "
                                 "which is not declared after it; the camera is not aimed"));
    // Together with the line above, this shows that chaseCam, whose target was found, is not
    // reported.
    EXPECT_EQ(1u, log.atLevel(4).size());
}

TEST_F(SceneGraphTest, LightsAndCamerasKeepTheFilesProperties) {
    load("legacy_1_0_1.scene");
    const graphics::ILight* headlight = world.findLight("Headlight");
    ASSERT_NE(nullptr, headlight);
    EXPECT_EQ(graphics::ILight::LT_SPOTLIGHT, headlight->getType());
    expectNear(Vector3(5, 0.6f, -2), headlight->getDerivedPosition());  // node plus its own 1.0 offset
    expectNear(Vector3(0, -1, 0), headlight->getDerivedDirection());
    EXPECT_FLOAT_EQ(0.35f, headlight->getSpotlightInnerAngle());
    EXPECT_FLOAT_EQ(40.0f, headlight->getAttenuationRange());
    EXPECT_FLOAT_EQ(0.01f, headlight->getAttenuationQuadratic());

    const graphics::ICamera* camera = world.findCamera("RigCam");
    ASSERT_NE(nullptr, camera);
    EXPECT_NEAR(50.0f * Math::fDeg2Rad, camera->getFOV(), 1e-5f);
    EXPECT_FLOAT_EQ(0.2f, camera->getNearClipDistance());
    EXPECT_FLOAT_EQ(500.0f, camera->getFarClipDistance());
    // Its target, Target, comes first in the file: the camera looks along its node's -Z, which
    // the node's half turn about Y points down +Z.
    expectNear(Vector3(0, 0, 1), camera->getDerivedDirection());
}

TEST_F(SceneGraphTest, TranslateMovesOnlyParentlessNodes) {
    Graphical& graphical = load("nested_car.scene");
    // Only the roots are shifted; children follow through their parents. If the axle were moved as
    // well, its 5 along local Z would be turned to +X by the car and put it at x = 17 instead of
    // 12.
    graphical.translate(Vector3(0, 0, 5));
    expectNear(Vector3(10, 0, 5), graphical.getSceneNode("car")->getDerivedPosition());
    expectNear(Vector3(0, 0.5f, 2), graphical.getSceneNode("axle")->getPosition());  // local: untouched
    expectNear(Vector3(12, 0.5f, 3), graphical.getSceneNode("wheel")->getDerivedPosition());
    expectNear(Vector3(0, 20, 5), graphical.getSceneNode("tower")->getDerivedPosition());
}

TEST_F(SceneGraphTest, TwoComponentsOfOneFileStaySeparate) {
    Graphical& front = load("nested_car.scene", "front");
    Graphical& back = load("nested_car.scene", "back");
    EXPECT_NE(front.getSceneNode("car"), back.getSceneNode("car"));
    EXPECT_EQ("model:car/back/car", back.getSceneNode("car")->getName());
    // Both loads read the same file, so each contributes five nodes. If equal short names made the
    // second load reuse nodes of the first, the total would be smaller.
    EXPECT_EQ(10u, world.numSceneNodes());
}

TEST_F(SceneGraphTest, WhatTheFileSaysBeyondTheObjectsIsKeptOrApplied) {
    LogCapture log;
    Graphical& graphical = load("kept_content.scene");

    // The environment is the world's.
    EXPECT_EQ(world.getAmbientLight(), Color(0.2f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(world.getBackgroundColour(), Color(0.1f, 0.4f, 0.8f, 1.0f));
    EXPECT_EQ(world.getFog().mode, graphics::Fog::Mode::Linear);
    EXPECT_FLOAT_EQ(world.getFog().end, 400.0f);

    // Externals and user data are the Graphical's.
    ASSERT_EQ(graphical.externals.size(), 2u);
    EXPECT_EQ(graphical.externals[0].file, "ship.material");
    EXPECT_EQ(graphical.sceneUserData.at(0).value, "Kiel");
    // The lookup returns a pointer that must be checked before it is dereferenced. The value stays
    // the text from the file, "2.5", and is not converted to a number.
    ASSERT_NE(graphical.getSceneNodeProperty("crate", "mass"), nullptr);
    EXPECT_EQ(*graphical.getSceneNodeProperty("crate", "mass"), "2.5");
    // Markup inside user data is kept as text, tags included, rather than reduced to its content.
    EXPECT_EQ(graphical.getEntityUserData("crate")->at(0).value, "<note>handle with care</note>");
    EXPECT_EQ(graphical.getCameraUserData("lookout_cam")->at(0).name, "role");

    // Visibility and materials are the entity's and the light's.
    const graphics::IEntity& crate = *graphical.getEntity("crate");
    EXPECT_FALSE(crate.isVisible());
    EXPECT_EQ(crate.getSubEntityMaterialName(0), "Oak");
    EXPECT_EQ(crate.getSubEntityMaterialName(1), "Brass");
    EXPECT_FALSE(graphical.getLight("lamp")->isVisible());

    // Look targets turn their nodes: at a node declared later, at a point in world space.
    const Vector3 forward(0, 0, -1);
    // Rotating the unit vector -Z by the derived orientation gives the direction the node faces in
    // the world, independent of its position. The lookout ends up facing +X and the lamp post
    // straight down, while 'stray', whose target does not exist, keeps facing -Z.
    expectNear(Vector3(1, 0, 0), graphical.getSceneNode("lookout")->getDerivedOrientation() * forward);
    expectNear(Vector3(0, -1, 0), graphical.getSceneNode("lamp_post")->getDerivedOrientation() * forward);
    expectNear(forward, graphical.getSceneNode("stray")->getDerivedOrientation() * forward);

    // Of the three entities called Jack, the name finds the first; the file's lines say which.
    EXPECT_EQ(graphical.getEntity("Jack")->getParentSceneNode(), graphical.getSceneNode("Jack"));
    const std::string file = fixture("kept_content.scene");
    EXPECT_TRUE(log.contains(4, "model",
                             file + ":52:24: DotSceneListener::processEntity(): entity name 'Jack' is used again; "
                                    "Graphical::getEntity finds the first"));
    EXPECT_TRUE(log.contains(4, "model",
                             file + ":53:44: DotSceneListener::processCamera(): camera name 'lookout_cam' is used "
                                    "again; the graphics world's findCamera finds the first"));
    EXPECT_TRUE(log.contains(4, "model",
                             file + ":45:7: GraphicalFromDotSceneCreator::create(): node 'stray' looks at node "
                                    "'nowhere', which the file does not have; the node is not turned"));
    // Three of the five messages are checked word for word above; the total guards against extra
    // ones. None of these conditions is an error, so level 3 stays empty.
    EXPECT_EQ(log.atLevel(4).size(), 5u);
    EXPECT_TRUE(log.atLevel(3).empty());
}

}  // namespace
}  // namespace model
}  // namespace ovra
