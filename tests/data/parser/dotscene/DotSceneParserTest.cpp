/*
 * Loads dotScene files and inline XML through DotSceneParserV1 and checks the records, diagnostics
 * and log lines that result. A load works in two steps: the whole document is read first, and
 * records fire afterwards, the scene record ahead of the rest and parents ahead of their children,
 * so one bad value means no record at all. Records reach the tests through slots, mostly those of
 * a RecordCollector, or through a record sink that is served right after the slots. Collectors and
 * sinks have to be attached before the load. Warnings appear at level 4 and let the load succeed,
 * while errors appear at level 3 and make it return false.
 */
#include "RecordCollector.h"

#include "support/Diagnostics.h"
#include "support/LogCapture.h"

#include <ovra/base/DiagnosticCollector.h>
#include <ovra/base/Math.h>
#include <ovra/data/dom/TreeLayout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

using data::parser::dotscene::DotSceneParserV1;

// The cosine and the sine of 45 degrees, about 0.70711. A quarter turn about Y has the half angle
// 45 degrees, so this value is both the w and the y of its quaternion.
const float kHalfSqrt2 = std::sqrt(0.5f);

// Gives the full path, which is also the file name that starts the diagnostics of a loaded
// fixture, so tests can build the expected messages from it.
std::string fixture(const std::string& file) { return std::string(OVRA_TEST_DATA_DIR) + "/dotscene/" + file; }

// The tolerance is absolute and fits inputs written with six decimals, such as 0.707107. Comparing
// component by component makes a failure name the axis that is off.
void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// Signs count here: q and -q describe the same rotation but do not compare as near, so an expected
// value has to have the sign the parser produces.
void expectNear(const Quaternion& expected, const Quaternion& actual) {
    EXPECT_NEAR(expected.w, actual.w, 1e-5f);
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

void expectNear(const Color& expected, const Color& actual) {
    EXPECT_NEAR(expected.r, actual.r, 1e-5f);
    EXPECT_NEAR(expected.g, actual.g, 1e-5f);
    EXPECT_NEAR(expected.b, actual.b, 1e-5f);
    EXPECT_NEAR(expected.a, actual.a, 1e-5f);
}

// ---- Real files of several exporters

TEST(DotSceneParser, LoadsTheFilesExportersWrite) {
    // The node counts include nodes the parser adds itself: the five of legacy_1_0_1.scene contain
    // the extra one that carries a light's own position.
    const struct {
        const char* name;
        const char* file;
        std::size_t nodes, entities, cameras, lights;
    } cases[] = {
        {"blender2ogre 1.1", "blender2ogre_1_1.scene", 5, 2, 1, 2},
        {"OgreMax 1.0 with CRLF line ends", "ogremax_1_0.scene", 3, 1, 1, 1},
        {"OGRE's exporter, position-scale-rotation order", "ogre_exporter_1_1.scene", 3, 1, 1, 1},
        {"blender2ogre 0.5 (1.0.1)", "legacy_1_0_1.scene", 5, 1, 1, 2},
        {"empty formatVersion", "nested_car.scene", 5, 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        EXPECT_TRUE(loadFixture(parser, c.file));
        EXPECT_EQ(c.nodes, records.nodes.size());
        EXPECT_EQ(c.entities, records.entities.size());
        EXPECT_EQ(c.cameras, records.cameras.size());
        EXPECT_EQ(c.lights, records.lights.size());
        // Environment, externals, user data and exporter extras are skipped quietly.
        EXPECT_TRUE(log.atLevel(3).empty());
        EXPECT_TRUE(log.atLevel(4).empty());
    }
}

TEST(DotSceneParser, RecordsComeInDocumentOrderParentsFirst) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "nested_car.scene"));
    // An entry reads "kind name < parent", with nothing after the sign for a child of the root. A
    // node is followed by its attachments and then by its child nodes, so body comes before axle.
    const std::vector<std::string> expected{
        "node chase < ", "camera chaseCam < chase", "node car < ",        "entity body < car", "node axle < car",
        "node wheel < axle", "entity wheel < wheel", "node tower < ", "camera towerCam < tower",
    };
    EXPECT_EQ(expected, records.order);
    EXPECT_EQ(DotSceneParser::ROOT_NODE_NAME, records.node("car")->parentNodeName);
    EXPECT_EQ("car", records.node("car")->graphicalName);
}

// A scene large enough for the walk to fetch ahead across the parsed tree's pages and past its end
// reads the same records, each where it is in the file, whether the tree is read in place or
// through pugixml's accessors.
TEST(DotSceneParser, ALargeSceneReadsAlikeThroughTheTreeAndItsAccessors) {
    std::string xml = "<scene formatVersion=\"1.1\"><nodes>\n";
    for (int i = 0; i < 400; ++i) {  // two lines a group: g<i> on line 2 + 2i, c<i> on the next
        const std::string n = std::to_string(i);
        // Every tenth group from 3 on gets a light, which makes 40 lights among 400 groups and
        // leaves 360 entities. Group 398 ends in 8, so e398 exists for the check further down.
        const std::string attachment =
            i % 10 == 3 ? "<light name=\"l" + n + "\"/>" : "<entity name=\"e" + n + "\" meshFile=\"m.mesh\"/>";
        xml += "<node name=\"g" + n + "\"><position x=\"" + n + ".5\" y=\"1\" z=\"-2\"/>" +
               "<rotation qw=\"0\" qx=\"0\" qy=\"1\" qz=\"0\"/>\n <node name=\"c" + n +
               "\"><scale x=\"2\" y=\"3\" z=\"4\"/>" + attachment + "</node></node>\n";
    }
    xml += "</nodes></scene>\n";
    // Flattens names, parents, source positions and one component each of position, orientation
    // and scale into a single text, so that the two runs can be compared with one string
    // comparison.
    auto describe = [](const RecordCollector& records) {
        std::ostringstream out;
        for (const std::string& line : records.order) out << line << '\n';
        for (const auto& node : records.nodes) {
            out << node.name << " @" << node.line << ':' << node.column << ' ' << node.position.x << ' '
                << node.orientation.y << ' ' << node.scale.z << '\n';
        }
        for (const auto& entity : records.entities)
            out << entity.name << " @" << entity.line << ':' << entity.column << '\n';
        for (const auto& light : records.lights) out << light.name << " @" << light.line << ':' << light.column << '\n';
        return out.str();
    };
    std::string seen[2];
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "through the tree" : "through the accessors");
        // This switch belongs to no parser object, so it holds for whatever is parsed next. It has
        // to be set before the load and set back after the loop.
        data::dom::detail::useTreeLayout(direct);
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        EXPECT_TRUE(loadText(parser, xml));
        EXPECT_EQ(800u, records.nodes.size());
        EXPECT_EQ(40u, records.lights.size());
        const DotSceneParser::NodeDesc* last = records.node("g399");
        const DotSceneParser::EntityDesc* entity = records.entity("e398");
        // A plain test instead of ASSERT_NE: a fatal assertion would return from the test at once
        // and skip the call that sets the switch back, leaving later tests on the accessors.
        if (last != nullptr && entity != nullptr) {
            EXPECT_EQ(800u, last->line);
            EXPECT_EQ(1u, last->column);
            EXPECT_EQ(399.5f, last->position.x);
            EXPECT_EQ(1.0f, last->orientation.y);
            EXPECT_EQ(799u, entity->line);
            EXPECT_EQ("c398", entity->parentNodeName);
        } else {
            ADD_FAILURE() << "g399 or e398 missing";
        }
        // Slot 1 holds the run through the tree, slot 0 the run through the accessors.
        seen[direct ? 1 : 0] = describe(records);
    }
    // Puts back the setting the other tests run with, before the final comparison.
    data::dom::detail::useTreeLayout(true);
    EXPECT_EQ(seen[1], seen[0]);
}

