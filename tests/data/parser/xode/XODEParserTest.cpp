/*
 * Checks which records XODEParserV1 makes of XODE documents, and which messages it logs about
 * content it cannot use. A typical test builds a parser, connects a collector to it and then loads
 * a fixture or inline text; the collector has to come first, because records are delivered while
 * load() runs. Inline text mostly passes through document(), which fixes the line it starts on and
 * so the places expected in messages. An error makes the load fail without firing a record, while
 * a warning lets it go on. The last tests cover who holds the document during firing and how a
 * record sink works beside the signals.
 */
#include "XODERecordCollector.h"

#include "support/LogCapture.h"

#include <ovra/base/DiagnosticCollector.h>

#include <ovra/base/Math.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ovra {
namespace test {
namespace {

using data::parser::xode::XODEParserV1;
using physics::IBody;
using physics::IJoint;
using physics::IShape;

// Stands for the static world where a record names a parent body or a joint's actor. It is a
// reference, so nothing is copied during static initialisation, when the string it names may not
// be built yet.
const std::string& kEnvironment = XODEParser::ENVIRONMENT_NAME;

// The tolerance is absolute and holds for each component on its own. The default of 1e-5 leaves
// room for float rounding in composed rotations, where a result such as 0 rarely comes out
// exactly.
void expectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// An unchecked cast: the caller must already know the kind of the shape, as a wrong T is undefined
// behaviour and not a failed test. The overload below does the same for joints; the type of the
// shared pointer picks between them.
template <class T>
const T& as(const SharedPtr<IShape::Desc>& shape) {
    return static_cast<const T&>(*shape);
}

template <class T>
const T& as(const SharedPtr<IJoint::DescBase>& joint) {
    return static_cast<const T&>(*joint);
}

// A minimal document around `content`, which starts on line 4.
std::string document(const std::string& content) {
    return "<?xml version=\"1.0\"?>\n<xode version=\"1.0r23\">\n<world><space name=\"s\">\n" + content +
           "\n</space></world>\n</xode>\n";
}

// ---- Real files

TEST(XODEParser, FiresRecordsInDocumentOrderAndParseEndedLast) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "drop_test.xode"));
    // The order is part of the contract: a body comes before its mass and its geom, so a receiver
    // can create the body before attaching anything to it, and a material comes right after the
    // geom it belongs to.
    EXPECT_EQ(records.order, (std::vector<std::string>{"geom floor", "material concrete", "body crate", "mass crate",
                                                       "geom crate-shape", "material wood", "body ball", "mass ball",
                                                       "geom ball-shape", "ended"}));
    // Level 3 holds the errors and level 4 the warnings; this fixture must give neither.
    EXPECT_TRUE(log.atLevel(3).empty());
    EXPECT_TRUE(log.atLevel(4).empty());
}

TEST(XODEParser, ReadsBodiesGeomsMassesAndMaterials) {
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "drop_test.xode"));

    const XODEParser::BodyDesc& crate = *records.body("crate");
    EXPECT_EQ(crate.parentName, kEnvironment);
    expectNear({0.0f, 3.0f, 0.0f}, crate.transform.position);
    const Quaternion expected = Quaternion::fromAxisAngle({0, 1, 0}, 30.0f * Math::fDeg2Rad);
    // The dot product of two unit quaternions is 1 when they are equal. The negated quaternion
    // describes the same rotation but gives -1, so this check fixes the sign as well as the 30
    // degree turn.
    EXPECT_NEAR(crate.transform.orientation.dot(expected), 1.0f, 1e-5f);
    const XODEParser::BodyDesc& ball = *records.body("ball");
    expectNear({0.0f, -1.0f, 0.0f}, ball.linearVelocity);
    EXPECT_TRUE(ball.gravityMode);

    // The floor is static; the crate's geom sits at its body's origin.
    const XODEParser::GeomDesc& floor = records.geoms[0];
    EXPECT_EQ(floor.parentName, kEnvironment);
    EXPECT_EQ(floor.spaceName, "arena");
    EXPECT_EQ(floor.shapeDesc->getKind(), IShape::Kind::Plane);
    const XODEParser::GeomDesc& crateShape = records.geoms[1];
    EXPECT_EQ(crateShape.parentName, "crate");
    expectNear({1, 1, 1}, as<IShape::BoxDesc>(crateShape.shapeDesc).size);
    // A geom record carries two placements. The one in shapeDesc is relative to the body, here
    // zero, and the one in transform is in the world, here the body's own (0, 3, 0).
    expectNear({0, 0, 0}, crateShape.shapeDesc->position);
    expectNear({0.0f, 3.0f, 0.0f}, crateShape.transform.position);

    ASSERT_EQ(records.masses.size(), 2u);
    // The cast holds for masses described by a shape. A mass given by explicit parameters is
    // another type, told apart by getKind().
    const auto& crateMass = static_cast<const IBody::ShapeMassDesc&>(*records.masses[0].massDesc);
    EXPECT_EQ(records.masses[0].parentName, "crate");
    EXPECT_FLOAT_EQ(crateMass.density, 200.0f);
    EXPECT_EQ(crateMass.shape->getKind(), IShape::Kind::Box);
    // <mass><adjust total="2"/></mass>: the default sphere, rescaled.
    const auto& ballMass = static_cast<const IBody::ShapeMassDesc&>(*records.masses[1].massDesc);
    EXPECT_EQ(ballMass.shape->getKind(), IShape::Kind::Sphere);
    EXPECT_FLOAT_EQ(ballMass.adjustTotal, 2.0f);

    ASSERT_EQ(records.materials.size(), 2u);
    EXPECT_EQ(records.materials[1].name, "wood");
    EXPECT_EQ(records.materials[1].parentName, "crate-shape");
    EXPECT_FLOAT_EQ(records.materials[1].materialProperties.friction, 0.6f);
    EXPECT_FLOAT_EQ(records.materials[1].materialProperties.bounce, 0.1f);
}

TEST(XODEParser, ResolvesJointLinksAnchorsAndAxes) {
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "pendulum.xode"));
    // A joint inside a body with no links pins that body to the world.
    const XODEParser::JointDesc& pivot = *records.joint("pivot");
    EXPECT_EQ(pivot.actor0Name, "arm");
    EXPECT_EQ(pivot.actor1Name, kEnvironment);
    EXPECT_EQ(pivot.parentName, "arm");
    // Stops the test before the cast below if the joint is of another kind.
    ASSERT_EQ(pivot.jointDesc->getKind(), IJoint::Kind::Hinge);
    const auto& hinge = as<IJoint::HingeDesc>(pivot.jointDesc);
    expectNear({0.0f, 2.5f, 0.0f}, hinge.anchor);
    expectNear({0, 0, 1}, hinge.axis.direction);
    // Axis parameters are optional values and must be set before they are dereferenced. One that
    // was not read, as bounce below, stays empty instead of turning into a default number, so a
    // receiver can tell "not given" from zero.
    EXPECT_FLOAT_EQ(*hinge.axis.lowStop, -1.2f);
    EXPECT_FLOAT_EQ(*hinge.axis.highStop, 1.2f);
    EXPECT_FLOAT_EQ(*hinge.axis.velocity, 0.5f);
    EXPECT_FLOAT_EQ(*hinge.axis.maxForce, 0.2f);
    EXPECT_FALSE(hinge.axis.bounce.has_value());

    const XODEParser::JointDesc& weld = *records.joint("weld");
    EXPECT_EQ(weld.actor0Name, "arm");
    EXPECT_EQ(weld.actor1Name, "bob");
    EXPECT_EQ(weld.jointDesc->getKind(), IJoint::Kind::Fixed);
    // Unnamed geoms keep the empty name and still land on their bodies.
    ASSERT_EQ(records.geoms.size(), 2u);
    EXPECT_EQ(records.geoms[0].name, "");
    EXPECT_EQ(records.geoms[0].parentName, "arm");
}

