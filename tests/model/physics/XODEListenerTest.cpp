/*
 * Drives XODEListener by hand with the descriptions a parser would pass it, and checks what it
 * makes of them in a recording world. Bodies, geoms, masses and materials take effect in the call
 * that brings them, so their order matters; joints are only stored until postprocess() looks up
 * their actors by name. Results go to three places: the world gets the calls, the Physical gets
 * the actors made for bodies, and the listener's own collections also hold the static actors and
 * the joints. The tests compare these separately, because the same name can mean different actors
 * in two of them.
 */
#include <ovra/model/physics/Physical.h>
#include <ovra/model/physics/XODEListener.h>

#include "support/LogCapture.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using data::parser::xode::XODEParser;
using physics::IJoint;
using physics::IShape;
using test::LogCapture;
using test::RecordingPhysicsWorld;

// Leaves the optional settings at their defaults, which is why a plain body yields only setMass,
// setPosition and setOrientation calls after its creation.
XODEParser::BodyDesc body(const std::string& name, const Vector3& position = Vector3()) {
    XODEParser::BodyDesc desc;
    desc.name = name;
    desc.parentName = XODEParser::ENVIRONMENT_NAME;
    desc.transform.position = position;
    return desc;
}

// The parent is just a name that the listener looks up in processGeom(); no body of that name
// needs to exist.
XODEParser::GeomDesc geom(const std::string& name, const std::string& parent) {
    XODEParser::GeomDesc desc;
    desc.name = name;
    desc.parentName = parent;
    desc.shapeDesc = std::make_shared<IShape::BoxDesc>();
    return desc;
}

XODEParser::MassDesc mass(const std::string& parent) {
    XODEParser::MassDesc desc;
    desc.parentName = parent;
    auto shaped = std::make_shared<physics::IBody::ShapeMassDesc>();
    auto sphere = std::make_shared<IShape::SphereDesc>();
    shaped->shape = sphere;
    // Each mass weighs 2, a value that differs from the 1 a new body starts with, so replacing and
    // adding can be told apart.
    shaped->total = 2.0f;
    desc.massDesc = shaped;
    return desc;
}

// Carries the two ends by name only. Their order is kept: actor0 of the finished joint comes from
// the first name, actor1 from the second.
XODEParser::JointDesc joint(const std::string& name, const std::string& actor0, const std::string& actor1) {
    XODEParser::JointDesc desc;
    desc.name = name;
    desc.actor0Name = actor0;
    desc.actor1Name = actor1;
    desc.jointDesc = std::make_shared<IJoint::HingeDesc>();
    return desc;
}

XODEParser::MaterialDesc material(const std::string& name, const std::string& geomName) {
    XODEParser::MaterialDesc desc;
    desc.name = name;
    // For a material the parent is a geom, not a body, so it is matched against the names passed
    // to processGeom().
    desc.parentName = geomName;
    desc.materialProperties.friction = 0.8f;
    return desc;
}

struct XODEListenerTest : ::testing::Test {
    // The member order matters. The listener refers to both physical and world, and physical
    // destroys its actors through the world in its destructor, so world must be declared first to
    // be destroyed last.
    RecordingPhysicsWorld world;
    Physical physical;
    XODEListener listener{physical, &world, "model:m/p/"};
    LogCapture log;

    // Filters by channel, which leaves out the lines Physical writes to "model" while the listener
    // adds actors to it.
    std::vector<std::string> listenerLines() const { return log.texts("model.xodelistener"); }
};

TEST_F(XODEListenerTest, BodyBecomesADynamicActorOfMassOneWithItsShape) {
    XODEParser::BodyDesc b = body("b", {1.0f, 2.0f, 3.0f});
    // The first number is w, as the identity shows up as (1,0,0,0) in other tests. This half turn
    // about x differs from it, so a dropped orientation would be noticed.
    b.transform.orientation = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    listener.processBody(b);
    listener.processGeom(geom("g", "b"));
    // The number in createActor() is the actor type: 2 for the dynamic actor of a body, 0 for a
    // static one.
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"createActor(2)", "body1.setMass(1)",
                                                       "actor1.setPosition(1,2,3)", "actor1.setOrientation(0,1,0,0)",
                                                       "actor1.createShape(box,0,0)"}));
    EXPECT_EQ(physical.getActor("b"), world.actor(1));
    EXPECT_FLOAT_EQ(world.actor(1)->getBodyPointer()->getMass(), 1.0f);
    EXPECT_EQ(listener.getGeoms().at("g").first, world.actor(1)->getShapes()[0]);
    EXPECT_EQ(listenerLines(),
              (std::vector<std::string>{"XODE listener: processing body description...", "XODE listener: Success.",
                                        "XODE listener: processing geom description...", "XODE listener: Success."}));
    EXPECT_TRUE(log.contains(6, "model", "Physical::addActor(b)"));
    // The progress lines come at level 6 only.
    for (const auto& line : log.lines()) EXPECT_EQ(std::get<0>(line), 6);
}