TEST(DotSceneParser, ReadsBlender2OgreValues) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "blender2ogre_1_1.scene"));

    const auto* car = records.node("Car");
    ASSERT_NE(nullptr, car);
    expectNear(Vector3(5, 0, 0), car->position);
    // The quarter turn about Y from above; the file's quaternion must keep its sign as well as its
    // size.
    expectNear(Quaternion(kHalfSqrt2, 0, kHalfSqrt2, 0), car->orientation);
    expectNear(Vector3(0.5f, 0.5f, 0.5f), records.node("Wheel.FL")->scale);
    EXPECT_EQ("Car.mesh", records.entity("Car")->meshName);
    EXPECT_TRUE(records.entity("Car")->castShadows);
    EXPECT_FALSE(records.entity("Wheel.FL")->castShadows);

    const auto* camera = records.camera("Camera");
    ASSERT_NE(nullptr, camera);
    // 0.691150 radians times 57.29578 is about 39.6 degrees. The tolerance is wider than elsewhere
    // because the conversion scales up the rounding error too.
    EXPECT_NEAR(0.691150f * Math::fRad2Deg, camera->fov, 1e-3f);  // radians in the file, degrees in the record
    // 1 is what a camera without a written projection gets, and 0 stands for orthographic.
    EXPECT_EQ(1, camera->projectionType);
    EXPECT_FLOAT_EQ(0.1f, camera->nearClipDistance);
    EXPECT_FLOAT_EQ(100.0f, camera->farClipDistance);
    EXPECT_TRUE(camera->trackTarget.empty());

    const auto* spot = records.light("Spot");
    ASSERT_NE(nullptr, spot);
    // Light types are numbers in the record: 0 for point, 1 for directional and 2 for spot.
    EXPECT_EQ(2, spot->type);
    expectNear(Color(1, 0.9f, 0.8f, 1), spot->diffuseColour);
    expectNear(Color(0, 0, 0, 1), spot->specularColour);
    // Unlike a camera's fov, cone angles stay in radians: 0.523599 is 30 degrees and 0.785398 is
    // 45 degrees.
    EXPECT_FLOAT_EQ(0.523599f, spot->spotInnerAngle);
    EXPECT_FLOAT_EQ(0.785398f, spot->spotOuterAngle);
    EXPECT_FLOAT_EQ(25.0f, spot->attenuationRange);
    EXPECT_FLOAT_EQ(0.18f, spot->attenuationLinear);
    EXPECT_FLOAT_EQ(0.0324f, spot->attenuationQuadratic);
    expectNear(Vector3(0, 0, -1), spot->direction);
    EXPECT_EQ(1, records.light("Sun")->type);
    expectNear(Color(1, 1, 1, 1), records.light("Sun")->specularColour);
}

TEST(DotSceneParser, ReadsOgreMaxValues) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "ogremax_1_0.scene"));
    // The id is kept as text, not turned into a number.
    EXPECT_EQ("11", records.node("Tower")->id);
    EXPECT_EQ("Stone", records.entity("Tower")->materialName);
    // OgreMax writes Euler angles in radians.
    expectNear(Quaternion(kHalfSqrt2, 0, kHalfSqrt2, 0), records.node("Beacon")->orientation);

    const auto* beacon = records.light("Beacon");
    ASSERT_NE(nullptr, beacon);
    EXPECT_FALSE(beacon->castShadows);
    // A cone of more than pi can only be degrees.
    EXPECT_NEAR(30.0f * Math::fDeg2Rad, beacon->spotInnerAngle, 1e-6f);
    EXPECT_NEAR(45.0f * Math::fDeg2Rad, beacon->spotOuterAngle, 1e-6f);
    EXPECT_FLOAT_EQ(0.0002f, beacon->attenuationQuadratic);  // spelled "quadric"

    const auto* camera = records.camera("Overview");
    ASSERT_NE(nullptr, camera);
    // The record's fov is in degrees whatever the file used, so this compares with a plain 45.
    EXPECT_NEAR(45.0f, camera->fov, 1e-3f);
    EXPECT_FLOAT_EQ(1.77778f, camera->aspectRatio);
    EXPECT_EQ("Tower", camera->trackTarget);
    EXPECT_FLOAT_EQ(5000.0f, camera->farClipDistance);
}

TEST(DotSceneParser, ReadsLegacyValues) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "legacy_1_0_1.scene"));
    // A half turn about Y: the half angle is 90 degrees, so w is cos 90 = 0 and y is sin 90 = 1.
    expectNear(Quaternion(0, 0, 1, 0), records.node("Rig")->orientation);  // axis-angle, radians

    const auto* camera = records.camera("RigCam");
    ASSERT_NE(nullptr, camera);
    EXPECT_FLOAT_EQ(50.0f, camera->fov);  // above pi: degrees already
    EXPECT_EQ("Target", camera->trackTarget);  // from the node's trackTarget
    // Written twice, once per spelling: the later one wins.
    EXPECT_FLOAT_EQ(0.2f, camera->nearClipDistance);
    EXPECT_FLOAT_EQ(500.0f, camera->farClipDistance);

    // An unnamed node and entity get names of their own, so their children can find them.
    ASSERT_NE(nullptr, records.node("node#1"));
    EXPECT_EQ("Rig", records.node("node#1")->parentNodeName);
    ASSERT_NE(nullptr, records.entity("entity#1"));
    EXPECT_EQ("node#1", records.entity("entity#1")->parentNodeName);

    // A 1.0 light with its own position hangs from an extra node carrying that offset.
    const auto* headlight = records.light("Headlight");
    ASSERT_NE(nullptr, headlight);
    // The extra node is looked up through the light's parent name, because its own name is chosen
    // by the parser and is not written in the file.
    const auto* offset = records.node(headlight->parentNodeName);
    ASSERT_NE(nullptr, offset);
    EXPECT_EQ("Headlights", offset->parentNodeName);
    // The light's position has moved to the extra node, while its direction stays in the light
    // record.
    expectNear(Vector3(0, 0.6f, -2), offset->position);
    expectNear(Vector3(0, -1, 0), headlight->direction);
    EXPECT_FLOAT_EQ(0.35f, headlight->spotInnerAngle);
    EXPECT_FLOAT_EQ(0.01f, headlight->attenuationQuadratic);

    // A scene-level light hangs from the root.
    EXPECT_EQ(DotSceneParser::ROOT_NODE_NAME, records.light("Ambient")->parentNodeName);
    EXPECT_EQ(1, records.light("Ambient")->type);
}

// ---- Spellings and units

TEST(DotSceneParser, ReadsEveryRotationForm) {
    const Quaternion quarterY(kHalfSqrt2, 0, kHalfSqrt2, 0);
    // The two cases with 90 degrees about both X and Y pin down the order of the product. With the
    // default order the result is qX * qY, whose z is +0.5; with 'yxz' it is qY * qX, whose z is
    // -0.5. The other components are 0.5 either way, so z alone shows a mix-up.
    const struct {
        const char* name;
        const char* rotation;
        // Put on the scene element. An ogreMaxVersion there switches Euler angles from degrees to
        // radians, so 1.5707963 means the same turn as 90 does in the other files.
        const char* sceneAttributes;
        // Results are unit quaternions: (2, 0, 2, 0) has length 2.828, and 2 / 2.828 is 0.7071. An
        // all-zero quaternion cannot be normalised and becomes the identity, as does a rotation
        // with no known attribute. The axis length 2 in the axis-angle case does not change the
        // turn either.
        Quaternion expected;
    } cases[] = {
        {"qw qx qy qz", "<rotation qw='0.707107' qx='0' qy='0.707107' qz='0'/>", "", quarterY},
        {"qx qy qz qw order", "<rotation qx='0' qy='0.707107' qz='0' qw='0.707107'/>", "", quarterY},
        {"axis and angle in radians", "<rotation axisX='0' axisY='2' axisZ='0' angle='1.5707963'/>", "", quarterY},
        {"Euler angles in degrees", "<rotation angleX='0' angleY='90' angleZ='0'/>", "", quarterY},
        {"Euler angles in radians in OgreMax files", "<rotation angleY='1.5707963'/>", " ogreMaxVersion='2.6'",
         quarterY},
        {"Euler angles compose X, Y, Z", "<rotation angleX='90' angleY='90'/>", "", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"Euler order attribute", "<rotation angleX='90' angleY='90' order='yxz'/>", "", {0.5f, 0.5f, 0.5f, -0.5f}},
        {"quaternion element with x y z w", "<quaternion x='0' y='0.707107' z='0' w='0.707107'/>", "", quarterY},
        {"w alone", "<rotation w='1'/>", "", Quaternion::kIdentity},
        {"no known attribute", "<rotation spin='3'/>", "", Quaternion::kIdentity},
        {"all zero", "<rotation qw='0' qx='0' qy='0' qz='0'/>", "", Quaternion::kIdentity},
        {"not normalised", "<rotation qw='2' qx='0' qy='2' qz='0'/>", "", quarterY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        ASSERT_TRUE(loadText(parser, sceneWithNode(c.rotation, c.sceneAttributes)));
        ASSERT_EQ(1u, records.nodes.size());
        expectNear(c.expected, records.nodes[0].orientation);
    }
}

TEST(DotSceneParser, PositionAndScaleDefaults) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    // Blanks around a number and a leading plus sign are accepted, as ' 2 ' and '+3' show.
    ASSERT_TRUE(loadText(parser, "<scene formatVersion='1.1'><nodes>"
                                 "<node name='bare'/>"
                                 "<node name='partial'><position y=' 2 '/><scale x='+3'/></node>"
                                 "</nodes></scene>"));
    expectNear(Vector3(0, 0, 0), records.node("bare")->position);
    // A missing scale means 1 on all axes, not 0, which would flatten the node to nothing.
    expectNear(Vector3(1, 1, 1), records.node("bare")->scale);
    expectNear(Vector3(0, 2, 0), records.node("partial")->position);
    expectNear(Vector3(3, 1, 1), records.node("partial")->scale);  // unwritten scale components stay 1
}