TEST(XODEParser, ComposesNestedTransformsToWorldAndBodyFrames) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "vehicle.xode"));
    EXPECT_TRUE(log.atLevel(3).empty());
    // The indices used in this test and the next count from this list: geoms[2] is hull, geoms[3]
    // mast-base, geoms[4] the first tyre, and masses[3] belongs to mast. Geom names may repeat, as
    // "tyre" does, and "geom " with nothing after the space is an unnamed geom. A record added to
    // the fixture shifts these indices.
    EXPECT_EQ(records.order,
              (std::vector<std::string>{"geom floor", "geom ramp", "body chassis", "mass chassis", "geom hull",
                                        "geom mast-base", "body wheel-fl", "mass wheel-fl", "geom tyre",
                                        "joint steer-fl", "body wheel-fr", "mass wheel-fr", "geom tyre", "body mast",
                                        "mass mast", "geom ", "body trailer", "mass trailer", "geom ", "body flag",
                                        "geom ", "joint mast-slide", "joint hitch", "joint flag-pin",
                                        "joint steer-fr", "ended"}));
    // The group turns its contents 90 degrees about Y (x goes to -z) and moves them by x = 10.
    expectNear({10.0f, 0.6f, 0.0f}, records.body("chassis")->transform.position);
    // From the chassis to the wheel is (0.6, -0.3, -0.8) in world axes. The quarter turn sends x
    // to -z and z to x, so undoing it gives an offset of (0.8, -0.3, 0.6) in the group's axes. A
    // turn in the wrong sense, or one left out, would give other x and z values here.
    expectNear({10.6f, 0.3f, -0.8f}, records.body("wheel-fl")->transform.position);
    expectNear({9.4f, 0.3f, -0.8f}, records.body("wheel-fr")->transform.position);  // matrix form
    expectNear({10.0f, 1.7f, -0.8f}, records.body("mast")->transform.position);
    expectNear({10.0f, 0.6f, 2.0f}, records.body("trailer")->transform.position);
    const Vector3 turned = records.body("wheel-fl")->transform.orientation * Vector3(1, 0, 0);
    // The wheel inherits the group's turn in its orientation too, not just in its position: its x
    // axis ends up along -z.
    expectNear({0, 0, -1}, turned);
    EXPECT_EQ(records.body("wheel-fl")->parentName, "chassis");

    // Attached geoms are placed relative to their body, not the world.
    expectNear({0.8f, 0.6f, 0.0f}, records.geoms[3].shapeDesc->position);
    EXPECT_EQ(records.geoms[3].parentName, "chassis");
    EXPECT_EQ(records.geoms[4].parentName, "wheel-fl");
    expectNear({0, 0, 0}, records.geoms[4].shapeDesc->position);
    EXPECT_EQ(records.geoms[2].spaceName, "cart-space");

    const XODEParser::JointDesc& steer = *records.joint("steer-fl");
    EXPECT_EQ(steer.actor0Name, "chassis");
    EXPECT_EQ(steer.actor1Name, "wheel-fl");  // the missing link2 is the enclosing body
    const auto& hinge2 = as<IJoint::Hinge2Desc>(steer.jointDesc);
    // The anchor equals the wheel's own world position because its offset in that frame is zero.
    expectNear({10.6f, 0.3f, -0.8f}, hinge2.anchor);  // relative anchor, in the wheel's frame
    expectNear({0, 1, 0}, hinge2.axis1.direction);    // axes are world directions
    EXPECT_FLOAT_EQ(*hinge2.axis1.suspensionERP, 0.4f);
    EXPECT_FLOAT_EQ(*hinge2.axis1.suspensionCFM, 0.01f);
    EXPECT_FLOAT_EQ(*hinge2.axis2.maxForce, 10.0f);

    EXPECT_EQ(records.joint("mast-slide")->jointDesc->getKind(), IJoint::Kind::Slider);
    EXPECT_FLOAT_EQ(*as<IJoint::SliderDesc>(records.joint("mast-slide")->jointDesc).axis.highStop, 0.5f);
    const auto& hitch = as<IJoint::UniversalDesc>(records.joint("hitch")->jointDesc);
    expectNear({10.0f, 0.6f, 1.25f}, hitch.anchor);
    expectNear({0, 1, 0}, hitch.axis2.direction);
    EXPECT_EQ(records.joint("flag-pin")->jointDesc->getKind(), IJoint::Kind::Ball);
    EXPECT_EQ(records.joint("flag-pin")->actor1Name, "flag");
}

TEST(XODEParser, ReadsCompositeAndExplicitMassesAndTriMeshes) {
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "vehicle.xode"));
    const auto& chassis = static_cast<const IBody::ShapeMassDesc&>(*records.masses[0].massDesc);
    EXPECT_FLOAT_EQ(chassis.density, 100.0f);
    // Density, adjusted total and parts are handed on side by side. The record does not work out a
    // combined mass: the density stays 100 although the total is to become 30, and the nested mass
    // below stays a description of its own with its own position.
    EXPECT_FLOAT_EQ(chassis.adjustTotal, 30.0f);
    ASSERT_EQ(chassis.parts.size(), 1u);
    expectNear({0.0f, 0.5f, 0.0f}, chassis.parts[0]->position);
    EXPECT_EQ(static_cast<const IBody::ShapeMassDesc&>(*chassis.parts[0]).shape->getKind(), IShape::Kind::Sphere);

    // Checked before the cast below, since a mass of this kind has no shape and is a different
    // type from the ones above.
    ASSERT_EQ(records.masses[3].massDesc->getKind(), IBody::MassDesc::Kind::Parameters);
    const auto& mast = static_cast<const IBody::ParametersMassDesc&>(*records.masses[3].massDesc);
    EXPECT_FLOAT_EQ(mast.total, 2.0f);
    EXPECT_FLOAT_EQ(mast.inertia[1], 0.01f);

    // Written 1-based; the record is 0-based.
    const auto& ramp = as<IShape::TriMeshDesc>(records.geoms[1].shapeDesc);
    EXPECT_EQ(ramp.vertices.size(), 4u);
    // The first triangle 0, 2, 1 stands for the vertices written as 1, 3, 2. With four vertices
    // the written indices run from 1 to 4 and those in the record from 0 to 3, so the 3 here is
    // the last valid one.
    EXPECT_EQ(ramp.indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
}