TEST_F(XODEListenerTest, GeomsWithoutABodyShareOneStaticActorPerParentName) {
    listener.processGeom(geom("floor", "ground"));
    listener.processGeom(geom("wall", "ground"));
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"createActor(0)", "actor1.createShape(box,0,0)",
                                                       "actor1.createShape(box,0,0)"}));
    // The static actor is filed among the listener's bodies under the parent's name, where the
    // second geom finds it. It is not recorded in the Physical, so the component will not destroy
    // it either.
    EXPECT_EQ(physical.getActor("ground"), nullptr);
    EXPECT_EQ(listener.getBodies().at("ground").second, "");
    EXPECT_EQ(listenerLines(),
              (std::vector<std::string>{"XODE listener: processing geom description...",
                                        "XODE listener: geom parent not found... creating static actor. ",
                                        "XODE listener: Success.", "XODE listener: processing geom description...",
                                        "XODE listener: Success."}));
}

TEST_F(XODEListenerTest, GeomBeforeItsBodyLandsOnAStaticActorTheBodyThenReplaces) {
    // This makes static actor1 under the name "b". The body then makes actor2 and takes over the
    // name in the listener, so "late" lands on actor2 while the shape of "early" stays behind on
    // actor1.
    listener.processGeom(geom("early", "b"));
    listener.processBody(body("b"));
    listener.processGeom(geom("late", "b"));
    EXPECT_EQ(world.actor(1)->getType(), physics::ActorType::Static);
    EXPECT_EQ(world.actor(1)->getShapes().size(), 1u);
    EXPECT_EQ(world.actor(2)->getShapes().size(), 1u);
    EXPECT_EQ(listener.getBodies().at("b").first, world.actor(2));
    EXPECT_EQ(physical.getActor("b"), world.actor(2));
}

TEST_F(XODEListenerTest, MassIsGivenToAKnownBodyOnly) {
    // A mass for an unknown body is dropped, though the log still ends in "Success.". It is not
    // counted as the body's first mass either: the one given after the body exists still replaces
    // the initial 1.
    listener.processMass(mass("b"));
    EXPECT_TRUE(world.calls().empty());
    EXPECT_EQ(listenerLines(), (std::vector<std::string>{"XODE listener: processing mass description...",
                                                         "XODE listener: Success."}));
    listener.processBody(body("b"));
    log.clear();
    world.clearCalls();
    listener.processMass(mass("b"));
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"body1.replaceMass(shape)"}));
    EXPECT_EQ(listenerLines(), (std::vector<std::string>{"XODE listener: processing mass description...",
                                                         "XODE listener: owner body found. Adding mass...",
                                                         "XODE listener: Success."}));
}

TEST_F(XODEListenerTest, ABodyWeighsWhatItsMassesAddUpTo) {
    // The 1.0 a body is made with stays only while the file gives it no mass.
    listener.processBody(body("a"));
    listener.processBody(body("b"));
    // The first mass replaces the initial 1 and the later ones add to it: 1, then 2, 4 and 6.
    // Adding from the start would give 7. The count is kept per body, so "b" stays at 1.
    listener.processMass(mass("a"));
    listener.processMass(mass("a"));
    listener.processMass(mass("a"));
    EXPECT_EQ(world.calls(),
              (std::vector<std::string>{"createActor(2)", "body1.setMass(1)", "actor1.setPosition(0,0,0)",
                                        "actor1.setOrientation(1,0,0,0)", "createActor(2)", "body2.setMass(1)",
                                        "actor2.setPosition(0,0,0)", "actor2.setOrientation(1,0,0,0)",
                                        "body1.replaceMass(shape)", "body1.addMass(shape)", "body1.addMass(shape)"}));
    EXPECT_FLOAT_EQ(world.actor(1)->getBodyPointer()->getMass(), 6.0f);
    EXPECT_FLOAT_EQ(world.actor(2)->getBodyPointer()->getMass(), 1.0f);
}