TEST(DotSceneParser, AttributesCountInAnyOrderAndTheFirstOfANameWins) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "attributes_in_any_order.scene"));
    const auto* first = records.node("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ("n1", first->id);
    expectNear(Vector3(1.5f, 2, -3), first->position);
    // The written digits are only nearly of unit length, so the expected value is normalised just
    // as the parser does it. 0.92388 and 0.382683 are the cosine and sine of 22.5 degrees, a turn
    // of 45 degrees about Y.
    expectNear(Quaternion(0.92388f, 0, 0.382683f, 0).normalisedCopy(), first->orientation);
    expectNear(Vector3(-0.5f, 1, 1), first->scale);
    // at() throws when the entity is missing, which fails the test instead of reading past the
    // end.
    const auto& entity = records.entities.at(0);
    EXPECT_EQ("e1", entity.name);
    EXPECT_EQ("a.mesh", entity.meshName);
    EXPECT_EQ("m", entity.materialName);  // material wins over materialFile wherever it is written
    EXPECT_FALSE(entity.castShadows);
    EXPECT_FALSE(entity.visible);
    const auto& light = records.lights.at(0);
    EXPECT_EQ(2, light.type);
    EXPECT_TRUE(light.castShadows);  // castShadows wins over shadow
    EXPECT_FALSE(light.visible);
    // Green is far outside the usual 0 to 1 and is kept unclamped. Floats of that size lie 2 to
    // the power of 40 apart, so the tolerance of 1e-5 makes this an exact comparison.
    expectNear(Color(0.3f, 12345678901234567890.0f, 0.25f, 0.5f), light.diffuseColour);
    const auto* second = records.node("second");
    ASSERT_NE(second, nullptr);
    expectNear(Quaternion(0.92388f, 0, 0.382683f, 0).normalisedCopy(), second->orientation);
    // signbit also tells -0 from 0, which an equality check would take for the same.
    EXPECT_TRUE(std::signbit(second->position.x));
    // This is 2 to the power of 53, which a float holds exactly, so no tolerance is needed.
    EXPECT_EQ(9007199254740992.0f, second->position.z);
    EXPECT_EQ("b.mesh", records.entities.at(1).meshName);
    EXPECT_TRUE(records.entities.at(1).castShadows);
    const auto* many = records.node("many");  // 17 attributes and more, each looked up alone
    // A node with this many attributes must give the same values as one with few.
    ASSERT_NE(many, nullptr);
    expectNear(Vector3(1, 2, 3), many->position);
}

TEST(DotSceneParser, NodesTransformPlacesTheWholeScene) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    // The transform under <nodes> gets no record of its own but is folded into the top-level
    // nodes. The quarter turn about Y takes top's (1, 0, 0) to (0, 0, -1), and adding (10, 0, 0)
    // gives (10, 0, -1).
    ASSERT_TRUE(loadText(parser, "<scene formatVersion='1.1'><nodes>"
                                 "<position x='10' y='0' z='0'/><rotation qw='0.707107' qx='0' qy='0.707107' qz='0'/>"
                                 "<node name='top'><position x='1' y='0' z='0'/><node name='inner'>"
                                 "<position x='1' y='0' z='0'/></node></node>"
                                 "</nodes></scene>"));
    expectNear(Vector3(10, 0, -1), records.node("top")->position);
    expectNear(Quaternion(kHalfSqrt2, 0, kHalfSqrt2, 0), records.node("top")->orientation);
    // Folding the transform into inner as well would apply it twice, since inner already moves
    // with top.
    expectNear(Vector3(1, 0, 0), records.node("inner")->position);  // children stay relative
}

TEST(DotSceneParser, ReadsLightTypesAndSpellings) {
    // Type names are matched without regard to case, and several spellings share a number. A type
    // the parser does not know is no error: it becomes a point light with a warning, and the load
    // still succeeds.
    const struct {
        const char* name;
        const char* light;
        int type;
        bool warned;
    } cases[] = {
        {"point", "<light name='l' type='point'/>", 0, false},
        {"no type is a point light", "<light name='l'/>", 0, false},
        {"radPoint", "<light name='l' type='radPoint'/>", 0, false},
        {"omni", "<light name='l' type='omni'/>", 0, false},
        {"directional", "<light name='l' type='directional'/>", 1, false},
        {"sun, any case", "<light name='l' type='Sun'/>", 1, false},
        {"spot", "<light name='l' type='spot'/>", 2, false},
        {"spotLight", "<light name='l' type='spotLight'/>", 2, false},
        {"unknown type", "<light name='l' type='rect'/>", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        ASSERT_TRUE(loadText(parser, sceneWithNode(c.light)));
        ASSERT_EQ(1u, records.lights.size());
        EXPECT_EQ(c.type, records.lights[0].type);
        // This checks both ways: an unknown type must give a warning, and a known spelling must
        // give none.
        EXPECT_EQ(c.warned, !log.atLevel(4).empty());
    }
}

TEST(DotSceneParser, ReadsLightChildren) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    // Mixes the American and British element names and an upper-case boolean, which are all
    // accepted.
    ASSERT_TRUE(loadText(parser, sceneWithNode("<light name='l' type='spot' castShadows='FALSE'>"
                                               "<colorDiffuse r='0.5' g='0.25' b='1' a='0.5'/>"
                                               "<colourSpecular r='1' g='1' b='1'/>"
                                               "<lightRange inner='0.2' falloff='2'/>"
                                               "<lightAttenuation range='9' constant='0.5' linear='0.1' quadratic='0.2'/>"
                                               "<normal x='0' y='0' z='-3'/></light>")));
    const auto& light = records.lights.at(0);
    EXPECT_FALSE(light.castShadows);
    expectNear(Color(0.5f, 0.25f, 1, 0.5f), light.diffuseColour);
    // The file leaves out a here, and a missing alpha counts as 1. The diffuse colour above writes
    // 0.5 and keeps it.
    expectNear(Color(1, 1, 1, 1), light.specularColour);
    EXPECT_FLOAT_EQ(0.2f, light.spotInnerAngle);
    // lightRange gives just inner and falloff, so the outer angle stays at its default of 40
    // degrees, held in radians as about 0.698.
    EXPECT_NEAR(40.0f * Math::fDeg2Rad, light.spotOuterAngle, 1e-6f);  // default kept
    EXPECT_FLOAT_EQ(2.0f, light.spotFalloff);
    EXPECT_FLOAT_EQ(9.0f, light.attenuationRange);
    EXPECT_FLOAT_EQ(0.5f, light.attenuationConstant);
    EXPECT_FLOAT_EQ(0.2f, light.attenuationQuadratic);
    // The file's (0, 0, -3) is divided by its length 3.
    expectNear(Vector3(0, 0, -1), light.direction);  // normalised
}