TEST(XODEParser, LoadsWhatRealExportersWrite) {
    // Latin-1 declaration, unnamed joints, one geom name in three bodies, a mass shape that
    // differs from the collision shape, a floor normal of length 2, a comment after the root.
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "walker.xode"));
    EXPECT_TRUE(log.atLevel(3).empty());
    ASSERT_EQ(records.bodies.size(), 3u);
    ASSERT_EQ(records.geoms.size(), 4u);
    EXPECT_EQ(records.geoms[0].name, "bone");
    EXPECT_EQ(records.geoms[1].name, "bone");
    EXPECT_EQ(records.geoms[0].parentName, "pelvis");
    EXPECT_EQ(records.geoms[2].parentName, "thigh_r");
    EXPECT_EQ(records.geoms[0].shapeDesc->getKind(), IShape::Kind::Box);
    EXPECT_EQ(static_cast<const IBody::ShapeMassDesc&>(*records.masses[0].massDesc).shape->getKind(),
              IShape::Kind::Capsule);
    const auto& floor = as<IShape::PlaneDesc>(records.geoms[3].shapeDesc);
    // The normal must come out at unit length, whatever length the file gives it.
    expectNear({0, 1, 0}, floor.normal);
    EXPECT_FLOAT_EQ(floor.distance, 0.0f);
    ASSERT_EQ(records.joints.size(), 2u);
    EXPECT_EQ(records.joints[0].name, "");
    EXPECT_EQ(records.joints[1].actor1Name, "thigh_r");
}

// ---- Transforms

TEST(XODEParser, ReadsEveryRotationForm) {
    // Orientations are checked by the axis they turn, which needs no knowledge of how they are
    // stored. The order case tells Rx Ry Rz from its reverse: applied to y, the turn about Y
    // changes nothing and the one about X gives z, whereas turning about X first gives z and then
    // about Y gives x. The quaternion (0, 0, 1, 1) has length root 2 and the axis (0, 0, 2) length
    // 2, so both cases come out right only after scaling to length 1.
    const struct {
        const char* name;
        const char* transform;
        Vector3 position;
        Vector3 axis;     // turned by the orientation...
        Vector3 turned;   // ...into this
    } cases[] = {
        {"euler degrees", "<rotation><euler x=\"90\" y=\"0\" z=\"0\" aformat=\"degrees\"/></rotation>", {}, {0, 1, 0},
         {0, 0, 1}},
        {"euler radians by default", "<rotation><euler x=\"0\" y=\"0\" z=\"1.5707963\"/></rotation>", {}, {1, 0, 0},
         {0, 1, 0}},
        {"euler order: Rx Ry Rz", "<rotation><euler x=\"90\" y=\"90\" z=\"0\" aformat=\"degrees\"/></rotation>", {},
         {0, 1, 0}, {0, 0, 1}},
        {"quaternion x y z w, normalised", "<rotation><quaternion x=\"0\" y=\"0\" z=\"1\" w=\"1\"/></rotation>", {},
         {1, 0, 0}, {0, 1, 0}},
        {"axisangle", "<rotation><axisangle x=\"0\" y=\"0\" z=\"2\" angle=\"90\" aformat=\"degrees\"/></rotation>",
         {}, {1, 0, 0}, {0, 1, 0}},
        {"matrix, translation in column 3",
         "<matrix m00=\"0\" m01=\"-1\" m02=\"0\" m03=\"1\" m10=\"1\" m11=\"0\" m12=\"0\" m13=\"0\" m20=\"0\" "
         "m21=\"0\" m22=\"1\" m23=\"0\" m30=\"0\" m31=\"0\" m32=\"0\" m33=\"1\"/>",
         {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"matrix4f, translation in row 3", "<matrix4f m30=\"2\" m31=\"3\" m32=\"0\"/>", {2, 3, 0}, {1, 0, 0},
         {1, 0, 0}},
        {"position and rotation", "<position x=\"1\" y=\"2\" z=\"3\"/>", {1, 2, 3}, {1, 0, 0}, {1, 0, 0}},
        {"the first position and rotation count",
         "<rotation><euler x=\"0\" y=\"0\" z=\"90\" aformat=\"degrees\"/></rotation><position x=\"1\"/>"
         "<rotation><euler x=\"90\" y=\"0\" z=\"0\" aformat=\"degrees\"/></rotation><position x=\"7\"/>",
         {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XODEParserV1 parser;
        XODERecordCollector records(parser);
        ASSERT_TRUE(loadXodeText(parser, document(std::string("<body name=\"b\"><transform>") + c.transform +
                                                  "</transform></body>")));
        ASSERT_EQ(records.bodies.size(), 1u);
        // In the last case the element read second has x = 7; getting 1 shows that a later
        // <position> does not replace the first one. The matrix cases differ in where they keep
        // the translation: m03 for <matrix>, and m30 with its neighbours for <matrix4f>.
        expectNear(c.position, records.bodies[0].transform.position);
        expectNear(c.turned, records.bodies[0].transform.orientation * c.axis);
    }
}

TEST(XODEParser, EulerConventionCanFollowPyODE) {
    XODEParserV1 parser;
    // Chosen before the load, because the angles become an orientation while the document is read
    // and the record no longer holds them.
    parser.setEulerConvention(XODEParserV1::EulerConvention::PyODE);
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser, document("<body name=\"b\"><transform><rotation><euler x=\"90\" y=\"0\" z=\"0\" "
                                              "aformat=\"degrees\"/></rotation></transform></body>")));
    // The same 90 degrees about X take y to +z in the default convention, as the first case of
    // ReadsEveryRotationForm shows. Here they take it to -z, the opposite sense of turning.
    expectNear({0, 0, -1}, records.bodies[0].transform.orientation * Vector3(0, 1, 0));
}

TEST(XODEParser, AbsoluteAndScaledFrames) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser, document(R"(<group><transform scale="2"><position x="5" y="0" z="0"/></transform>
<body name="scaled"><transform><position x="1" y="0" z="0"/></transform>
<geom name="g"><transform><position x="0" y="1" z="0"/></transform><sphere radius="0.5"/></geom></body>
<body name="absolute"><transform absolute="true"><position x="1" y="0" z="0"/></transform></body>
</group>)")));
    // The group's scale stretches the positions inside it, and its geom's offset inside the body.
    expectNear({7, 0, 0}, records.body("scaled")->transform.position);
    // The scale reaches through the body to its geom: the offset of 1 in y becomes 2, still
    // measured from the body.
    expectNear({0, 2, 0}, records.geoms[0].shapeDesc->position);
    EXPECT_FLOAT_EQ(as<IShape::SphereDesc>(records.geoms[0].shapeDesc).radius, 0.5f);  // sizes are kept
    // An absolute transform starts again from the world, so neither the group's 5 nor its scale
    // applies; a relative one would give 7 here as well.
    expectNear({1, 0, 0}, records.body("absolute")->transform.position);
    // One warning for the one scale attribute, not one for each position it moves.
    ASSERT_EQ(log.atLevel(4).size(), 1u);
    EXPECT_NE(std::get<2>(log.atLevel(4)[0]).find("XODEParserV1::readTransform(): scale 2 moves the positions"),
              std::string::npos);
}

