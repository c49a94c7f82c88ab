/*
 * Feeds hand-built scene records to a DotSceneListener and checks three outcomes: the calls that
 * reach the graphics world, what the listener and the Graphical record under each name, and the
 * log lines. A listener needs reset() with a world before it takes records; after that, parents,
 * track targets and look targets are found by name among what earlier records made, so the order
 * of the records is part of each case. The first group of tests runs on a recording world and
 * compares call texts, mostly in exact order. The ContentTest group runs on the in-memory scene
 * graph and compares the resulting state, such as the direction a node faces.
 */
#include <ovra/backends/scenegraph.h>
#include <ovra/model/graphics/DotSceneListener.h>
#include <ovra/model/graphics/Graphical.h>

#include "support/LogCapture.h"
#include "support/RecordingGraphicsWorld.h"

#include <gtest/gtest.h>

namespace ovra {
namespace model {
namespace {

using Parser = data::parser::dotscene::DotSceneParser;
using test::LogCapture;
using test::RecordingGraphicsWorld;
using Calls = std::vector<std::string>;

// A record with this parent name becomes a top-level object: it is attached to no node, and unlike
// an unknown parent name it draws no warning.
const std::string kRoot = Parser::ROOT_NODE_NAME;

// Name and graphicalName are the same here, so a test that must tell two nodes of one name apart
// overwrites graphicalName afterwards. Orientation and scale keep the record's defaults, which
// reach the world as (1, 0, 0, 0) and (1, 1, 1).
Parser::NodeDesc nodeRecord(const std::string& name, const std::string& parent, Vector3 position = Vector3()) {
    Parser::NodeDesc d;
    d.name = name;
    d.graphicalName = name;
    d.parentNodeName = parent;
    d.position = position;
    return d;
}

// The mesh name is derived from the entity name, so "e" shows up in the recorded calls as
// createEntity(e.mesh). That is how the tests recognise an entity there, since the entity is given
// no name in the world.
Parser::EntityDesc entityRecord(const std::string& name, const std::string& parent, bool castShadows = true) {
    Parser::EntityDesc d;
    d.name = name;
    d.graphicalName = name;
    d.parentNodeName = parent;
    d.meshName = name + ".mesh";
    d.castShadows = castShadows;
    return d;
}

// An empty target means the camera tracks nothing and leaves no tracking record; any other target
// is the name of a node that may come later.
Parser::CameraDesc cameraRecord(const std::string& name, const std::string& parent, const std::string& target = "") {
    Parser::CameraDesc d;
    d.name = name;
    d.graphicalName = name;
    d.parentNodeName = parent;
    d.trackTarget = target;
    return d;
}

// The fractions are sums of powers of two (0.5, 0.75, 0.25, 0.125), so they are exact as floats
// and print the same way in the call texts the tests compare. The spot and direction fields are
// filled for each type, which lets a test see that a type ignores them.
Parser::LightDesc lightRecord(const std::string& name, const std::string& parent, int type) {
    Parser::LightDesc d;
    d.name = name;
    d.graphicalName = name;
    d.parentNodeName = parent;
    d.type = type;
    d.diffuseColour = Color(1, 0.5f, 0.25f, 1);
    d.specularColour = Color(0, 0, 0, 1);
    d.direction = Vector3(0, -1, 0);
    d.spotInnerAngle = 0.5f;
    d.spotOuterAngle = 0.75f;
    d.spotFalloff = 1;
    d.attenuationRange = 50;
    d.attenuationConstant = 1;
    d.attenuationLinear = 0.25f;
    d.attenuationQuadratic = 0.125f;
    return d;
}

// The listener is built with the Graphical and is pointed at the world, so it is declared last:
// members are constructed in order of declaration and destroyed in reverse, and both outlive it.
struct ListenerTest : ::testing::Test {
    // Without this reset() the listener has no world and refuses the records. The prefix ends in a
    // slash because names are appended to it directly: "axle" becomes "model:car/body/axle".
    ListenerTest() : listener(graphical, "model:car/body/") { listener.reset(&world); }
    RecordingGraphicsWorld world;
    Graphical graphical;
    DotSceneListener listener;
};

// The prefixed name is used towards the graphics world, while the Graphical is asked for the plain
// name from the record.
TEST_F(ListenerTest, NodeGetsThePrefixedGraphicsNameAndIsRecordedUnderItsOwn) {
    listener.processSceneNode(nodeRecord("axle", kRoot, Vector3(1, 2, 3)));
    listener.processSceneNode(nodeRecord("wheel", "axle"));
    // The whole sequence is compared, so order matters: a node is created, hung from its parent,
    // then named and placed. The axle has no addChildNode call because its parent is the root
    // name.
    const Calls expected{
        "createSceneNode(model:car/body/axle)",
        "model:car/body/axle.setName(model:car/body/axle)",
        "model:car/body/axle.setPosition(1, 2, 3)",
        "model:car/body/axle.setOrientation(1, 0, 0, 0)",
        "model:car/body/axle.setScale(1, 1, 1)",
        "createSceneNode(model:car/body/wheel)",
        "model:car/body/axle.addChildNode(model:car/body/wheel)",
        "model:car/body/wheel.setName(model:car/body/wheel)",
        "model:car/body/wheel.setPosition(0, 0, 0)",
        "model:car/body/wheel.setOrientation(1, 0, 0, 0)",
        "model:car/body/wheel.setScale(1, 1, 1)",
    };
    EXPECT_EQ(expected, world.calls());
    EXPECT_EQ(world.node("model:car/body/wheel"), graphical.getSceneNode("wheel"));
    // The second half of an entry tells whether the object is top-level: true for the axle under
    // the root, false for the wheel that hangs from the axle.
    EXPECT_TRUE(graphical.sceneNodes.at("axle").second);
    EXPECT_FALSE(graphical.sceneNodes.at("wheel").second);
}

// Consecutive nodes whose names are as long as each other, or not, of every length up to past 16
// bytes, each get their own prefixed graphics name.
TEST_F(ListenerTest, EveryNodeGetsItsOwnGraphicsNameWhateverTheLengthsBefore) {
    // Each length from 1 to 20 gives two names that differ in their first letter, so neighbours in
    // the list are now equally long, now one longer. Length 3, for example, gives "axc" and "bxd".
    std::vector<std::string> names;
    for (std::size_t length = 0; length <= 20; ++length) {
        for (const char first : {'a', 'b'}) {
            std::string name(length, 'x');
            // Length 0 yields an empty string, on which front() is undefined; the same guard below
            // keeps the empty name out of the list.
            if (length > 0) name.front() = first;
            // From two letters on, the last one differs as well: 'a' goes with 'c' and 'b' with
            // 'd'. A one-letter name is skipped, since this would overwrite its first letter.
            if (length > 1) name.back() = static_cast<char>(first + 2);
            if (length > 0) names.push_back(name);
        }
    }
    // After the 20-letter names the length drops to 2 and then jumps to 17, so shrinking and
    // growing by many bytes at once are covered too.
    names.push_back("xy");
    names.push_back("abcdefghijklmnopq");
    // All nodes are made before the first check, so a name spoilt by a later node would be noticed
    // as well.
    for (const std::string& name : names) listener.processSceneNode(nodeRecord(name, kRoot));
    for (const std::string& name : names) {
        // The world is searched by the prefixed name and the listener by the plain one; both must
        // lead to the same node. ASSERT_NE ends the test at the first missing node, and the
        // streamed name tells which.
        const graphics::ISceneNode* node = world.node("model:car/body/" + name);
        ASSERT_NE(nullptr, node) << name;
        EXPECT_EQ(node, listener.getSceneNodes().at(name)) << name;
    }
}

TEST_F(ListenerTest, LogsEveryRecordItProcesses) {
    LogCapture log;
    listener.processSceneNode(nodeRecord("a", kRoot));
    listener.processEntity(entityRecord("e", "a"));
    listener.processCamera(cameraRecord("cam", "a"));
    Parser::LightDesc dark = lightRecord("l", "a", 0);
    // Turning shadows off adds the last expected line; a light that casts shadows has no such
    // line.
    dark.castShadows = false;
    listener.processLight(dark);
    const Calls expected{
        "Processing scene node a (model:car/body/a) with parent node " + kRoot + " (model:car/body/" + kRoot + ")",
        "Graphical::addSceneNode(a)",
        "Processing entity e (model:car/body/e) with parent node a (model:car/body/a)",
        "Graphical::addEntity(e)",
        "Processing camera cam with parent node a",
        "Processing light l (model:car/body/l) with parent node a (model:car/body/a)",
        "Graphical::addLight(l)",
        "  light doesn't cast shadows",
    };
    // The camera has no "Graphical::add" line, unlike the node, the entity and the light, because
    // it is not entered in the Graphical's tables.
    EXPECT_EQ(expected, log.texts("model"));
    // Equal counts mean that every captured line, from whatever source, has level 6, so none of
    // these ordinary records draws a warning.
    EXPECT_EQ(log.atLevel(6).size(), log.lines().size());
}

// One entity hangs from a node and one from the root: the first gets an attachEntity call, the
// second none, and neither gets a setName call.
TEST_F(ListenerTest, EntityIsAttachedButNeverNamed) {
    listener.processSceneNode(nodeRecord("a", kRoot));
    // Drops the calls that made the node, so the expected list can begin with the entity.
    world.clearCalls();
    listener.processEntity(entityRecord("e", "a", false));
    listener.processEntity(entityRecord("loose", kRoot));
    const Calls expected{"createEntity(e.mesh)", "model:car/body/a.attachEntity(entity1)", "entity1.setCastShadows(0)",
                         "createEntity(loose.mesh)", "entity2.setCastShadows(1)"};
    EXPECT_EQ(expected, world.calls());
    EXPECT_FALSE(graphical.entities.at("e").second);
    EXPECT_TRUE(graphical.entities.at("loose").second);
    // The listener pairs an entity with the name of its parent, whereas the Graphical pairs it
    // with the top-level flag checked above.
    EXPECT_EQ("a", listener.getEntities().at("e").second);
}

TEST_F(ListenerTest, CameraTakesItsPlacementFromItsNode) {
    listener.processSceneNode(nodeRecord("a", kRoot));
    world.clearCalls();
    Parser::CameraDesc d = cameraRecord("cam", "a");
    // Converted on the way to the world: 50 * pi / 180 = 0.872665, the value expected below.
    d.fov = 50.0f;
    d.aspectRatio = 1.5f;
    d.projectionType = 0;
    d.nearClipDistance = 0.5f;
    d.farClipDistance = 300.0f;
    listener.processCamera(d);
    const Calls expected{
        "createCamera()",
        "model:car/body/a.attachCamera(camera1)",
        "camera1.setName(cam)",  // the record's name, without the prefix
        "camera1.setFOV(0.872665)",  // degrees in the record, radians for the world
        "camera1.setAspectRatio(1.5)",
        "camera1.setProjectionType(0)",
        "camera1.setNearClipDistance(0.5)",
        "camera1.setFarClipDistance(300)",
        "camera1.setPosition(0, 0, 0)",
        "camera1.setOrientation(1, 0, 0, 0)",
    };
    // The camera is attached before it is configured, and its own position and orientation are set
    // to zero and identity, so that it sits exactly where its node is.
    EXPECT_EQ(expected, world.calls());
    // The one scene node is "a" from the first line; the camera adds nothing to the Graphical's
    // nodes, entities or lights.
    EXPECT_TRUE(graphical.sceneNodes.size() == 1 && graphical.entities.empty() && graphical.lights.empty());
    EXPECT_TRUE(listener.getTrackingRecords().empty());
}

// The calls up to setAttenuation are common to the three types; the type decides what follows. The
// record carries spot angles and a direction in each case, so a point light with an empty tail
// shows that they are passed over.
TEST_F(ListenerTest, LightTypesDecideSpotRangeAndDirection) {
    const struct {
        const char* name;
        int type;
        Calls tail;  // the calls after setAttenuation
    } cases[] = {
        {"point light: neither", 0, {}},
        {"directional light: direction only", 1, {"setDirection(0, -1, 0)"}},
        {"spotlight: spot range, then direction", 2, {"setSpotlightRange(0.5, 0.75, 1)", "setDirection(0, -1, 0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case starts the numbering again, so the light is "light1" every
        // time, and the calls of one case cannot mix with those of another.
        RecordingGraphicsWorld lightWorld;
        Graphical lights;
        DotSceneListener lightListener(lights, "model:m/c/");
        lightListener.reset(&lightWorld);
        lightListener.processLight(lightRecord("l", kRoot, c.type));
        // The light's name goes to the world without the prefix "model:m/c/", as a camera's does.
        Calls expected{"setName(l)", "setType(" + std::to_string(c.type) + ")", "setCastShadows(1)",
                       "setDiffuseColour(1, 0.5, 0.25, 1)", "setSpecularColour(0, 0, 0, 1)",
                       "setAttenuation(50, 1, 0.25, 0.125)"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(expected, lightWorld.callsOn("light1"));
        EXPECT_EQ(lightWorld.light("light1"), lights.getLight("l"));
        EXPECT_TRUE(lights.lights.at("l").second);
    }
}

TEST_F(ListenerTest, CameraIsAimedWhenItsTargetArrives) {
    LogCapture log;
    listener.processCamera(cameraRecord("cam", kRoot, "t"));
    // The record is filed under the camera's name, with the target as its value, and waits there
    // until a node of that name is processed.
    EXPECT_EQ(1u, listener.getTrackingRecords().count("cam"));
    listener.processSceneNode(nodeRecord("t", kRoot, Vector3(0, 5, 0)));
    EXPECT_TRUE(listener.getTrackingRecords().empty());
    ASSERT_EQ(1u, world.camera("camera1")->lookedAt.size());
    EXPECT_EQ(Vector3(0, 5, 0), world.camera("camera1")->lookedAt[0]);
    // The position is read as the last call on the node, so after setPosition; read earlier, it
    // would not yet be (0, 5, 0).
    EXPECT_EQ("getPosition(2)", world.callsOn("model:car/body/t").back());
    const Calls expected{
        "Processing camera cam with parent node " + kRoot,
        "Saving tracking record for camera cam ... ",
        "Processing scene node t (model:car/body/t) with parent node " + kRoot + " (model:car/body/" + kRoot + ")",
        "Graphical::addSceneNode(t)",
        "Setting track target for camera cam ...",
        "Camera info found. Acquiring camera...",
        "Got camera. Setting orientation...",
        "Orientation was set up...",
    };
    EXPECT_EQ(expected, log.texts("model"));

    // Resolved once: a second node of that name aims nothing.
    listener.processSceneNode(nodeRecord("t", kRoot, Vector3(9, 9, 9)));
    // The second node "t" is at (9, 9, 9), so a camera that still followed the name would have a
    // second entry here.
    EXPECT_EQ(1u, world.camera("camera1")->lookedAt.size());
}

TEST_F(ListenerTest, CameraWhoseTargetCameEarlierKeepsItsPlacement) {
    LogCapture log;
    listener.processSceneNode(nodeRecord("t", kRoot, Vector3(3, 0, 0)));
    // Log and calls of the node are cleared, so what follows holds the camera's share and nothing
    // else.
    log.clear();
    world.clearCalls();
    listener.processCamera(cameraRecord("cam", kRoot, "t"));
    // Only a node processed after the camera resolves its record: this one stays, unresolved.
    EXPECT_TRUE(world.camera("camera1")->lookedAt.empty());
    // The target "t" already exists, yet the record is filed all the same and no lookup is made
    // when the camera is processed.
    const DotSceneListener::TrackingRecords waiting{{"cam", "t"}};
    EXPECT_EQ(waiting, listener.getTrackingRecords());
    EXPECT_EQ("setOrientation(1, 0, 0, 0)", world.callsOn("camera1").back());
    const Calls expected{"Processing camera cam with parent node " + kRoot, "Saving tracking record for camera cam ... "};
    EXPECT_EQ(expected, log.texts("model"));
    EXPECT_TRUE(world.callsOn("model:car/body/t").empty());  // the earlier node is not asked anything
}

// One node settles one record, the first in order of camera name and not in order of arrival: c2
// came first, but c1 is aimed. The record of c2 remains for a further node "n".
TEST_F(ListenerTest, OneTargetAimsTheSmallestCameraNameOnly) {
    listener.processCamera(cameraRecord("c2", kRoot, "n"));
    listener.processCamera(cameraRecord("c1", kRoot, "n"));
    listener.processSceneNode(nodeRecord("n", kRoot, Vector3(1, 1, 1)));
    EXPECT_EQ(0u, world.camera("camera1")->lookedAt.size());  // c2
    EXPECT_EQ(1u, world.camera("camera2")->lookedAt.size());  // c1
    const DotSceneListener::TrackingRecords remaining{{"c2", "n"}};
    EXPECT_EQ(remaining, listener.getTrackingRecords());
}

// A second record for the same camera name does not overwrite the first, so the camera goes on
// waiting for "first".
TEST_F(ListenerTest, TrackingRecordsKeepTheFirstTargetOfACamera) {
    listener.processCamera(cameraRecord("cam", kRoot, "first"));
    listener.processCamera(cameraRecord("cam", kRoot, "second"));
    const DotSceneListener::TrackingRecords expected{{"cam", "first"}};
    EXPECT_EQ(expected, listener.getTrackingRecords());
}

TEST_F(ListenerTest, EmptyTrackTargetMakesNoRecord) {
    LogCapture log;
    listener.processCamera(cameraRecord("cam", kRoot));
    EXPECT_TRUE(listener.getTrackingRecords().empty());
    // The single line is the "Processing camera" one; the line about saving a tracking record must
    // be absent.
    EXPECT_EQ(1u, log.lines().size());
}

// Records outlive reset() while cameras do not, so a record can name a camera that the current
// load never made. Such a record is dropped with a warning when its turn comes, instead of aiming
// anything.
TEST_F(ListenerTest, TrackingRecordWhoseCameraIsGoneIsDropped) {
    listener.processCamera(cameraRecord("old", kRoot, "t"));
    listener.processCamera(cameraRecord("new", kRoot, "t"));
    RecordingGraphicsWorld second;
    listener.reset(&second);  // forgets the cameras, keeps the records
    // The record for "new" is still there from before the reset; this call supplies a live camera
    // for it in the second world, while "old" gets none.
    listener.processCamera(cameraRecord("new", kRoot, "t"));
    LogCapture log;
    listener.processSceneNode(nodeRecord("t", kRoot));
    // "new" < "old": the live camera of this load is aimed; the record of the vanished one goes.
    EXPECT_EQ(1u, second.camera("camera1")->lookedAt.size());
    EXPECT_TRUE(listener.getTrackingRecords().count("new") == 0);
    EXPECT_TRUE(listener.getTrackingRecords().count("old") == 1);
    // The first "t" used up the record of "new". This one reaches the record of "old", finds no
    // camera under that name and removes it.
    listener.processSceneNode(nodeRecord("t", kRoot));
    EXPECT_TRUE(listener.getTrackingRecords().empty());
    EXPECT_TRUE(log.contains(4, "model",
                             "DotSceneListener::processSceneNode(): camera 'old' tracking node 't' no longer exists; "
                             "its tracking record is dropped"));
}

// A parent that cannot be found does not cost the record: the object is still made and is flagged
// top-level, just as under the root name.
TEST_F(ListenerTest, UnknownParentMakesATopLevelObjectWithAWarning) {
    LogCapture log;
    listener.processSceneNode(nodeRecord("orphan", "nowhere"));
    listener.processEntity(entityRecord("e", "nowhere"));
    listener.processLight(lightRecord("l", "nowhere", 0));
    listener.processCamera(cameraRecord("c", "nowhere"));
    for (const std::string& call : world.calls()) {
        // The text ".attach" covers attachment calls of entities, lights and cameras alike; nodes
        // are joined with addChildNode, hence the second check.
        EXPECT_EQ(std::string::npos, call.find(".attach")) << call;
        EXPECT_EQ(std::string::npos, call.find(".addChildNode")) << call;
    }
    EXPECT_TRUE(graphical.sceneNodes.at("orphan").second);
    EXPECT_TRUE(graphical.entities.at("e").second);
    EXPECT_TRUE(graphical.lights.at("l").second);
    EXPECT_TRUE(log.contains(4, "model",
                             "DotSceneListener::processSceneNode(): parent node 'nowhere' of node 'orphan' is unknown; "
                             "the node is attached to no node"));
    // One warning for each of the four records.
    EXPECT_EQ(4u, log.atLevel(4).size());
    EXPECT_EQ(0u, listener.getSceneNodes().count("nowhere"));  // no empty entry left behind
}

TEST_F(ListenerTest, LaterNodeOfTheSameNameTakesTheChildren) {
    LogCapture log;
    listener.processSceneNode(nodeRecord("a", kRoot));
    Parser::NodeDesc second = nodeRecord("a", kRoot);
    // Both nodes are called "a" in the file; the different graphical name lets the test find each
    // of them in the world.
    second.graphicalName = "a2";
    listener.processSceneNode(second);
    listener.processSceneNode(nodeRecord("child", "a"));
    // The child names "a" as its parent and gets the later node, so the listener's own table has
    // been overwritten, while the Graphical keeps the first, as the warning says.
    EXPECT_EQ(world.node("model:car/body/a2"), world.node("model:car/body/child")->getParent());
    EXPECT_TRUE(log.contains(4, "model",
                             "DotSceneListener::processSceneNode(): node name 'a' is used again; "
                             "Graphical::getSceneNode finds the first, and what names it as parent from now on "
                             "hangs from this one"));
}

// A record hangs from the node its parent's name finds at that moment: the node made last, one of
// its ancestors however far up, a node on another branch, or the later node of a name made again.
TEST_F(ListenerTest, EachRecordHangsFromTheNodeItsParentNameFindsThen) {
    struct Step {
        char kind;                // 'n'ode, 'e'ntity, 'l'ight, 'c'amera
        std::string name;
        std::string parent;
        std::string hangsFrom;    // the graphical name of the parent node; empty: none
        std::string graphicalName = "";  // a node's, when it differs from its name
    };
    std::vector<Step> steps{{'n', "r", kRoot, ""}};
    // Builds the chain r, d1, d2 up to d12, each node hanging from the one before: depth 1 has
    // parent "r", depth 2 has parent "d1".
    for (int depth = 1; depth <= 12; ++depth) {  // deeper than the ancestors tried before a lookup
        const std::string parent = depth == 1 ? "r" : "d" + std::to_string(depth - 1);
        steps.push_back({'n', "d" + std::to_string(depth), parent, parent});
    }
    const std::vector<Step> more{
        {'e', "d12", "d12", "d12"},    // an entity named as its node
        {'e', "e3", "d3", "d3"},       // an ancestor nine levels up
        {'e', "e1", "d1", "d1"},       // further up still
        {'n', "s", "d2", "d2"},        // a branch off an ancestor
        {'e', "s", "s", "s"},
        {'e', "x", "d12", "d12"},      // a node on the other branch
        {'e', "d12b", "d12", "d12"},
        {'l', "l", "d11", "d11"},
        {'c', "c", "s", "s"},
        {'n', "r", kRoot, "", "r2"},  // the name made again: what names it from now on hangs from r2
        {'e', "r", "r", "r2"},
        {'n', "t", "r", "r2"},
        {'n', "u", "d5", "d5"},
        {'e', "u", "u", "u"},
        {'e', "gone", "nowhere", ""},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    for (const Step& step : steps) {
        const std::string& parent = step.parent;
        // For a node, the graphical name is replaced after nodeRecord() has set it to the plain
        // name; in these steps that matters for the second "r" alone, which becomes "r2".
        if (step.kind == 'n') {
            Parser::NodeDesc d = nodeRecord(step.name, parent);
            if (!step.graphicalName.empty()) d.graphicalName = step.graphicalName;
            listener.processSceneNode(d);
        } else if (step.kind == 'e') {
            listener.processEntity(entityRecord(step.name, parent));
        } else if (step.kind == 'l') {
            listener.processLight(lightRecord(step.name, parent, 0));
        } else {
            listener.processCamera(cameraRecord(step.name, parent));
        }
    }
    const std::string prefix = "model:car/body/";
    const auto parentNode = [&](const std::string& hangsFrom) {
        // An empty name stands for no parent and gives null, which is also what getParent() and
        // getParentSceneNode() must return for a top-level object.
        return hangsFrom.empty() ? nullptr : world.node(prefix + hangsFrom);
    };
    // Checked in a second pass, once all records are in, so a later record that moved an earlier
    // object would be caught too.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, step.kind) + " " + step.name);
        const graphics::ISceneNode* expected = parentNode(step.hangsFrom);
        if (step.kind == 'n') {
            const std::string graphicalName = step.graphicalName.empty() ? step.name : step.graphicalName;
            EXPECT_EQ(expected, world.node(prefix + graphicalName)->getParent());
        } else if (step.kind == 'e') {
            // find() gives a pointer that is null when the name is absent, so it is tested before
            // it is used.
            const auto* entity = listener.getEntities().find(step.name);
            ASSERT_NE(nullptr, entity);
            // The name as written in the record is kept, even "nowhere", which found no node.
            EXPECT_EQ(step.parent, entity->second);
            EXPECT_EQ(graphical.entities.at(step.name).first, entity->first);
            EXPECT_EQ(expected, entity->first->getParentSceneNode());
        } else if (step.kind == 'l') {
            EXPECT_EQ(expected, listener.getLights().at(step.name).first->getParentSceneNode());
        } else {
            EXPECT_EQ(expected, listener.getCameras().at(step.name).first->getParentSceneNode());
        }
    }
    EXPECT_EQ(9u, listener.getEntities().size());
    // 17 nodes are made, but the second "r" takes over the entry of the first: r, d1 to d12, s, t
    // and u make 16.
    EXPECT_EQ(16u, listener.getSceneNodes().size());
}

TEST_F(ListenerTest, ANameUsedAgainForAnEntityLightOrCameraIsWarnedAbout) {
    LogCapture log;
    listener.processSceneNode(nodeRecord("a", kRoot));
    // The first round introduces the three names without a warning; the second repeats them and
    // gives one warning each, in the order entity, light, camera.
    for (int i = 0; i < 2; ++i) {
        listener.processEntity(entityRecord("Jack", "a"));
        listener.processLight(lightRecord("lamp", "a", 0));
        listener.processCamera(cameraRecord("cam", "a"));
    }
    listener.processEntity(entityRecord("Jill", "a"));  // a name of its own
    listener.processLight(lightRecord("Jack", "a", 0));  // a light may share an entity's name
    const std::vector<std::string> expected{
        "DotSceneListener::processEntity(): entity name 'Jack' is used again; Graphical::getEntity finds the first",
        "DotSceneListener::processLight(): light name 'lamp' is used again; Graphical::getLight finds the first",
        "DotSceneListener::processCamera(): camera name 'cam' is used again; the graphics world's findCamera finds "
        "the first",
    };
    std::vector<std::string> warnings;
    // Element 2 of a captured line is its text; comparing the full list also proves that "Jill"
    // and the light "Jack" add no warning.
    for (const auto& line : log.atLevel(4)) warnings.push_back(std::get<2>(line));
    EXPECT_EQ(warnings, expected);
}

// Room made before the records (or between them) changes nothing they make or record.
TEST_F(ListenerTest, ReservedRoomLeavesWhatTheRecordsMakeAsItIs) {
    RecordingGraphicsWorld otherWorld;
    Graphical other;
    // Same prefix as the fixture's listener, so the two lists of calls can be compared text by
    // text.
    DotSceneListener unreserved(other, "model:car/body/");
    unreserved.reset(&otherWorld);
    // The largest number here, 30, is below the 41 nodes and 40 entities that follow, so the
    // tables also have to grow beyond the room made for them.
    listener.reserve(30, 30, 1, 3);
    const auto feed = [](DotSceneListener& to) {
        to.processSceneNode(nodeRecord("root", kRoot));
        for (int i = 0; i < 40; ++i) {
            const std::string name = "n" + std::to_string(i);
            // Gives chains of four: n0 hangs from "root", n1 from n0, n2 from n1, n3 from n2, and
            // n4 from "root" again.
            to.processSceneNode(nodeRecord(name, i % 4 == 0 ? "root" : "n" + std::to_string(i - 1)));
            to.processEntity(entityRecord(name, name));
            if (i % 10 == 3) to.processLight(lightRecord("l" + std::to_string(i), name, 0));
            // Makes room in the middle of the records, for both listeners. The next node, n21,
            // hangs from n20, which was entered before, so existing entries must still be found
            // afterwards.
            if (i == 20) to.reserve(100, 100, 0, 0);
        }
        to.processCamera(cameraRecord("c", "n7"));
    };
    feed(listener);
    feed(unreserved);
    EXPECT_EQ(otherWorld.calls(), world.calls());
    EXPECT_EQ(unreserved.getSceneNodes().size(), listener.getSceneNodes().size());
    EXPECT_EQ(unreserved.getEntities().size(), listener.getEntities().size());
    EXPECT_EQ(unreserved.getLights().size(), listener.getLights().size());
    EXPECT_EQ(other.numMade(), graphical.numMade());
    // "root" and n0 to n39 are 41 nodes; with 40 entities, the 4 lights at i = 3, 13, 23 and 33,
    // and one camera that makes 86.
    EXPECT_EQ(86u, graphical.numMade());
    for (const auto& entry : unreserved.getEntities()) {
        EXPECT_EQ(entry.second.second, listener.getEntities().at(entry.first).second) << entry.first;
    }
}

// The four tables point to objects of the old world and are emptied. The tracking record holds
// names alone and stays, even through two resets.
TEST_F(ListenerTest, ResetEmptiesTheTablesAndTakesTheNewWorld) {
    listener.processSceneNode(nodeRecord("a", kRoot));
    listener.processEntity(entityRecord("e", "a"));
    listener.processCamera(cameraRecord("c", "a", "later"));
    listener.processLight(lightRecord("l", "a", 1));
    RecordingGraphicsWorld second;
    listener.reset(&world);
    listener.reset(&second);
    EXPECT_TRUE(listener.getSceneNodes().empty());
    EXPECT_TRUE(listener.getEntities().empty());
    EXPECT_TRUE(listener.getCameras().empty());
    EXPECT_TRUE(listener.getLights().empty());
    EXPECT_EQ(1u, listener.getTrackingRecords().size());
    EXPECT_EQ(&second, listener.getWorld());
}

// A copy works on the same world and the same Graphical as the original, and its tables refer to
// the same objects, so a record given to the copy can aim a camera the original made.
TEST(DotSceneListener, CopyCarriesEveryField) {
    RecordingGraphicsWorld world;
    Graphical graphical;
    DotSceneListener original(graphical, "model:m/c/");
    original.reset(&world);
    original.processSceneNode(nodeRecord("a", kRoot));
    original.processCamera(cameraRecord("cam", "a", "t"));
    DotSceneListener copy(original);
    EXPECT_EQ(original.getName(), copy.getName());
    EXPECT_EQ(&world, copy.getWorld());
    EXPECT_EQ(original.getSceneNodes(), copy.getSceneNodes());
    EXPECT_EQ(original.getTrackingRecords(), copy.getTrackingRecords());
    copy.processSceneNode(nodeRecord("t", "a"));  // fills the same Graphical, aims the same camera
    EXPECT_NE(nullptr, graphical.getSceneNode("t"));
    EXPECT_EQ(1u, world.camera("camera1")->lookedAt.size());
}

// The refusal is logged at level 3, and it comes before anything is entered, so the Graphical
// stays empty.
TEST(DotSceneListener, WithoutAWorldItRefusesRecords) {
    LogCapture log;
    Graphical graphical;
    DotSceneListener listener(graphical, "model:m/c/");
    listener.processSceneNode(nodeRecord("a", kRoot));
    EXPECT_TRUE(graphical.sceneNodes.empty());
    EXPECT_TRUE(log.contains(3, "model", "DotSceneListener::processSceneNode(): no graphics world; call reset() first"));
}

// ---- What the file says beyond the objects, on the in-memory scene graph

struct ContentTest : ::testing::Test {
    // Same arrangement as ListenerTest, with a world that keeps and combines transforms, so
    // results can be read back from the objects.
    ContentTest() : listener(graphical, "model:m/v/") { listener.reset(&world); }
    graphics::scenegraph::World world;
    Graphical graphical;
    DotSceneListener listener;
};

// Compares each component with a tolerance, because directions that went through a rotation carry
// rounding errors.
void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// Where the node's local -Z points, in world space.
Vector3 facing(const graphics::ISceneNode& node) { return node.getDerivedOrientation() * Vector3(0.0f, 0.0f, -1.0f); }

// The eye is at (0, 0, 3) under a base at (0, 5, 0), so at (0, 5, 3) in the world. Parent space:
// (10, 0, 3) - (0, 0, 3) points along +X. World space: (0, 5, 0) - (0, 5, 3) points along -Z.
// Local space: (0, 0, 4) is itself the offset, along +Z.
TEST_F(ContentTest, LookTargetTurnsTheNodeTowardANodeOrAPoint) {
    const struct {
        const char* name;
        Parser::LookTarget::Space space;
        Vector3 position;
        Vector3 expected;  // the world direction the node faces afterwards
    } cases[] = {
        {"parent space", Parser::LookTarget::Space::Parent, Vector3(10, 0, 3), Vector3(1, 0, 0)},
        {"world space", Parser::LookTarget::Space::World, Vector3(0, 5, 0), Vector3(0, 0, -1)},
        {"local space", Parser::LookTarget::Space::Local, Vector3(0, 0, 4), Vector3(0, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graphics::scenegraph::World caseWorld;
        Graphical caseGraphical;
        DotSceneListener caseListener(caseGraphical, "model:m/v/");
        caseListener.reset(&caseWorld);
        // The base is moved away from the origin so that parent space and world space differ;
        // otherwise a mix-up of the two would go unnoticed.
        caseListener.processSceneNode(nodeRecord("base", kRoot, Vector3(0, 5, 0)));
        Parser::NodeDesc eye = nodeRecord("eye", "base", Vector3(0, 0, 3));
        eye.lookTarget.given = true;
        eye.lookTarget.relativeTo = c.space;
        eye.lookTarget.position = c.position;
        caseListener.processSceneNode(eye);
        expectNear(c.expected, facing(*caseGraphical.getSceneNode("eye")));
    }

    // A node named as target, declared before or after the looking node; another local axis.
    listener.processSceneNode(nodeRecord("early", kRoot, Vector3(0, 0, 5)));
    Parser::NodeDesc a = nodeRecord("a", kRoot);
    a.lookTarget.given = true;
    a.lookTarget.nodeName = "early";
    listener.processSceneNode(a);
    Parser::NodeDesc b = nodeRecord("b", kRoot);
    b.lookTarget.given = true;
    b.lookTarget.nodeName = "late";
    // The axis to be turned toward the target is +X here instead of -Z, so the check at the end
    // rotates (1, 0, 0).
    b.lookTarget.localDirection = Vector3(1, 0, 0);
    listener.processSceneNode(b);
    // A look at a node that does not exist yet is kept under the name of the target, not of the
    // looking node.
    EXPECT_EQ(listener.getPendingLooks().count("late"), 1u);
    // Processing the target settles the waiting look: b is at the origin and the target at (0, -2,
    // 0), so b's +X axis ends up pointing along (0, -1, 0).
    listener.processSceneNode(nodeRecord("late", kRoot, Vector3(0, -2, 0)));
    EXPECT_TRUE(listener.getPendingLooks().empty());
    expectNear(Vector3(0, 0, 1), facing(*graphical.getSceneNode("a")));
    expectNear(Vector3(0, -1, 0), graphical.getSceneNode("b")->getDerivedOrientation() * Vector3(1, 0, 0));
}

TEST_F(ContentTest, LookTargetOnTheNodeItselfLeavesItAsItIsWithAWarning) {
    LogCapture log;
    Parser::NodeDesc n = nodeRecord("n", kRoot, Vector3(1, 1, 1));
    n.lookTarget.given = true;
    n.lookTarget.relativeTo = Parser::LookTarget::Space::World;
    // The point equals the node's own position, so the offset is zero and gives no direction to
    // turn to; the orientation stays the identity.
    n.lookTarget.position = Vector3(1, 1, 1);
    listener.processSceneNode(n);
    EXPECT_EQ(graphical.getSceneNode("n")->getOrientation(), Quaternion::kIdentity);
    EXPECT_TRUE(log.contains(4, "model",
                             "DotSceneListener::processSceneNode(): node 'n' is not turned toward its look target: the "
                             "point is where the node is"));
}

TEST_F(ContentTest, VisibilityAndMaterialsReachTheEntityAndTheLight) {
    listener.processSceneNode(nodeRecord("a", kRoot));
    Parser::EntityDesc e = entityRecord("hull", "a");
    e.visible = false;
    e.materialName = "Oak";
    // Listed out of order and without index 1: each material goes to the index given, and index 1
    // keeps "Oak" from the entity as a whole.
    e.subEntities = {{2, "Brass"}, {0, "Sail"}};
    listener.processEntity(e);
    listener.processEntity(entityRecord("plain", "a"));
    Parser::LightDesc l = lightRecord("lamp", "a", 0);
    l.visible = false;
    listener.processLight(l);

    const graphics::IEntity& hull = *graphical.getEntity("hull");
    EXPECT_FALSE(hull.isVisible());
    EXPECT_EQ(hull.getMaterialName(), "Oak");
    EXPECT_EQ(hull.getSubEntityMaterialName(0), "Sail");
    EXPECT_EQ(hull.getSubEntityMaterialName(1), "Oak");
    EXPECT_EQ(hull.getSubEntityMaterialName(2), "Brass");
    const graphics::IEntity& plain = *graphical.getEntity("plain");
    EXPECT_TRUE(plain.isVisible());
    // A record without a material leaves the entity's material name empty.
    EXPECT_EQ(plain.getMaterialName(), "");
    EXPECT_FALSE(graphical.getLight("lamp")->isVisible());
}

// User data is looked up by kind and name. The node and the entity are both called "crate" and do
// not disturb each other.
TEST_F(ContentTest, UserDataGoesToTheGraphicalWithWhatItsNameFinds) {
    Parser::NodeDesc crate = nodeRecord("crate", kRoot);
    crate.userData = {{"mass", "float", "2.5"}, {"label", "str", "cargo"}};
    listener.processSceneNode(crate);
    Parser::NodeDesc second = nodeRecord("crate", kRoot);
    // With a name used twice, the data must match the node that getSceneNode() finds, which is the
    // first, so this 9 must not replace the 2.5.
    second.userData = {{"mass", "float", "9"}};
    listener.processSceneNode(second);
    Parser::EntityDesc e = entityRecord("crate", "crate");
    // An entry may have an empty name, and its value is kept as plain text, tags included.
    e.userData = {{"", "text", "<any>payload</any>"}};
    listener.processEntity(e);
    Parser::CameraDesc c = cameraRecord("cam", kRoot);
    c.userData = {{"userDataReference", "reference", "42"}};
    listener.processCamera(c);
    listener.processLight(lightRecord("lamp", kRoot, 0));

    ASSERT_NE(graphical.getSceneNodeProperty("crate", "mass"), nullptr);
    EXPECT_EQ(*graphical.getSceneNodeProperty("crate", "mass"), "2.5");  // the first node's
    EXPECT_EQ(*graphical.getSceneNodeProperty("crate", "label"), "cargo");
    // A property the node does not have gives null, as does a light without user data below;
    // callers have to test before they dereference.
    EXPECT_EQ(graphical.getSceneNodeProperty("crate", "colour"), nullptr);
    ASSERT_NE(graphical.getEntityUserData("crate"), nullptr);
    EXPECT_EQ(graphical.getEntityUserData("crate")->at(0).value, "<any>payload</any>");
    ASSERT_NE(graphical.getCameraUserData("cam"), nullptr);
    EXPECT_EQ(graphical.getCameraUserData("cam")->at(0).type, "reference");
    EXPECT_EQ(graphical.getLightUserData("lamp"), nullptr);
}

// Colours and fog go to the world, while externals and user data are kept in the Graphical,
// externals in the order of the record.
TEST_F(ContentTest, SceneRecordSetsTheEnvironmentAndListsExternals) {
    Parser::SceneDesc scene;
    scene.ambientColour = Color(0.2f, 0.2f, 0.3f, 1.0f);
    scene.backgroundColour = Color(0.1f, 0.4f, 0.8f, 1.0f);
    graphics::Fog fog;
    fog.mode = graphics::Fog::Mode::Linear;
    fog.start = 50.0f;
    fog.end = 400.0f;
    fog.colour = Color(0.7f, 0.7f, 0.8f, 1.0f);
    scene.fog = fog;
    scene.externals = {{"material", "ship.material"}, {"material", "sea.material"}};
    scene.userData = {{"author", "str", "deck crew"}};
    listener.processScene(scene);

    EXPECT_EQ(world.getAmbientLight(), Color(0.2f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(world.getBackgroundColour(), Color(0.1f, 0.4f, 0.8f, 1.0f));
    EXPECT_EQ(world.getFog().mode, graphics::Fog::Mode::Linear);
    EXPECT_FLOAT_EQ(world.getFog().end, 400.0f);
    ASSERT_EQ(graphical.externals.size(), 2u);
    EXPECT_EQ(graphical.externals[1].file, "sea.material");
    EXPECT_EQ(graphical.sceneUserData.at(0).value, "deck crew");

    // What the record does not give stays as the world has it.
    listener.processScene(Parser::SceneDesc());
    // The empty record must not reset the ambient light to a default, so a field that is not given
    // has to be distinguishable from one given as black.
    EXPECT_EQ(world.getAmbientLight(), Color(0.2f, 0.2f, 0.3f, 1.0f));
}

}  // namespace
}  // namespace model
}  // namespace ovra