TEST(DotSceneParser, ReadsCameraSpellings) {
    const struct {
        const char* name;
        const char* camera;
        // The unit is guessed from the size: 1.0471976 is not above pi, so it is read as radians
        // and becomes 60 degrees, while 75 is above pi and stays as it is. Without a fov the
        // record gets 45.
        float fov;
        int projection;
        // The clip distances default to 0.1 and 10000; both pairs of attribute names fill the same
        // two fields.
        float nearClip, farClip;
    } cases[] = {
        {"defaults", "<camera name='c'/>", 45.0f, 1, 0.1f, 10000.0f},
        {"fov in radians", "<camera name='c' fov='1.0471976'/>", 60.0f, 1, 0.1f, 10000.0f},
        {"fov in degrees", "<camera name='c' fov='75'/>", 75.0f, 1, 0.1f, 10000.0f},
        {"orthographic", "<camera name='c' projectionType='orthographic'/>", 45.0f, 0, 0.1f, 10000.0f},
        {"type instead of projectionType", "<camera name='c' type='Orthographic'/>", 45.0f, 0, 0.1f, 10000.0f},
        {"near and far", "<camera name='c'><clipping near='2' far='30'/></camera>", 45.0f, 1, 2.0f, 30.0f},
        {"nearPlaneDist and farPlaneDist", "<camera name='c'><clipping nearPlaneDist='3' farPlaneDist='40'/></camera>",
         45.0f, 1, 3.0f, 40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        ASSERT_TRUE(loadText(parser, sceneWithNode(c.camera)));
        // The camera's name is 'c' throughout, so the record is taken by its place in the list.
        const auto& camera = records.cameras.at(0);
        EXPECT_NEAR(c.fov, camera.fov, 1e-3f);
        EXPECT_EQ(c.projection, camera.projectionType);
        EXPECT_FLOAT_EQ(c.nearClip, camera.nearClipDistance);
        EXPECT_FLOAT_EQ(c.farClip, camera.farClipDistance);
    }
}

TEST(DotSceneParser, ReadsEntitySpellings) {
    const struct {
        const char* name;
        const char* entity;
        // Both attribute names end up in the same field; with neither of them written, the name
        // stays empty.
        const char* material;
        // Shadows are on unless the file says otherwise, so the plain entity expects true.
        bool castShadows;
    } cases[] = {
        {"plain", "<entity name='e' meshFile='m.mesh'/>", "", true},
        {"material (1.1)", "<entity name='e' meshFile='m.mesh' material='Rust'/>", "Rust", true},
        {"materialFile (1.0)", "<entity name='e' meshFile='m.mesh' materialFile='Paint'/>", "Paint", true},
        {"castShadows no", "<entity name='e' meshFile='m.mesh' castShadows='no'/>", "", false},
        {"castShadows 0", "<entity name='e' meshFile='m.mesh' castShadows='0'/>", "", false},
        {"castShadows True", "<entity name='e' meshFile='m.mesh' castShadows='True'/>", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        ASSERT_TRUE(loadText(parser, sceneWithNode(c.entity)));
        const auto& entity = records.entities.at(0);
        EXPECT_EQ("m.mesh", entity.meshName);
        EXPECT_EQ(c.material, entity.materialName);
        EXPECT_EQ(c.castShadows, entity.castShadows);
    }
}

TEST(DotSceneParser, UnknownBooleanIsWarnedAboutAndIgnored) {
    LogCapture log;
    logging::DiagnosticCollector collector;
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadText(parser, sceneWithNode("\n<entity name='e' meshFile='m.mesh' castShadows='maybe'/>")));
    EXPECT_TRUE(records.entities.at(0).castShadows);
    // A bad boolean is a warning, not an error: the field keeps its default of true, the message
    // says which value was kept, and the record still fires.
    const logging::Diagnostic expected = test::diagnostic(
        4, "loader.dotscene", "test.scene", 2, 1, "DotSceneParserV1::readEntity",
        "attribute 'castShadows' of <entity> is not a boolean (true, false, yes, no, 1 or 0): \"maybe\"; keeping true");
    // Comparing with a list of one shows that no second diagnostic was raised. The same warning,
    // formatted, must also be in the log under the parser's domain.
    EXPECT_EQ(collector.diagnostics(), std::vector<logging::Diagnostic>{expected});
    EXPECT_TRUE(log.contains(4, "loader.dotscene", expected.format()));
}

// ---- What the file says beyond nodes, entities, lights and cameras

TEST(DotSceneParser, SceneRecordComesFirstWithEnvironmentExternalsAndUserData) {
    LogCapture log;
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "kept_content.scene"));
    ASSERT_EQ(records.scenes.size(), 1u);
    // The collector counts what arrived ahead of the scene record, and zero means a receiver knows
    // the scene settings before it gets the first object.
    EXPECT_EQ(records.recordsBeforeScene, 0u);
    const DotSceneParser::SceneDesc& scene = records.scenes[0];
    // The optional has to be checked before it is dereferenced, because reading an empty one is
    // undefined. ASSERT_TRUE ends the test at this point instead.
    ASSERT_TRUE(scene.ambientColour.has_value());
    expectNear(Color(0.2f, 0.2f, 0.3f, 1), *scene.ambientColour);
    expectNear(Color(0.1f, 0.4f, 0.8f, 1), *scene.backgroundColour);
    ASSERT_TRUE(scene.fog.has_value());
    EXPECT_EQ(scene.fog->mode, graphics::Fog::Mode::Linear);
    EXPECT_FLOAT_EQ(scene.fog->start, 50.0f);
    // Start and end arrive as distances, 50 and 400, ready to use without the clipping range.
    EXPECT_FLOAT_EQ(scene.fog->end, 400.0f);
    expectNear(Color(0.7f, 0.7f, 0.8f, 1), scene.fog->colour);
    ASSERT_EQ(scene.externals.size(), 2u);
    EXPECT_EQ(scene.externals[0].type, "material");
    EXPECT_EQ(scene.externals[1].file, "sea.material");
    ASSERT_EQ(scene.userData.size(), 1u);
    EXPECT_EQ(scene.userData[0].name, "harbour");
    EXPECT_EQ(scene.userData[0].type, "str");  // STRING, read as the format's str
    EXPECT_EQ(scene.userData[0].value, "Kiel");

    // A file without any of it still gets its scene record, empty.
    DotSceneParserV1 plain;
    RecordCollector plainRecords(plain);
    // Here the optional fog has no value, so a receiver can tell "not written" from a fog with
    // default settings.
    ASSERT_TRUE(loadFixture(plain, "nested_car.scene"));
    ASSERT_EQ(plainRecords.scenes.size(), 1u);
    EXPECT_FALSE(plainRecords.scenes[0].fog.has_value());
    EXPECT_TRUE(plainRecords.scenes[0].externals.empty());
}

TEST(DotSceneParser, ObjectsCarryUserDataLookTargetsVisibilityAndSubEntityMaterials) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadFixture(parser, "kept_content.scene"));

    // A reference into the collector's records, so it stays good as long as the collector lives
    // and takes no further load.
    const DotSceneParser::UserData& crate = records.node("crate")->userData;
    ASSERT_EQ(crate.size(), 2u);
    EXPECT_EQ(crate[0].name, "mass");
    EXPECT_EQ(crate[0].type, "float");
    // Values stay as the text from the file; the type beside them says how to read it.
    EXPECT_EQ(crate[0].value, "2.5");
    EXPECT_EQ(crate[1].type, "bool");

    const DotSceneParser::EntityDesc& entity = *records.entity("crate");
    EXPECT_FALSE(entity.visible);
    EXPECT_EQ(entity.materialName, "Oak");
    ASSERT_EQ(entity.subEntities.size(), 1u);
    // The override applies to the sub-entity with this index, while Oak remains the material of
    // the entity as a whole.
    EXPECT_EQ(entity.subEntities[0].index, 1u);
    EXPECT_EQ(entity.subEntities[0].materialName, "Brass");
    ASSERT_EQ(entity.userData.size(), 1u);
    EXPECT_EQ(entity.userData[0].type, "text");  // the element's own text: one opaque value
    // Markup inside the text is kept as it stands and is not parsed into properties.
    EXPECT_EQ(entity.userData[0].value, "<note>handle with care</note>");
    EXPECT_TRUE(records.entity("Jack")->visible);

    EXPECT_EQ(records.camera("lookout_cam")->userData.at(0).value, "watch");
    EXPECT_FALSE(records.light("lamp")->visible);

    const DotSceneParser::LookTarget& lookout = records.node("lookout")->lookTarget;
    // The flag separates a node that has a look target from one with none, since the other fields
    // have values in both cases.
    EXPECT_TRUE(lookout.given);
    EXPECT_EQ(lookout.nodeName, "buoy");
    EXPECT_EQ(lookout.line, 34u);
    const DotSceneParser::LookTarget& lamp = records.node("lamp_post")->lookTarget;
    // A target is either a node or a point. The lamp aims at a point in world space, so its node
    // name is empty and position counts instead.
    EXPECT_TRUE(lamp.nodeName.empty());
    EXPECT_EQ(lamp.relativeTo, DotSceneParser::LookTarget::Space::World);
    expectNear(Vector3(4, 0, 0), lamp.position);
    expectNear(Vector3(0, 0, -1), lamp.localDirection);
    EXPECT_FALSE(records.node("buoy")->lookTarget.given);
}