// ---- Names and links

TEST(XODEParser, LinksMayNameBodiesDeclaredLaterAndUnnamedBodiesGetNames) {
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser, document(R"(<joint name="early"><link1 body="late"/><ball><anchor x="0" y="0" z="0"/></ball></joint>
<body name="late"/>
<body><joint name="inner"><link2 body="late"/><hinge><anchor x="0" y="0" z="0"/><axis x="1" y="0" z="0"/></hinge></joint></body>)")));
    EXPECT_EQ(records.joint("early")->actor0Name, "late");
    EXPECT_EQ(records.joint("early")->actor1Name, kEnvironment);  // link1 only, outside any body
    ASSERT_EQ(records.bodies.size(), 2u);
    // An unnamed body is named by the line and column of its element, which gives joints something
    // to refer to. Any line added before it in the text changes this name.
    EXPECT_EQ(records.bodies[1].name, "body@6:1");
    // The joint leaves out link1, and the body around it takes that place, under its made-up name.
    EXPECT_EQ(records.joint("inner")->actor0Name, "body@6:1");
    EXPECT_EQ(records.joint("inner")->actor1Name, "late");
}

// Among many bodies, every link finds its body wherever it is declared, and a name declared twice
// among them is still told apart from new ones.
TEST(XODEParser, LinksFindTheirBodiesAmongManyAndDuplicatesAmongManyAreWarnedAbout) {
    std::string content;
    // Names run from b0 to b299; the second b150 added below is a body of its own and brings the
    // count to 301.
    for (int i = 0; i < 300; ++i) content += "<body name=\"b" + std::to_string(i) + "\"/>";
    content += "<body name=\"b150\"/>";
    // Takes i = 0, 7, ... 294, which is 43 joints. Each links b<i> to its mirror b<299-i>, so
    // links point both forwards and backwards through the list. As 299 is odd, i and 299 - i never
    // meet, and no joint links a body to itself, which would be an error.
    for (int i = 0; i < 300; i += 7) {
        content += "<joint name=\"j" + std::to_string(i) + "\"><link1 body=\"b" + std::to_string(i) +
                   "\"/><link2 body=\"b" + std::to_string(299 - i) + "\"/><fixed/></joint>";
    }
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser, document(content)));
    EXPECT_EQ(records.bodies.size(), 301u);
    EXPECT_EQ(records.joints.size(), 43u);
    // The mirror of 294 is 299 - 294 = 5.
    EXPECT_EQ(records.joint("j294")->actor1Name, "b5");
    ASSERT_EQ(log.atLevel(4).size(), 1u);
    EXPECT_NE(std::get<2>(log.atLevel(4)[0]).find("a body called 'b150' exists already"), std::string::npos);
    // The last body is b299, so b300 is one past the end: a large number of bodies must not turn
    // an unknown name into a match.
    EXPECT_FALSE(loadXodeText(parser, document(content + "<joint><link1 body=\"b300\"/><fixed/></joint>")));
}

TEST(XODEParser, SkipsWhatItCannotUseWithAWarning) {
    // The counts say what survives. A cone or an <amotor> drops the geom or joint as a whole,
    // while a hinge without an anchor and a plane inside a body are kept in a changed form. A null
    // warning means the content must pass in silence, as with an extension that is not a material.
    // The last case has three bodies but expects one warning, for the second "twin".
    const struct {
        const char* name;
        const char* content;
        std::size_t geoms, joints, materials;
        const char* warning;
    } cases[] = {
        {"cone geom", "<geom name=\"c\"><cone radius=\"1\" length=\"2\"/></geom>", 0, 0, 0,
         "XODEParserV1::readShape(): <cone> shapes are not supported; skipped"},
        {"ray geom", "<geom name=\"r\"><ray length=\"2\"/></geom>", 0, 0, 0,
         "XODEParserV1::readShape(): <ray> shapes are not supported; skipped"},
        {"geom without shape", "<geom name=\"e\"/>", 0, 0, 0, "XODEParserV1::readGeom(): <geom> has no shape; skipped"},
        {"amotor", "<body name=\"b\"/><joint><link1 body=\"b\"/><amotor><axis x=\"1\" y=\"0\" z=\"0\"/></amotor></joint>",
         0, 0, 0, "XODEParserV1::readJoint(): <amotor> joints are not supported; joint skipped"},
        {"unknown element", "<lamp/><geom><sphere radius=\"1\"/></geom>", 1, 0, 0,
         "XODEParserV1::readSpace(): unknown element <lamp> in <space> skipped"},
        {"material outside a geom", "<body name=\"b\"><ext><material name=\"m\"/></ext></body>", 0, 0, 0,
         "XODEParserV1::readExtension(): a <material> extension means something only inside a <geom>; ignored"},
        {"plane in a body", "<body name=\"b\"><geom><plane a=\"0\" b=\"1\" c=\"0\" d=\"0\"/></geom></body>", 1, 0, 0,
         "XODEParserV1::readGeom(): a <plane> cannot move with body 'b'; it is made static"},
        {"hinge without anchor",
         "<body name=\"b\"><joint><hinge><axis x=\"1\" y=\"0\" z=\"0\"/></hinge></joint></body>", 0, 1, 0,
         "XODEParserV1::readHinge(): <hinge> has no <anchor>; using the origin of the joint's parent frame"},
        {"other extensions", "<geom name=\"g\"><ext><mesh file=\"a.mesh\"/></ext><sphere radius=\"1\"/></geom>", 1, 0, 0,
         nullptr},
        {"two bodies of one name", "<body name=\"twin\"/><body name=\"twin\"/><body name=\"other\"/>", 0, 0, 0,
         "XODEParserV1::readBody(): a body called 'twin' exists already; geoms, masses and joints naming it get this "
         "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        XODEParserV1 parser;
        XODERecordCollector records(parser);
        // Unusable content of this sort is no error: the load succeeds and the rest of the
        // document is still delivered.
        ASSERT_TRUE(loadXodeText(parser, document(c.content)));
        EXPECT_EQ(records.geoms.size(), c.geoms);
        EXPECT_EQ(records.joints.size(), c.joints);
        EXPECT_EQ(records.materials.size(), c.materials);
        EXPECT_TRUE(log.atLevel(3).empty());
        if (c.warning == nullptr) {
            EXPECT_TRUE(log.atLevel(4).empty());
            continue;
        }
        const auto warnings = log.atLevel(4);
        ASSERT_EQ(warnings.size(), 1u);
        const std::string& text = std::get<2>(warnings[0]);
        EXPECT_EQ(std::get<1>(warnings[0]), "loader.xode");
        // With position 0, rfind looks for a match at the very start, so this is a "begins with"
        // test. The line is fixed at 4 since each content is a single line; the column is left
        // open here because it differs from case to case.
        EXPECT_EQ(text.rfind("inline.xode:4:", 0), 0u) << text;
        // The leading ": " ties the message to the end of the location, so the reporter's name has
        // to follow it directly.
        EXPECT_NE(text.find(std::string(": ") + c.warning), std::string::npos) << text;
    }
}

TEST(XODEParser, KeepsFiniteRotationJointGroupsAndEveryMassOfABody) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "kept_content.xode"));

    EXPECT_FALSE(records.body("torso")->finiteRotation);
    const XODEParser::BodyDesc& wheel = *records.body("wheel");
    EXPECT_TRUE(wheel.finiteRotation);
    expectNear({0, 0, 1}, wheel.finiteRotationAxis);

    // Each <mass> of a body is a record of its own, in file order.
    std::vector<std::string> owners;
    for (const auto& mass : records.masses) owners.push_back(mass.parentName);
    // The torso stands twice because it has two <mass> elements; they are neither merged nor is
    // the first replaced by the second.
    EXPECT_EQ(owners, (std::vector<std::string>{"torso", "torso", "neck", "wheel"}));

    EXPECT_EQ(records.joint("lower")->groupName, "spine");
    EXPECT_EQ(records.joint("upper")->groupName, "spine");
    EXPECT_EQ(records.joint("axle")->groupName, "jointgroup@33:1");  // unnamed: named by its place
    EXPECT_EQ(records.joint("loose")->groupName, "");
    // Warnings are left out here on purpose: this fixture does give some, and the next test lists
    // them.
    EXPECT_TRUE(log.atLevel(3).empty());
}