TEST_F(XODEListenerTest, JointsWaitForPostprocessAndMayNameLaterBodies) {
    // The joint comes before both of its bodies, as a file may have it; nothing is looked up or
    // made yet.
    listener.processJoint(joint("hinge", "a", "b"));
    EXPECT_TRUE(world.calls().empty());
    EXPECT_EQ(listener.getJointByName("hinge"), nullptr);
    listener.processBody(body("a"));
    listener.processBody(body("b"));
    world.clearCalls();
    log.clear();
    listener.postprocess();
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"createJoint(hinge,actor1,actor2)"}));
    EXPECT_EQ(listener.getJointByName("hinge"), world.joint(1));
    EXPECT_EQ(listenerLines(),
              (std::vector<std::string>{"XODE listener: postprocessing...", "XODE listener: processing hinge ... ",
                                        "XODE listener: searching for actors [0]: a, [1]: b",
                                        "XODE listener: finished postprocessing."}));
    // The joint is not the component's: it stays with the world.
    EXPECT_EQ(physical.getJoint("hinge"), nullptr);
    // postprocess() leaves the stored descriptions in place, so the list does not tell whether the
    // joints were already made.
    EXPECT_EQ(listener.getPendingJoints().size(), 1u);
}

TEST_F(XODEListenerTest, JointWithAnUnknownBodyIsSkipped) {
    listener.processBody(body("b"));
    listener.processJoint(joint("lost", "ghost", "b"));
    // Follows the failing joint on purpose: one that cannot be resolved must not end the loop over
    // the others.
    listener.processJoint(joint("kept", "b", XODEParser::ENVIRONMENT_NAME));
    log.clear();
    world.clearCalls();
    listener.postprocess();
    EXPECT_EQ(listener.getJointByName("lost"), nullptr);
    EXPECT_NE(listener.getJointByName("kept"), nullptr);
    // The world side of "kept" is a static actor made for it.
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"createActor(0)", "createJoint(hinge,actor1,actor2)"}));
    EXPECT_EQ(listenerLines(),
              (std::vector<std::string>{
                  "XODE listener: postprocessing...", "XODE listener: processing lost ... ",
                  "XODE listener: searching for actors [0]: ghost, [1]: b", "XODE listener: Failed to find actors... :( ",
                  "XODE listener: processing kept ... ",
                  "XODE listener: searching for actors [0]: b, [1]: " + XODEParser::ENVIRONMENT_NAME,
                  "XODE listener: finished postprocessing."}));
}

TEST_F(XODEListenerTest, WorldLinkedJointsUseTheStaticActorOfStaticGeoms) {
    // The geom's parent is the environment, so static actor1 is filed under that very name. The
    // joint's second end looks up the same name and reuses it, giving two actors in all instead of
    // three.
    listener.processGeom(geom("floor", XODEParser::ENVIRONMENT_NAME));
    listener.processBody(body("b"));
    listener.processJoint(joint("pin", "b", XODEParser::ENVIRONMENT_NAME));
    listener.postprocess();
    EXPECT_EQ(world.numActorsMade(), 2u);
    EXPECT_EQ(world.joint(1)->getActor1(), world.actor(1));
}

TEST_F(XODEListenerTest, SecondBodyOfANameIsUsedButTheComponentKeepsTheFirst) {
    listener.processBody(body("twin"));
    // The listener's entry moves on to actor2 while the Physical still refuses a second "twin".
    // Geoms and joints therefore go to actor2, but code asking the component for "twin" gets
    // actor1, which has neither.
    listener.processBody(body("twin"));
    listener.processBody(body("other"));
    listener.processGeom(geom("g", "twin"));
    listener.processJoint(joint("j", "twin", "other"));
    listener.postprocess();
    EXPECT_EQ(world.numActorsMade(), 3u);
    EXPECT_EQ(world.actor(2)->getShapes().size(), 1u);
    EXPECT_EQ(world.joint(1)->getActor0(), world.actor(2));
    EXPECT_EQ(physical.getActor("twin"), world.actor(1));
}