TEST(DotSceneParser, ReadsEveryGenerationOfUserData) {
    const struct {
        const char* name;
        const char* inner;
        // Types are lower-cased ('INT' gives int), and an unknown or missing type becomes str.
        // Free text gets an empty name and the type text, with the blanks around it removed; a
        // reference keeps its id as the value.
        std::vector<data::parser::dotscene::UserProperty> expected;
        // Null means that the case must raise no diagnostic at all. A property without data is
        // dropped with a warning, and the load still succeeds.
        const char* warning;
    } cases[] = {
        {"properties", "<userData><property name='a' type='INT' data='3'/><property name='b' type='list' data='x'/></userData>",
         {{"a", "int", "3"}, {"b", "str", "x"}}, nullptr},
        {"text of its own", "<userData>\n  <![CDATA[<any/>]]>\n</userData>", {{"", "text", "<any/>"}}, nullptr},
        {"reference", "<userDataReference id='42'/>", {{"userDataReference", "reference", "42"}}, nullptr},
        {"old attributes", "<user_data name='speed' value='4' type='float'/><user_data name='tag' value='t'/>",
         {{"speed", "float", "4"}, {"tag", "str", "t"}}, nullptr},
        {"property without data", "<userData><property name='a'/></userData>", {},
         "<property> needs 'name' and 'data'; ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logging::DiagnosticCollector collector;
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        ASSERT_TRUE(loadText(parser, sceneWithNode(c.inner)));
        const DotSceneParser::UserData& got = records.nodes.at(0).userData;
        // Fatal on purpose of the loop below, which indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name);
            EXPECT_EQ(got[i].type, c.expected[i].type);
            EXPECT_EQ(got[i].value, c.expected[i].value);
        }
        if (c.warning == nullptr) {
            EXPECT_TRUE(collector.empty());
        } else {
            ASSERT_EQ(collector.diagnostics().size(), 1u);
            EXPECT_EQ(collector.diagnostics()[0].message, c.warning);
        }
    }
}

TEST(DotSceneParser, ReadsTheFogOfEveryWriter) {
    // Fields the file leaves out keep their defaults: density 0.001, start 0, end 1 and white.
    // linearStart and linearEnd are fractions of the far clip distance, so with far at 1000 the
    // values 0.25 and 0.75 become 250 and 750.
    const struct {
        const char* name;
        const char* environment;
        // The mode may be a word or a number: 'exp2' gives ExponentialSquared, and '3' gives
        // Linear just as 'linear' does.
        graphics::Fog::Mode mode;
        float density, start, end;
        Color colour;
    } cases[] = {
        {"the format's names", "<fog mode='exp2' expDensity='0.01'><colourDiffuse r='1' g='0' b='0'/></fog>",
         graphics::Fog::Mode::ExponentialSquared, 0.01f, 0.0f, 1.0f, Color(1, 0, 0, 1)},
        {"OGRE's names, numeric mode", "<fog mode='3' start='5' end='50'><colour r='0' g='1' b='0'/></fog>",
         graphics::Fog::Mode::Linear, 0.001f, 5.0f, 50.0f, Color(0, 1, 0, 1)},
        {"colour as attributes", "<fog mode='exp' colourR='0' colourG='0' colourB='1'/>", graphics::Fog::Mode::Exponential,
         0.001f, 0.0f, 1.0f, Color(0, 0, 1, 1)},
        {"fractions of the far clipping", "<clipping near='1' far='1000'/><fog mode='linear' linearStart='0.25' linearEnd='0.75'/>",
         graphics::Fog::Mode::Linear, 0.001f, 250.0f, 750.0f, Color(1, 1, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        ASSERT_TRUE(loadText(parser, std::string("<scene formatVersion='1.1'><environment>") + c.environment +
                                         "</environment></scene>"));
        // at(0) fails the test if no scene record came, and the check on the optional makes the
        // dereference after it valid.
        ASSERT_TRUE(records.scenes.at(0).fog.has_value());
        const graphics::Fog& fog = *records.scenes[0].fog;
        EXPECT_EQ(fog.mode, c.mode);
        EXPECT_FLOAT_EQ(fog.density, c.density);
        EXPECT_FLOAT_EQ(fog.start, c.start);
        EXPECT_FLOAT_EQ(fog.end, c.end);
        expectNear(c.colour, fog.colour);
    }
}

TEST(DotSceneParser, GeneratedNamesAvoidEveryNameInTheFile) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    // The written name "node#1" comes after the unnamed node: the generator must still avoid it.
    ASSERT_TRUE(loadText(parser, "<scene formatVersion='1.1'><nodes>"
                                 "<node><node><entity meshFile='a.mesh'/></node></node>"
                                 "<node name='node#1'/>"
                                 "</nodes></scene>"));
    // node#1 is taken by the file, so the outer unnamed node becomes node#2 and the inner one
    // node#3. The entity starts its own count at 1. The written node still fires last, at its
    // place in the document.
    const std::vector<std::string> expected{"node node#2 < ", "node node#3 < node#2", "entity entity#1 < node#3",
                                            "node node#1 < "};
    EXPECT_EQ(expected, records.order);
}

// A camera's record says whether its name is written in the file: a generated one is found in
// no element (the creator locates a camera's diagnostics by it).
TEST(DotSceneParser, ACameraRecordSaysWhetherItsNameIsWritten) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadText(parser, sceneWithNode("<camera name='camera#1'/><camera/><camera name=''/>")));
    ASSERT_EQ(3u, records.cameras.size());
    // The first camera has taken camera#1 by a written name that looks generated, so the count for
    // the unnamed ones starts at 2. An empty name attribute is treated like a missing one and gets
    // camera#3.
    EXPECT_EQ("camera#1", records.cameras[0].name);
    EXPECT_TRUE(records.cameras[0].nameWritten);
    EXPECT_EQ("camera#2", records.cameras[1].name);
    EXPECT_FALSE(records.cameras[1].nameWritten);
    EXPECT_EQ("camera#3", records.cameras[2].name);
    EXPECT_FALSE(records.cameras[2].nameWritten);
}

TEST(DotSceneParser, TrackTargetOnTheCameraWinsOverTheNodes) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    // Camera a has no target of its own and takes over the node's, offset included. Camera b
    // brings its own, which replaces the node's.
    ASSERT_TRUE(loadText(parser, sceneWithNode("<trackTarget nodeName='fromNode'><offset x='0' y='1' z='0'/></trackTarget>"
                                               "<camera name='a'/>"
                                               "<camera name='b'><trackTarget nodeName='own'/></camera>")));
    EXPECT_EQ("fromNode", records.camera("a")->trackTarget);
    expectNear(Vector3(0, 1, 0), records.camera("a")->trackOffset);
    EXPECT_EQ("own", records.camera("b")->trackTarget);
}

TEST(DotSceneParser, SceneLevelCameraInEnvironmentHangsFromTheRoot) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    ASSERT_TRUE(loadText(parser, "<scene formatVersion='1.0'><environment><camera name='c'>"
                                 "<position x='0' y='5' z='0'/></camera></environment></scene>"));
    const auto* camera = records.camera("c");
    ASSERT_NE(nullptr, camera);
    // As with a light, the camera's own position goes into an extra node, found here through the
    // parent name because the parser chose its name.
    const auto* offset = records.node(camera->parentNodeName);
    ASSERT_NE(nullptr, offset);
    EXPECT_EQ(DotSceneParser::ROOT_NODE_NAME, offset->parentNodeName);
    expectNear(Vector3(0, 5, 0), offset->position);
}