TEST(XODEParser, ReportsASecondWorldAndWhatASkippedGeomHoldsAtTheirLines) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "kept_content.xode"));
    std::vector<std::string> warnings;
    for (const auto& line : log.atLevel(4)) {
        const std::string& text = std::get<2>(line);
        // Cuts off what stands before the file name, such as the directory, which depends on where
        // the test data lies. A message without the file name makes substr() throw, and the test
        // fails.
        warnings.push_back(text.substr(text.find("kept_content.xode:")));
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "kept_content.xode:39:1: XODEParserV1::readShape(): <ray> shapes are not supported; skipped",
                            "kept_content.xode:40:1: XODEParserV1::readGeom(): <geom> inside the skipped <ray> geom "
                            "(line 37) is kept, as a static shape",
                            "kept_content.xode:44:1: XODEParserV1::readXODE(): a second <world>; its content joins that "
                            "of the first (line 6) in the one physics world",
                        }));
    // Both are still there: the marker as a static shape, the second world's floor.
    ASSERT_EQ(records.geoms.size(), 6u);
    EXPECT_EQ(records.geoms[4].name, "marker");
    EXPECT_EQ(records.geoms[4].parentName, kEnvironment);
    expectNear({0.0f, 0.5f, 0.0f}, records.geoms[4].shapeDesc->position);
    EXPECT_EQ(records.geoms[5].name, "floor");
}

TEST(XODEParser, FiniteRotationModeOtherThanZeroOrOneIsWarnedAbout) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser, document("<body name=\"b\"><finiteRotation mode=\"2\"/></body>")));
    // An odd mode falls back to the ordinary rotation instead of failing the load; it does not
    // count as "anything but zero is true".
    EXPECT_FALSE(records.body("b")->finiteRotation);
    ASSERT_EQ(log.atLevel(4).size(), 1u);
    EXPECT_NE(std::get<2>(log.atLevel(4)[0])
                  .find("inline.xode:4:16: XODEParserV1::readBody(): attribute 'mode' of <finiteRotation> must be 0 or "
                        "1: \"2\"; rotation stays infinitesimal"),
              std::string::npos);
}

TEST(XODEParser, GeomPlaneFromAStaticGeomOrABodyGoesToTheEnvironment) {
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    LogCapture log;
    ASSERT_TRUE(loadXodeText(parser, document("<geom name=\"wall\"><transform><position x=\"3\" y=\"1\" z=\"0\"/>"
                                              "</transform><box sizex=\"1\" sizey=\"2\" sizez=\"3\"/></geom>")));
    // No body encloses this geom; the space around it in document() groups geoms and does not
    // count as a parent.
    EXPECT_EQ(records.geoms[0].parentName, kEnvironment);
    expectNear({3, 1, 0}, records.geoms[0].shapeDesc->position);  // static: world placement
}

TEST(XODEParser, MaterialNameDefaultsToItsGeoms) {
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser, document("<geom name=\"ice\"><ext><material friction=\"0.05\"/></ext>"
                                              "<box sizex=\"1\" sizey=\"1\" sizez=\"1\"/></geom>")));
    // The extension stands before the box in the text, yet the geom's record comes first, so a
    // receiver knows the geom by the time its material arrives. The material has no name of its
    // own and takes "ice" from the geom.
    EXPECT_EQ(records.order, (std::vector<std::string>{"geom ice", "material ice", "ended"}));
    EXPECT_FLOAT_EQ(records.materials[0].materialProperties.friction, 0.05f);
    // A bounce that is not given reads as 0.
    EXPECT_FLOAT_EQ(records.materials[0].materialProperties.bounce, 0.0f);
}

// ---- Errors