TEST_F(XODEListenerTest, MaterialsAreMadeAndAppliedToTheirGeomsShape) {
    listener.processBody(body("b"));
    listener.processGeom(geom("g", "b"));
    world.clearCalls();
    listener.processMaterial(material("steel", "g"));
    // The material is made and stored with its geom's name even though no such geom is known; only
    // the step of applying it is left out, hence a single "shape found!" line below.
    listener.processMaterial(material("lost", "nowhere"));
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"createMaterial(steel)", "shape1.setMaterial(material1)",
                                                       "createMaterial(lost)"}));
    EXPECT_EQ(listener.getMaterials().at("lost").first, world.material(2));
    EXPECT_EQ(listener.getMaterials().at("lost").second, "nowhere");
    const std::vector<std::string> lines = listenerLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "XODE listener: shape found! Applying material..."), 1);
    EXPECT_FLOAT_EQ(world.material(1)->getDesc().friction, 0.8f);
}

TEST_F(XODEListenerTest, BodyExtrasFromTheFileAreApplied) {
    // Each optional field set here adds one call after the position and orientation, in a fixed
    // order. The finite rotation mode and its axis share one call, printed as the mode followed by
    // x, y and z.
    XODEParser::BodyDesc b = body("b");
    b.linearVelocity = {0.0f, -1.0f, 0.0f};
    b.angularVelocity = {0.0f, 0.0f, 2.0f};
    b.gravityMode = false;
    b.enabled = false;
    b.finiteRotation = true;
    b.finiteRotationAxis = {0.0f, 0.0f, 1.0f};
    listener.processBody(b);
    EXPECT_EQ(world.calls(),
              (std::vector<std::string>{"createActor(2)", "body1.setMass(1)", "actor1.setPosition(0,0,0)",
                                        "actor1.setOrientation(1,0,0,0)", "body1.setLinearVelocity(0,-1,0)",
                                        "body1.setAngularVelocity(0,0,2)", "body1.setGravityMode(0)",
                                        "body1.setEnabled(0)", "body1.setFiniteRotation(1,0,0,1)"}));
}

TEST_F(XODEListenerTest, JointsOfAJointGroupAreMadeInTheListenersGroup) {
    listener.processBody(body("a"));
    listener.processBody(body("b"));
    XODEParser::JointDesc grouped = joint("grouped", "a", "b");
    grouped.groupName = "legs";
    listener.processJoint(grouped);
    listener.processJoint(joint("single", "a", "b"));
    listener.postprocess();
    // The group is the listener's name with the file's group name put straight behind it:
    // "model:m/p/" and "legs". No separator is added, so the listener's name has to end in its own
    // slash.
    EXPECT_EQ(listener.getJointByName("grouped")->getDesc().group, "model:m/p/legs");
    // A joint outside a joint group gets no prefix, so it does not end up in a group named after
    // the listener.
    EXPECT_EQ(listener.getJointByName("single")->getDesc().group, "");
    EXPECT_EQ(world.getJointGroup("model:m/p/legs"), (std::vector<IJoint*>{listener.getJointByName("grouped")}));
}

TEST_F(XODEListenerTest, CopyKeepsTheCollectionsAndTheTargets) {
    listener.processBody(body("b"));
    listener.processJoint(joint("j", "b", XODEParser::ENVIRONMENT_NAME));
    // The copy has its own collections but works on the same Physical and world. Adding "c"
    // through it makes actor2 there and records it in the shared component, while the original's
    // list of bodies stays at one.
    XODEListener copy(listener);
    EXPECT_EQ(copy.getName(), "model:m/p/");
    EXPECT_EQ(copy.getBodies().size(), 1u);
    EXPECT_EQ(copy.getPendingJoints().size(), 1u);
    copy.processBody(body("c"));
    EXPECT_EQ(physical.getActor("c"), world.actor(2));  // the same Physical
    EXPECT_EQ(listener.getBodies().size(), 1u);
}

}  // namespace
}  // namespace model
}  // namespace ovra