TEST(DotSceneParser, ParserIsReusableFromOneLoadToTheNext) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    // The counters for generated names start afresh on each load, so the second document gets
    // node#1 again and not node#2.
    ASSERT_TRUE(loadText(parser, "<scene><nodes><node/></nodes></scene>"));
    ASSERT_TRUE(loadText(parser, "<scene><nodes><node/></nodes></scene>"));
    // The collector keeps its records across loads, so both runs appear in one list.
    const std::vector<std::string> expected{"node node#1 < ", "node node#1 < "};
    EXPECT_EQ(expected, records.order);
    EXPECT_EQ(Version(1, 1, 0), parser.getVersion());
}

// Slots see the one record fired, by reference or as a copy of their own, and what a slot tracks
// still ends its connection.
TEST(DotSceneParser, SlotsTakeTheRecordEitherWayAndKeepWhatTheyTrack) {
    DotSceneParserV1 parser;
    // Addresses of the records as they fired. They are compared and counted, not dereferenced,
    // because a record need not outlive its signal.
    std::vector<const DotSceneParser::NodeDesc*> seen;
    std::vector<std::string> copies;
    auto owner = std::make_shared<int>(0);
    // Subscribed first and therefore called first: the second slot relies on the address this one
    // has just stored. track_foreign ties the connection to owner through a weak pointer, as
    // Boost.Signals2 slots allow for std::shared_ptr.
    ScopedConnection byReference = parser.subscribeToNodeSignal(
        DotSceneParser::NodeSlot([&seen](const DotSceneParser::NodeDesc& d) { seen.push_back(&d); })
            .track_foreign(std::weak_ptr<int>(owner)));
    ScopedConnection byValue = parser.subscribeToNodeSignal([&copies, &seen](DotSceneParser::NodeDesc d) {
        // A slot taking the record by value must get its own object, so its address differs from
        // the one the first slot saw.
        EXPECT_NE(seen.back(), &d);  // a copy of its own
        d.name += "!";               // changes nothing for anyone else
        copies.push_back(d.name);
    });
    ASSERT_TRUE(loadText(parser, "<scene><nodes><node name='a'/><node name='b'/></nodes></scene>"));
    EXPECT_EQ(2u, seen.size());
    EXPECT_EQ((std::vector<std::string>{"a!", "b!"}), copies);
    owner.reset();  // the tracked object is gone: the first slot is called no more
    seen.clear();
    // The first slot no longer stores anything, so this null gives the second slot's seen.back()
    // an element to read; back() on an empty vector is undefined.
    seen.push_back(nullptr);
    ASSERT_TRUE(loadText(parser, "<scene><nodes><node name='c'/></nodes></scene>"));
    // Just the null is left, which shows that the slot with the lost owner was not called for c.
    EXPECT_EQ(1u, seen.size());
    EXPECT_EQ("c!", copies.back());
}

// ---- Bad input

TEST(DotSceneParser, BadNumbersAreLocatedAndNoRecordFires) {
    LogCapture log;
    logging::DiagnosticCollector collector;
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    EXPECT_FALSE(loadFixture(parser, "bad_number.scene"));
    const std::string file = fixture("bad_number.scene");
    // Every bad value is reported; not even the records before the first fire.
    const std::vector<logging::Diagnostic> expected{
        test::diagnostic(3, "loader.dotscene", file, 8, 7, "DotSceneParserV1::readVector",
                         "attribute 'y' of <position> is not a number: \"two\""),
        test::diagnostic(3, "loader.dotscene", file, 12, 7, "DotSceneParserV1::readVector",
                         "attribute 'x' of <scale> is not a number: \"1e999\""),
    };
    EXPECT_EQ(expected, collector.diagnostics());
    // The log must hold the same two errors, formatted, and nothing else at this level.
    EXPECT_EQ((std::vector<LogLine>{{3, "loader.dotscene", expected[0].format()},
                                    {3, "loader.dotscene", expected[1].format()}}),
              log.atLevel(3));
    EXPECT_TRUE(records.order.empty());
}

TEST(DotSceneParser, ABadValueOnTheLastLineFiresNothing) {
    DotSceneParserV1 parser;
    RecordCollector records(parser);
    LogCapture log;
    // Nodes a and b are complete and good when the error turns up on the next line. Firing during
    // the read would already have sent them out.
    EXPECT_FALSE(loadText(parser, "<scene><nodes><node name='a'/><node name='b'/>\n"
                                  "<node name='c'><position x='oops'/></node></nodes></scene>"));
    EXPECT_TRUE(records.order.empty());
}