TEST(XODEParser, ReportsBadValuesWithTheirLocationAndFiresNothing) {
    // Each case holds a single mistake, so exactly one error is expected. The range (0, 1e+07]
    // leaves out zero and takes in its upper end: 0, -2 and 1e9 all fail. Messages quote the text
    // as written, "-0.5e1" and not -5, and give a triangle's index as written, so 9 is set against
    // 3 vertices. A joint with no links outside a body has the world at both ends, hence "links
    // the world to itself".
    const struct {
        const char* name;
        const char* content;  // starts on line 4
        unsigned int line;
        const char* message;  // after "inline.xode:<line>:<column>: "
    } cases[] = {
        {"number that is not a number", "<geom><box sizex=\"abc\" sizey=\"1\" sizez=\"1\"/></geom>", 4,
         "XODEParserV1::readShape(): attribute 'sizex' of <box> is not a number: \"abc\""},
        {"number with trailing text", "<body name=\"b\"><transform><position x=\"1.5m\"/></transform></body>", 4,
         "XODEParserV1::readTransform(): attribute 'x' of <position> is not a number: \"1.5m\""},
        {"not finite", "<geom><sphere radius=\"nan\"/></geom>", 4,
         "XODEParserV1::readShape(): attribute 'radius' of <sphere> is not a number: \"nan\""},
        {"missing size", "<geom><box sizex=\"1\" sizey=\"1\"/></geom>", 4,
         "XODEParserV1::readShape(): <box> lacks the attribute 'sizez'"},
        {"absurd size", "<geom><sphere radius=\"-2\"/></geom>", 4,
         "XODEParserV1::readShape(): attribute 'radius' of <sphere> must lie in (0, 1e+07]: \"-2\""},
        {"huge size", "<geom><box sizex=\"1e9\" sizey=\"1\" sizez=\"1\"/></geom>", 4,
         "XODEParserV1::readShape(): attribute 'sizex' of <box> must lie in (0, 1e+07]: \"1e9\""},
        {"size written otherwise but bad", "<geom><box sizex=\"1\" sizey=\"1.0\" sizez=\"-0.5e1\"/></geom>", 4,
         "XODEParserV1::readShape(): attribute 'sizez' of <box> must lie in (0, 1e+07]: \"-0.5e1\""},
        {"zero density", "<body name=\"a\"><mass><mass_shape density=\"0\"><box sizex=\"1\" sizey=\"1\" sizez=\"1\"/>"
         "</mass_shape></mass></body>",
         4, "XODEParserV1::readMass(): attribute 'density' of <mass_shape> must lie in (0, 1e+07]: \"0\""},
        {"density that is not a number", "<body name=\"a\"><mass><mass_shape density=\"heavy\"><sphere radius=\"1\"/>"
         "</mass_shape></mass></body>",
         4, "XODEParserV1::readMass(): attribute 'density' of <mass_shape> is not a number: \"heavy\""},
        {"unknown body", "<body name=\"a\"/>\n<joint><link1 body=\"a\"/>\n<link2 body=\"ghost\"/><fixed/></joint>", 6,
         "XODEParserV1::readJoint(): attribute 'body' of <link2>: no body is called 'ghost'"},
        {"link without body", "<body name=\"a\"/><joint><link1/><fixed/></joint>", 4,
         "XODEParserV1::readJoint(): <link1> lacks the attribute 'body'"},
        {"body linked to itself", "<body name=\"a\"/><joint><link1 body=\"a\"/><link2 body=\"a\"/><fixed/></joint>", 4,
         "XODEParserV1::readJoint(): <joint> links body 'a' to itself"},
        {"world linked to itself", "<joint><ball/></joint>", 4,
         "XODEParserV1::readJoint(): <joint> links the world to itself"},
        {"joint without type", "<body name=\"a\"/><joint name=\"j\"><link1 body=\"a\"/></joint>", 4,
         "XODEParserV1::readJoint(): <joint> has no joint type (ball, fixed, hinge, hinge2, slider or universal)"},
        {"wrong axis count", "<body name=\"a\"/><joint><link1 body=\"a\"/><hinge><anchor/></hinge></joint>", 4,
         "XODEParserV1::readHinge(): <hinge> needs 1 <axis>, has 0"},
        {"zero axis", "<body name=\"a\"/><joint><link1 body=\"a\"/><slider><axis x=\"0\" y=\"0\" z=\"0\"/></slider></joint>",
         4, "XODEParserV1::readSlider(): <axis> has zero length"},
        {"bad axis parameter", "<body name=\"a\"/><joint><link1 body=\"a\"/><slider><axis x=\"1\" HiStop=\"high\"/></slider></joint>",
         4, "XODEParserV1::readSlider(): attribute 'HiStop' of <axis> is not a number: \"high\""},
        {"parallel hinge2 axes",
         "<body name=\"a\"/><joint><link1 body=\"a\"/><hinge2><anchor/><axis x=\"1\"/><axis x=\"2\"/></hinge2></joint>", 4,
         "XODEParserV1::readHinge2(): the two axes of <hinge2> are parallel"},
        {"zero plane normal", "<geom><plane a=\"0\" b=\"0\" c=\"0\" d=\"1\"/></geom>", 4,
         "XODEParserV1::readShape(): the normal (a, b, c) of <plane> has zero length"},
        {"bad boolean", "<body name=\"a\" enabled=\"maybe\"/>", 4,
         "XODEParserV1::readBody(): attribute 'enabled' of <body> is not a boolean (true, false, yes, no, 1 or 0): \"maybe\""},
        {"bad angle format", "<body name=\"a\"><transform><rotation><euler x=\"1\" aformat=\"grad\"/></rotation></transform></body>",
         4, "XODEParserV1::readTransform(): attribute 'aformat' of <euler> must be 'radians' or 'degrees': \"grad\""},
        {"zero quaternion", "<body name=\"a\"><transform><rotation><quaternion x=\"0\" y=\"0\" z=\"0\" w=\"0\"/></rotation></transform></body>",
         4, "XODEParserV1::readTransform(): <quaternion> has zero length"},
        {"trimesh index out of range",
         "<geom><trimesh><vertices><v x=\"0\" y=\"0\" z=\"0\"/><v x=\"1\" y=\"0\" z=\"0\"/><v x=\"0\" y=\"0\" z=\"1\"/>"
         "</vertices><triangles>\n<t ia=\"1\" ib=\"2\" ic=\"9\"/></triangles></trimesh></geom>",
         5, "XODEParserV1::readShape(): <t> index 9 is outside the 3 vertices"},
        {"bounce out of range", "<geom><ext><material name=\"m\" bounce=\"3\"/></ext><sphere radius=\"1\"/></geom>", 4,
         "XODEParserV1::readMaterialExt(): attribute 'bounce' of <material> must lie in [0, 1]: \"3\""},
        {"adjust to nothing", "<body name=\"a\"><mass><adjust total=\"0\"/></mass></body>", 4,
         "XODEParserV1::readMass(): attribute 'total' of <adjust> must lie in (0, 1e+07]: \"0\""},
        {"mass of a plane", "<body name=\"a\"><mass><mass_shape density=\"1\"><plane a=\"0\" b=\"1\" c=\"0\"/></mass_shape></mass></body>",
         4, "XODEParserV1::readMass(): a <plane> has no volume and cannot give a mass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Receives the same errors as the log but with domain, file, line and column as separate
        // fields, so they can be compared without taking the text apart.
        logging::DiagnosticCollector collector(logging::kError);
        XODEParserV1 parser;
        XODERecordCollector records(parser);
        EXPECT_FALSE(loadXodeText(parser, document(c.content)));
        // Holds for the sound parts as well: the "unknown body" case has a good body "a" before
        // the bad joint, and even that is not delivered. Records must therefore be held back until
        // the whole document has been read.
        EXPECT_TRUE(records.order.empty()) << "a document with errors fires nothing";
        ASSERT_EQ(collector.diagnostics().size(), 1u) << collector.diagnostics()[1].format();
        const logging::Diagnostic& d = collector.diagnostics()[0];
        EXPECT_EQ(d.domain, "loader.xode");
        EXPECT_EQ(d.file, "inline.xode");
        EXPECT_EQ(d.line, c.line);
        EXPECT_GT(d.column, 0u);
        // The reporter is stored without parentheses; they are added here to get the form that
        // stands in the log.
        EXPECT_EQ(d.reporter + "(): " + d.message, c.message);
        // The log must hold exactly the formatted diagnostic, once, so the two ways of receiving
        // an error cannot drift apart.
        EXPECT_EQ(log.atLevel(3), (std::vector<LogLine>{{3, "loader.xode", d.format()}}));
    }
}

TEST(XODEParser, ReportsEveryErrorOfADocument) {
    LogCapture log;
    XODEParserV1 parser;
    EXPECT_FALSE(loadXodeText(parser, document("<geom><sphere radius=\"x\"/></geom>\n"
                                               "<geom><box sizex=\"1\" sizey=\"y\" sizez=\"z\"/></geom>")));
    // One error from the sphere and two from the box. Reading goes on after a bad value, even
    // within the same element, so a user sees all the mistakes in one run.
    EXPECT_EQ(log.atLevel(3).size(), 3u);
}

TEST(XODEParser, RefusesWhatIsNoXODEDocument) {
    LogCapture log;
    XODEParserV1 parser;
    XODERecordCollector records(parser);
    // A null document is a plain failure without a message of its own, which avoids reporting the
    // same trouble twice.
    EXPECT_FALSE(parser.load(nullptr));
    EXPECT_TRUE(log.lines().empty()) << "no document: its reader has said why";
    EXPECT_FALSE(loadXodeText(parser, "<scene/>", "scene.xml"));
    EXPECT_TRUE(log.contains(3, "loader.xode",
                             "scene.xml:1:1: XODEParserV1::load(): not an XODE document: the root element is <scene>, "
                             "not <xode>"));
    EXPECT_TRUE(records.order.empty());
}

TEST(XODEParser, NoNestingDepthOverflowsTheStack) {
    // The four elements that can contain themselves. Each is nested 20000 deep, far beyond the
    // limit of 128, so a reader that called itself once for each level without a bound could run
    // out of stack before it reached the end.
    const struct {
        const char* name;
        const char* open;
        const char* close;
    } cases[] = {
        {"groups", "<group>", "</group>"},
        {"bodies", "<body>", "</body>"},
        {"geoms", "<geom>", "</geom>"},
        {"masses", "<mass>", "</mass>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A <mass> means something inside a body, so this case needs one around it. The check
        // after the loops closes that body again: compare() gives 0 for equal strings, so both
        // conditions pick the same case.
        std::string nested = std::string(c.name) == std::string("masses") ? "<body name=\"b\">" : "";
        for (int i = 0; i < 20000; ++i) nested += c.open;
        for (int i = 0; i < 20000; ++i) nested += c.close;
        if (!std::string(c.name).compare("masses")) nested += "</body>";
        LogCapture log;
        XODEParserV1 parser;
        XODERecordCollector records(parser);
        EXPECT_FALSE(loadXodeText(parser, document(nested)));
        EXPECT_TRUE(records.order.empty());
        // One error for the whole chain: reading stops going down at the limit and does not report
        // each of the thousands of levels below it.
        ASSERT_EQ(log.atLevel(3).size(), 1u);
        EXPECT_NE(std::get<2>(log.atLevel(3)[0]).find("nest deeper than 128 levels"), std::string::npos);
    }
}

TEST(XODEParser, ReusedParserStartsAfresh) {
    XODEParserV1 parser;
    LogCapture log;
    // A failed load comes first, with nothing connected, to leave behind whatever a parser might
    // keep from it. The good loads that follow must not be affected by that error or by each
    // other.
    EXPECT_FALSE(loadXodeText(parser, document("<geom><sphere radius=\"x\"/></geom>")));
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeFixture(parser, "pendulum.xode"));
    ASSERT_TRUE(loadXodeFixture(parser, "pendulum.xode"));
    // The collector adds up over both loads, and the fixture has two bodies, arm and bob. More
    // than 4 would mean that bodies of an earlier load were delivered again.
    EXPECT_EQ(records.bodies.size(), 4u);
    EXPECT_EQ(std::count(records.order.begin(), records.order.end(), "ended"), 2);
    EXPECT_EQ(parser.getVersion(), Version(1, 0, 23));
}

// ---- Who holds the document

// A document handed over to load() is freed once it has been read, before the first record
// fires, when nobody else holds it; one the caller keeps (or shares) lives on. A subclass that
// overrides load() is handed the document there, whichever load() the caller called.
TEST(XODEParser, ADocumentHandedOverIsFreedBeforeTheRecordsFire) {
    struct CountingParser : XODEParserV1 {
        bool load(const SharedPtr<data::dom::INode>& document) override {
            ++loads;
            // Here the document is an ordinary const reference, so the base class treats it as one
            // the caller keeps. That is why the subclass case expects it to be alive while the
            // records fire, although the caller gave it away.
            return XODEParserV1::load(document);
        }
        int loads = 0;
    };
    const struct {
        const char* name;
        bool handedOver;  // load(std::move(document)) instead of load(document)
        bool alsoHeld;    // somebody else holds the document as well
        bool subclass;    // a parser class that overrides load()
        // What the weak pointer must say when the body's record arrives: true if the document is
        // gone by then.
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
        XODEParserV1 plain;
        // Both parsers are called through the base class. The load() declared in CountingParser
        // hides the inherited overloads of that name, so a call on the subclass itself would not
        // find the one that takes a document handed over.
        XODEParser& parser = c.subclass ? static_cast<XODEParser&>(counting) : plain;
        XODERecordCollector records(parser);
        data::dom::xml::XmlSerializer serializer;
        ASSERT_TRUE(serializer.parseString(document("<body name='b'><geom name='g'><sphere radius='1'/></geom></body>"),
                                           "test.xode"));
        // Takes the node out of the serializer, which must not remain a second owner: with another
        // reference about, the document could not be freed in the first case.
        SharedPtr<data::dom::INode> held = serializer.takeDocumentNode();
        const SharedPtr<data::dom::INode> other = c.alsoHeld ? held : nullptr;
        // A weak pointer does not keep the document alive, so watching it leaves the number of
        // owners as it is; expired() turns true when the last owner lets go.
        const std::weak_ptr<data::dom::INode> watched = held;
        std::vector<bool> freed;
        const ScopedConnection connection =
            parser.subscribeToBodySignal([&](const XODEParser::BodyDesc&) { freed.push_back(watched.expired()); });
        // Just one branch runs, so `held` is moved from in the cases that hand over and is left
        // alone in the others.
        const bool loaded = c.handedOver ? parser.load(std::move(held)) : parser.load(held);
        EXPECT_TRUE(loaded);
        // The text has one body, so there is exactly one entry; this also proves that the slot was
        // called at all.
        EXPECT_EQ(std::vector<bool>{c.freedWhileFiring}, freed);
        // Handing over empties the caller's pointer, even if somebody else still holds the
        // document; lending it leaves the pointer as it was.
        EXPECT_EQ(!c.handedOver, static_cast<bool>(held));
        EXPECT_EQ(c.subclass ? 1 : 0, counting.loads);
        // The same records whoever holds the document.
        EXPECT_EQ(records.order, (std::vector<std::string>{"body b", "geom g", "ended"}));
    }
}

// ---- A record sink

// Logs what it takes, beside the slots, into one shared list.
struct LoggingSink final : XODEParser::RecordSink {
    // Keeps a reference and no copy, so the list must outlive the sink. Sharing it with the slots
    // is what makes the order between slot and sink visible.
    explicit LoggingSink(std::vector<std::string>& into) : log(into) {}
    void takeBody(const XODEParser::BodyDesc& d) override { log.push_back("sink body " + d.name); }
    void takeGeom(const XODEParser::GeomDesc& d) override { log.push_back("sink geom " + d.name); }
    // The log uses the owning body's name for a mass, as the slots in the tests below and the
    // collector do; the lists can be compared only if all of them agree on this.
    void takeMass(const XODEParser::MassDesc& d) override { log.push_back("sink mass " + d.parentName); }
    void takeJoint(const XODEParser::JointDesc& d) override { log.push_back("sink joint " + d.name); }
    void takeMaterial(const XODEParser::MaterialDesc& d) override { log.push_back("sink material " + d.name); }
    void takeParseEnded() override { log.push_back("sink ended"); }
    std::vector<std::string>& log;
};

// For every file, the sink takes each record the slots get, right after them; a failed load gives
// it nothing either, and once it is taken away it gets no more.
TEST(XODEParser, ARecordSinkTakesEveryRecordRightAfterTheSlots) {
    // The list mixes files that load with files that may fail, and the checks below hold for both:
    // they compare against what the slots saw instead of a fixed list.
    for (const char* file : {"drop_test.xode", "pendulum.xode", "vehicle.xode", "walker.xode", "kept_content.xode",
                             "hinge2_to_world.xode", "bad_number.xode", "bad_reference.xode"}) {
        SCOPED_TRACE(file);
        LogCapture quiet;
        XODEParserV1 parser;
        std::vector<std::string> log;
        std::vector<std::string> expected;
        std::vector<ScopedConnection> connections;
        // Writes what really happened to `log` and what should happen to `expected`. For a body
        // "a" the slot adds "slot body a" to both lists, but "sink body a" goes into `expected`
        // alone; the sink itself has to add it to `log` before the next slot runs, or the lists
        // differ.
        const auto both = [&](const std::string& what) {
            log.push_back("slot " + what);
            expected.push_back("slot " + what);
            expected.push_back("sink " + what);
        };
        connections.emplace_back(parser.subscribeToBodySignal([&](const XODEParser::BodyDesc& d) { both("body " + d.name); }));
        connections.emplace_back(parser.subscribeToGeomSignal([&](const XODEParser::GeomDesc& d) { both("geom " + d.name); }));
        connections.emplace_back(
            parser.subscribeToMassSignal([&](const XODEParser::MassDesc& d) { both("mass " + d.parentName); }));
        connections.emplace_back(
            parser.subscribeToJointSignal([&](const XODEParser::JointDesc& d) { both("joint " + d.name); }));
        connections.emplace_back(
            parser.subscribeToMaterialSignal([&](const XODEParser::MaterialDesc& d) { both("material " + d.name); }));
        connections.emplace_back(parser.subscribeToParseEndedSignal([&]() { both("ended"); }));
        LoggingSink sink(log);
        // setRecordSink() returns the sink that was set before, so it gives null here and this
        // sink when it is taken away below. The sink lives on this stack frame, so the caller has
        // to keep it alive as long as it is set.
        EXPECT_EQ(nullptr, parser.setRecordSink(&sink));
        const bool loaded = loadXodeFixture(parser, file);
        EXPECT_EQ(expected, log);
        // A good load logs at least the end of parsing and a failed one logs nothing, so an empty
        // log and a failed load must go together.
        EXPECT_EQ(loaded, !log.empty());
        if (loaded) {
            EXPECT_EQ("sink ended", log.back());
        }
        EXPECT_EQ(&sink, parser.setRecordSink(nullptr));
        // Cleared so that what follows holds the second load alone; `expected` still grows through
        // the slots but is not looked at again.
        log.clear();
        loadXodeFixture(parser, file);
        // Each line begins with "slot" or "sink", both four letters long, so this finds any record
        // still going to the sink.
        for (const std::string& line : log) EXPECT_EQ("slot", line.substr(0, 4));
    }
}

// Beside a sink, a slot connected while the records fire (here by the sink itself) gets those after
// it, and the next load's; once disconnected, it gets none.
TEST(XODEParser, ASlotConnectedBesideASinkGetsTheRecordsAfterIt) {
    struct ConnectingSink final : XODEParser::RecordSink {
        ConnectingSink(XODEParser& of, std::vector<std::string>& into) : parser(of), log(into) {}
        void takeBody(const XODEParser::BodyDesc& d) override {
            log.push_back("sink body " + d.name);
            // Connects once, at the first body, in the middle of firing. On a later load the
            // connection is still there, and without this check the assignment would make a new
            // one for each body.
            if (!connection.connected()) {
                connection = parser.subscribeToGeomSignal(
                    [this](const XODEParser::GeomDesc& g) { log.push_back("slot geom " + g.name); });
            }
        }
        void takeGeom(const XODEParser::GeomDesc& d) override { log.push_back("sink geom " + d.name); }
        void takeMass(const XODEParser::MassDesc&) override {}
        void takeJoint(const XODEParser::JointDesc&) override {}
        void takeMaterial(const XODEParser::MaterialDesc&) override {}
        void takeParseEnded() override { log.push_back("sink ended"); }
        XODEParser& parser;
        std::vector<std::string>& log;
        ScopedConnection connection;
    };
    XODEParserV1 parser;
    std::vector<std::string> log;
    ConnectingSink sink(parser, log);
    parser.setRecordSink(&sink);
    // A geom stands on each side of the body, so one is fired before the connection is made and
    // one after it.
    const std::string text = document("<geom name=\"g0\"><sphere radius=\"1\"/></geom><body name=\"a\"/>"
                                      "<geom name=\"g1\"><sphere radius=\"1\"/></geom>");
    ASSERT_TRUE(loadXodeText(parser, text));
    // The connection is made at body "a". Geom g0 has gone by then and reached just the sink,
    // while g1 reaches the new slot first and the sink after it.
    EXPECT_EQ(log, (std::vector<std::string>{"sink geom g0", "sink body a", "slot geom g1", "sink geom g1", "sink ended"}));
    log.clear();
    ASSERT_TRUE(loadXodeText(parser, text));
    // The slot is connected from the start of this load, so it gets g0 as well. Each geom shows
    // one slot line, which proves that body "a" did not connect a second slot.
    EXPECT_EQ(log, (std::vector<std::string>{"slot geom g0", "sink geom g0", "sink body a", "slot geom g1",
                                             "sink geom g1", "sink ended"}));
    sink.connection.disconnect();
    sink.connection = parser.subscribeToParseEndedSignal([] {});  // keeps the sink from connecting again
    log.clear();
    ASSERT_TRUE(loadXodeText(parser, text));
    // With the geom slot gone the sink gets the same records as before, and the empty slot for the
    // end of parsing leaves no trace in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"sink geom g0", "sink body a", "sink geom g1", "sink ended"}));
}

// With nothing connected, the sink alone takes the records, in the order the slots would get them.
TEST(XODEParser, ARecordSinkAloneTakesTheRecordsInTheirOrder) {
    // A second parser with slots and no sink supplies the order to compare with, so the parser
    // under test can run with nothing connected.
    XODEParserV1 slotted;
    XODERecordCollector collector(slotted);
    ASSERT_TRUE(loadXodeFixture(slotted, "walker.xode"));
    XODEParserV1 parser;
    std::vector<std::string> log;
    LoggingSink sink(log);
    parser.setRecordSink(&sink);
    ASSERT_TRUE(loadXodeFixture(parser, "walker.xode"));
    std::vector<std::string> names;
    // The collector writes a record as kind and name, for example "geom bone", and the sink writes
    // the same with "sink " before it, so adding that word makes the two lists comparable, the
    // final "ended" included.
    for (const std::string& line : collector.order) names.push_back("sink " + line);
    EXPECT_EQ(names, log);
}

}  // namespace
}  // namespace test
}  // namespace ovra