TEST(DotSceneParser, EveryBadValueIsReportedWhereItIs) {
    // Each case sits on line 2, at column 1 when the bad value's element starts the line.
    const struct {
        const char* name;
        const char* inner;
        // Counted from the element that holds the bad value: <camera name='c'> is 17 characters
        // long, so a child right after it starts at column 18; <light name='l'> has 16, which
        // gives 17.
        unsigned int column;
        // The parser method that raises the diagnostic, without the class name, which is put in
        // front below.
        const char* reporter;
        const char* message;
    } cases[] = {
        {"camera fov", "<camera name='c' fov='wide'/>", 1, "readCamera",
         "attribute 'fov' of <camera> is not a number: \"wide\""},
        {"empty clipping", "<camera name='c'><clipping near=''/></camera>", 18, "readCameraClipping",
         "attribute 'near' of <clipping> is not a number: \"\""},
        {"colour", "<light name='l'><colourDiffuse r='red' g='0' b='0'/></light>", 17, "readColour",
         "attribute 'r' of <colourDiffuse> is not a number: \"red\""},
        {"spot range", "<light name='l'><lightRange inner='?'/></light>", 17, "readLightRange",
         "attribute 'inner' of <lightRange> is not a number: \"?\""},
        {"attenuation", "<light name='l'><lightAttenuation quadric='1,5'/></light>", 17, "readLightAttenuation",
         "attribute 'quadric' of <lightAttenuation> is not a number: \"1,5\""},
        {"nan", "<rotation qw='nan' qx='0' qy='0' qz='0'/>", 1, "readRotation",
         "attribute 'qw' of <rotation> is not a number: \"nan\""},
        {"infinity", "<position x='inf'/>", 1, "readVector", "attribute 'x' of <position> is not a number: \"inf\""},
        {"entity without mesh", "<entity name='e'/>", 1, "readEntity", "<entity> lacks the attribute 'meshFile'"},
        {"axis angle", "<rotation angle='1' axisY='up'/>", 1, "readRotation",
         "attribute 'axisY' of <rotation> is not a number: \"up\""},
        {"light direction", "<light name='l'><normal x='0' y='-' z='0'/></light>", 17, "readVector",
         "attribute 'y' of <normal> is not a number: \"-\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        logging::DiagnosticCollector collector;
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        EXPECT_FALSE(loadText(parser, sceneWithNode(std::string("\n") + c.inner)));
        const logging::Diagnostic expected = test::diagnostic(3, "loader.dotscene", "test.scene", 2, c.column,
                                                              std::string("DotSceneParserV1::") + c.reporter, c.message);
        // One bad value gives exactly one diagnostic, with no follow-up errors from the elements
        // around it.
        EXPECT_EQ(collector.diagnostics(), std::vector<logging::Diagnostic>{expected});
        EXPECT_EQ(log.atLevel(3), (std::vector<LogLine>{{3, "loader.dotscene", expected.format()}}));
        EXPECT_TRUE(records.order.empty());
    }
}

TEST(DotSceneParser, RefusesDocumentsThatAreNotDotScenes) {
    {
        LogCapture log;
        DotSceneParserV1 parser;
        // The document is well-formed XML, so it reaches the parser, which refuses it by its root
        // element.
        EXPECT_FALSE(loadFixture(parser, "not_a_scene.xml"));
        EXPECT_TRUE(log.contains(3, "loader.dotscene",
                                 fixture("not_a_scene.xml") +
                                     ":2:1: DotSceneParserV1::load(): not a dotScene document: the root element is "
                                     "<models>, not <scene>"));
    }
    {
        // No document: the reader that failed to make one has said why.
        LogCapture log;
        DotSceneParserV1 parser;
        EXPECT_FALSE(parser.load(SharedPtr<data::dom::INode>()));
        EXPECT_TRUE(log.lines().empty());
    }
    {
        LogCapture log;
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        EXPECT_FALSE(loadFixture(parser, "truncated.scene"));
        EXPECT_TRUE(records.order.empty());
        // The check names no domain, so an error from the XML reader counts as well as one from
        // the parser.
        EXPECT_FALSE(log.atLevel(3).empty());
    }
}

TEST(DotSceneParser, OddButWellFormedDocuments) {
    // 5000 nines are about 1e5000, while a float ends near 3.4e38, so the case must be refused as
    // a number out of range.
    const std::string longNumber(5000, '9');
    const struct {
        const char* name;
        std::string xml;
        bool loads;
        // Counts what the collector lists in order, which leaves out the scene record: an empty
        // scene still fires that one but counts as 0.
        std::size_t records;
    } cases[] = {
        {"empty scene", "<scene/>", true, 0},
        {"empty nodes", "<scene><nodes/><nodes></nodes></scene>", true, 0},
        {"entity straight under nodes is not an attachment", "<scene><nodes><entity meshFile='a.mesh'/></nodes></scene>",
         true, 0},
        {"node outside nodes", "<scene><node name='stray'/></scene>", true, 0},
        {"text and comments between elements", "<scene>text<!-- c --><nodes>\n<node name='a'>x</node></nodes></scene>",
         true, 1},
        {"unknown children everywhere", "<scene><nodes><node name='a'><gizmo/><entity meshFile='m'><gizmo/></entity>"
                                        "</node></nodes><gizmo/></scene>",
         true, 2},
        {"a number too long for a float", "<scene><nodes><node><position x='" + longNumber + "'/></node></nodes></scene>",
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DotSceneParserV1 parser;
        RecordCollector records(parser);
        EXPECT_EQ(c.loads, loadText(parser, c.xml));
        EXPECT_EQ(c.records, records.order.size());
    }
}

TEST(DotSceneParser, DeepNestingNeedsNoDeepCallStack) {
    // At one call per level, 100000 nested nodes could exhaust the call stack.
    const int depth = 100000;
    std::string xml = "<scene formatVersion='1.1'><nodes>";
    for (int i = 0; i < depth; ++i) xml += "<node name='n" + std::to_string(i) + "'><position x='1'/>";
    for (int i = 0; i < depth; ++i) xml += "</node>";
    xml += "</nodes></scene>";
    DotSceneParserV1 parser;
    std::size_t count = 0;
    // Misplaced records are counted instead of checked one by one, so a mistake gives one failure
    // and not up to 100000.
    std::size_t outOfPlace = 0;  // records not named and parented as their place in the file says
    std::string lastParent;
    ScopedConnection connection = parser.subscribeToNodeSignal([&](DotSceneParser::NodeDesc d) {
        // The record with index count must be the child of the one before it: n5 hangs from n4,
        // and the first one from the root.
        const std::string parent = count == 0 ? DotSceneParser::ROOT_NODE_NAME : "n" + std::to_string(count - 1);
        if (d.name != "n" + std::to_string(count) || d.parentNodeName != parent) ++outOfPlace;
        ++count;
        lastParent = d.parentNodeName;
    });
    EXPECT_TRUE(loadText(parser, xml));
    EXPECT_EQ(static_cast<std::size_t>(depth), count);
    EXPECT_EQ(0u, outOfPlace);
    // The deepest node is n99999, so its parent is n99998.
    EXPECT_EQ("n" + std::to_string(depth - 2), lastParent);
}

// ---- Who holds the document

// A document handed over to load() is freed once it has been read, before the first record
// fires, when nobody else holds it; one the caller keeps (or shares) lives on. A subclass that
// overrides load() is handed the document there, whichever load() the caller called.
TEST(DotSceneParser, ADocumentHandedOverIsFreedBeforeTheRecordsFire) {
    // Overrides just the overload that takes a const reference. A handed-over document must be
    // routed through it too, or the subclass would miss the call.
    struct CountingParser : DotSceneParserV1 {
        bool load(const SharedPtr<data::dom::INode>& document) override {
            ++loads;
            return DotSceneParserV1::load(document);
        }
        int loads = 0;
    };
    const struct {
        const char* name;
        bool handedOver;  // load(std::move(document)) instead of load(document)
        bool alsoHeld;    // somebody else holds the document as well
        bool subclass;    // a parser class that overrides load()
        // True where nobody else holds the document. The subclass gets it by const reference and
        // cannot give it up, so there it lives on while the records fire.
        bool freedWhileFiring;
    } cases[] = {
        {"handed over", true, false, false, true},
        {"kept by the caller", false, false, false, false},
        {"handed over but held elsewhere too", true, true, false, false},
        {"handed over to a subclass with its own load()", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingParser counting;
        DotSceneParserV1 plain;
        // Calls go through the base class, where both overloads of load() are visible; the
        // override in CountingParser hides the other one by name.
        DotSceneParser& parser = c.subclass ? static_cast<DotSceneParser&>(counting) : plain;
        RecordCollector records(parser);
        data::dom::xml::XmlSerializer serializer;
        ASSERT_TRUE(serializer.parseString(sceneWithNode("<camera name='c'/>"), "test.scene"));
        // Taking the node, unlike getDocumentNode(), ends the serializer's own hold, which would
        // otherwise keep the document alive in all cases.
        SharedPtr<data::dom::INode> document = serializer.takeDocumentNode();
        EXPECT_FALSE(serializer.getDocumentNode());  // the serializer holds it no longer
        const SharedPtr<data::dom::INode> other = c.alsoHeld ? document : nullptr;
        // A weak pointer watches the document without holding it, so it does not disturb what is
        // being tested.
        const std::weak_ptr<data::dom::INode> watched = document;
        std::vector<bool> freed;
        // Runs when the node record fires and notes whether the document is already gone. The
        // scene has one node, so the list gets one entry.
        const ScopedConnection connection = parser.subscribeToNodeSignal(
            [&](const DotSceneParser::NodeDesc&) { freed.push_back(watched.expired()); });
        const bool loaded = c.handedOver ? parser.load(std::move(document)) : parser.load(document);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(std::vector<bool>{c.freedWhileFiring}, freed);
        // Handing over empties the caller's pointer even if somebody else keeps the document
        // alive.
        EXPECT_EQ(!c.handedOver, static_cast<bool>(document));
        // The override runs once for a handed-over document: neither skipped nor entered twice.
        EXPECT_EQ(c.subclass ? 1 : 0, counting.loads);
        ASSERT_EQ(1u, records.cameras.size());  // the same records whoever holds the document
        EXPECT_EQ("n", records.cameras[0].parentNodeName);
    }
}

// ---- A record sink

// Logs what it takes, beside the slots, into one shared list.
struct LoggingSink final : DotSceneParser::RecordSink {
    explicit LoggingSink(std::vector<std::string>& into) : log(into) {}
    void takeScene(const DotSceneParser::SceneDesc&) override { log.push_back("sink scene"); }
    void takeNode(const DotSceneParser::NodeDesc& d) override { log.push_back("sink node " + d.name); }
    void takeEntity(const DotSceneParser::EntityDesc& d) override { log.push_back("sink entity " + d.name); }
    void takeCamera(const DotSceneParser::CameraDesc& d) override { log.push_back("sink camera " + d.name); }
    void takeLight(const DotSceneParser::LightDesc& d) override { log.push_back("sink light " + d.name); }
    // Borrowed, not owned: slots and sink write into the same list, so their relative order can be
    // read from it. The list has to outlive the sink.
    std::vector<std::string>& log;
};

// For every file, the sink takes each record the slots get, right after them; a failed load gives
// it nothing either, and once it is taken away it gets no more.
TEST(DotSceneParser, ARecordSinkTakesEveryRecordRightAfterTheSlots) {
    for (const char* file : {"blender2ogre_1_1.scene", "ogremax_1_0.scene", "nested_car.scene", "legacy_1_0_1.scene",
                             "unresolved_tracking.scene", "bad_number.scene", "not_a_scene.xml"}) {
        SCOPED_TRACE(file);
        DotSceneParserV1 parser;
        std::vector<std::string> log;
        std::vector<std::string> expected;
        std::vector<ScopedConnection> connections;
        // Each slot logs itself and predicts the sink line that should follow it. The log matches
        // only if the sink really takes that record next, so the contents of the files need not be
        // known here.
        const auto both = [&](const std::string& what) {
            log.push_back("slot " + what);
            expected.push_back("slot " + what);
            expected.push_back("sink " + what);
        };
        // Kept as scoped connections declared after the lists the slots write to, so they are
        // disconnected before those lists go away.
        connections.emplace_back(
            parser.subscribeToSceneSignal([&](const DotSceneParser::SceneDesc&) { both("scene"); }));
        connections.emplace_back(
            parser.subscribeToNodeSignal([&](const DotSceneParser::NodeDesc& d) { both("node " + d.name); }));
        connections.emplace_back(
            parser.subscribeToEntitySignal([&](const DotSceneParser::EntityDesc& d) { both("entity " + d.name); }));
        connections.emplace_back(
            parser.subscribeToCameraSignal([&](const DotSceneParser::CameraDesc& d) { both("camera " + d.name); }));
        connections.emplace_back(
            parser.subscribeToLightSignal([&](const DotSceneParser::LightDesc& d) { both("light " + d.name); }));
        LoggingSink sink(log);
        // setRecordSink() returns the sink it replaces, which is null the first time.
        EXPECT_EQ(nullptr, parser.setRecordSink(&sink));
        const bool loaded = loadFixture(parser, file);
        EXPECT_EQ(expected, log);
        // A successful load gives at least the scene record, and a failed one gives nothing, so
        // the return value and an empty log must agree.
        EXPECT_EQ(loaded, !log.empty());
        // The parser keeps a plain pointer, so the sink is taken away while it still exists.
        EXPECT_EQ(&sink, parser.setRecordSink(nullptr));
        log.clear();
        expected.clear();
        // The slots are still connected and log as before; a line from the sink would show up by
        // its first four letters.
        loadFixture(parser, file);
        for (const std::string& line : log) EXPECT_EQ("slot", line.substr(0, 4));
    }
}

// The sink is told once, before the first record, how many records of each kind come; a failed
// load tells it nothing.
TEST(DotSceneParser, ARecordSinkIsToldTheCountsBeforeTheRecords) {
    struct CountingSink final : DotSceneParser::RecordSink {
        void takeScene(const DotSceneParser::SceneDesc&) override { taken.push_back('s'); }
        void takeNode(const DotSceneParser::NodeDesc&) override { taken.push_back('n'); }
        void takeEntity(const DotSceneParser::EntityDesc&) override { taken.push_back('e'); }
        void takeCamera(const DotSceneParser::CameraDesc&) override { taken.push_back('c'); }
        void takeLight(const DotSceneParser::LightDesc&) override { taken.push_back('l'); }
        // Optional for a sink, as LoggingSink does without it. Storing how many records were taken
        // so far shows whether the call came early enough.
        void expectRecords(std::size_t nodes, std::size_t entities, std::size_t cameras, std::size_t lights) override {
            told.push_back({taken.size(), nodes, entities, cameras, lights});
        }
        std::string taken;
        std::vector<std::vector<std::size_t>> told;  // records taken before, then the four counts
    };
    for (const char* file : {"blender2ogre_1_1.scene", "ogremax_1_0.scene", "nested_car.scene", "legacy_1_0_1.scene",
                             "bad_number.scene", "not_a_scene.xml"}) {
        SCOPED_TRACE(file);
        DotSceneParserV1 parser;
        CountingSink sink;
        parser.setRecordSink(&sink);
        // A refused document must not announce any counts, since no records follow.
        if (!loadFixture(parser, file)) {
            EXPECT_TRUE(sink.told.empty());
            continue;
        }
        const auto count = [&sink](char kind) {
            return static_cast<std::size_t>(std::count(sink.taken.begin(), sink.taken.end(), kind));
        };
        // One row means the sink was told once, and its leading 0 means before any record, the
        // scene included. The announced counts must equal what was then taken of each kind.
        const std::vector<std::vector<std::size_t>> expected{{0, count('n'), count('e'), count('c'), count('l')}};
        EXPECT_EQ(expected, sink.told);
        // Keeps the comparison from passing with nothing but zeros.
        EXPECT_LT(0u, count('n'));
    }
}

// Beside a sink, a slot subscribed while the records fire (here by the sink, at the first node) hears
// every record of its kind from the next one on, before the sink; one taken away again hears no more.
TEST(DotSceneParser, ASlotSubscribedWhileTheRecordsFireHearsTheRecordsAfter) {
    DotSceneParserV1 slotted;
    RecordCollector collector(slotted);
    ASSERT_TRUE(loadFixture(slotted, "nested_car.scene"));
    std::vector<std::string> nodes;
    // A run with slots alone supplies the node order; cutting at " < " drops the parent, leaving
    // entries such as "node car".
    for (const std::string& line : collector.order) {
        if (line.compare(0, 5, "node ") == 0) nodes.push_back(line.substr(0, line.find(" < ")));
    }
    // The script below subscribes at the first node and disconnects at the third.
    ASSERT_GE(nodes.size(), 3u);

    struct SubscribingSink final : DotSceneParser::RecordSink {
        DotSceneParserV1& parser;
        std::vector<std::string>& log;
        Connection connection;
        SubscribingSink(DotSceneParserV1& p, std::vector<std::string>& l) : parser(p), log(l) {}
        void takeScene(const DotSceneParser::SceneDesc&) override {}
        void takeNode(const DotSceneParser::NodeDesc& d) override {
            // Logged before the size is tested, so the sizes below include this line.
            log.push_back("sink node " + d.name);
            if (log.size() == 1) {
                // Subscribes from inside the firing of the first node. That record's slots have
                // had their turn, so the new slot starts with the second node.
                connection = parser.subscribeToNodeSignal(
                    [this](const DotSceneParser::NodeDesc& n) { log.push_back("slot node " + n.name); });
            } else if (log.size() == 5) {
                // The fifth line is the sink's for the third node, after one sink line for the
                // first node and a slot and sink pair for each of the next two.
                connection.disconnect();
            }
        }
        void takeEntity(const DotSceneParser::EntityDesc&) override {}
        void takeCamera(const DotSceneParser::CameraDesc&) override {}
        void takeLight(const DotSceneParser::LightDesc&) override {}
    };
    DotSceneParserV1 parser;
    std::vector<std::string> log;
    SubscribingSink sink(parser, log);
    parser.setRecordSink(&sink);
    ASSERT_TRUE(loadFixture(parser, "nested_car.scene"));
    std::vector<std::string> expected{"sink " + nodes[0], "slot " + nodes[1], "sink " + nodes[1], "slot " + nodes[2],
                                      "sink " + nodes[2]};
    // After the disconnect the sink goes on alone to the end.
    for (std::size_t i = 3; i < nodes.size(); ++i) expected.push_back("sink " + nodes[i]);
    EXPECT_EQ(expected, log);
}

// With nothing connected, the sink alone takes the records, in the order the slots would get them.
TEST(DotSceneParser, ARecordSinkAloneTakesTheRecordsInTheirOrder) {
    DotSceneParserV1 slotted;
    RecordCollector collector(slotted);
    ASSERT_TRUE(loadFixture(slotted, "nested_car.scene"));
    DotSceneParserV1 parser;
    std::vector<std::string> log;
    LoggingSink sink(log);
    parser.setRecordSink(&sink);
    ASSERT_TRUE(loadFixture(parser, "nested_car.scene"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("sink scene", log.front());
    std::vector<std::string> names;
    // The collector's order has no scene entry, so the sink's first line is checked on its own and
    // skipped in the comparison.
    for (const std::string& line : collector.order) names.push_back("sink " + line.substr(0, line.find(" < ")));
    EXPECT_EQ(names, std::vector<std::string>(log.begin() + 1, log.end()));
}

}  // namespace
}  // namespace test
}  // namespace ovra
