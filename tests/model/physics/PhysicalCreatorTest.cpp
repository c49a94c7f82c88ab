/*
 * Checks the two creators that put a Physical component into a model: one adds it empty, the other
 * fills it from an XODE file. The second sends the file through a parser, whose records become
 * actors, shapes and joints in the physics world. The fixture's ModelCreationContext ties these
 * together by plain pointers to the model, the world and, if set, the parser.
 * RecordingPhysicsWorld notes each call as text, so tests can compare the exact order of creation
 * and destruction, while two counters show which of the context's signals fired.
 */
#include <ovra/base/SharedPtr.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/physics/Physical.h>
#include <ovra/model/physics/PhysicalEmptyCreator.h>
#include <ovra/model/physics/PhysicalFromXODECreator.h>

#include "support/LogCapture.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using data::parser::xode::XODEParser;
using data::parser::xode::XODEParserV1;
using test::LogCapture;
using test::RecordingPhysicsWorld;

// OVRA_TEST_DATA_DIR must be defined by the build as a string literal.
std::string fixture(const std::string& file) { return std::string(OVRA_TEST_DATA_DIR) + "/xode/" + file; }

// A parser that counts its loads and the slots connected while it loads.
struct CountingParser : XODEParserV1 {
    bool load(const SharedPtr<data::dom::INode>& document) override {
        ++loads;
        // Taken before the base class parses, while the creator's connections are in place; once
        // create() returns they are gone again.
        slotsDuringLoad = slots();
        return XODEParserV1::load(document);
    }
    // Sums the slots over all six signals, so zero means that none of them has a connection left.
    std::size_t slots() const {
        return bodySignal_.num_slots() + geomSignal_.num_slots() + massSignal_.num_slots() +
               jointSignal_.num_slots() + materialSignal_.num_slots() + parseEndedSignal_.num_slots();
    }
    int loads = 0;
    std::size_t slotsDuringLoad = 0;
};

// A parser that fires one body record and then refuses the document.
struct FailingParser : XODEParserV1 {
    bool load(const SharedPtr<data::dom::INode>&) override {
        // A name is all that is set; the defaults of the other fields show up in the calls the
        // world records.
        XODEParser::BodyDesc body;
        body.name = "half";
        bodySignal_(body);
        return false;
    }
};

// Pushes each target body along x by the value it is given, so the force on a body shows what
// value reached the affector.
struct Pusher : physics::IBodyAffector {
    void applyTo(const physics::BodyGroup& bodies, float value) override {
        for (physics::IBody* body : bodies) body->addForce({value, 0.0f, 0.0f});
    }
};

struct PhysicalCreatorTest : ::testing::Test {
    PhysicalCreatorTest() {
        model.setName("m");
        modelContext.model = &model;
        modelContext.physicalWorld = &world;
        modelContext.preInitializeComponentSignal.connect(
            [this](const ComponentCreationContext&, ModelComponent&) { ++preInits; });
        modelContext.postInitializeComponentSignal.connect(
            [this](const ComponentCreationContext&, ModelComponent& component) {
                // The cast holds because the creators used with these signals make only Physical
                // components.
                ++postInits;
                // Filled by now, not yet in the model.
                postInitActors = static_cast<Physical&>(component).getActors().size();
                // Counts the components at the moment the signal fires; 0 shows that the new one
                // is added only afterwards.
                postInitInModel = model.numComponents();
            });
    }

    void createFromXODE(const std::string& name, const std::string& file) {
        ComponentCreationContext context(modelContext, name);
        ComponentCreator::Params params;
        params["file"] = file;
        creator.create(context, params);
    }

    Physical* physical(const std::string& name) const {
        // Null if the model has no component under that tag; the cast does not check the type.
        return static_cast<Physical*>(model.getComponentByTag(name));
    }

    // Declared before the model and so destroyed after it: components still destroy their actors
    // in this world when the model goes.
    RecordingPhysicsWorld world;
    Model model;
    ModelCreationContext modelContext;
    PhysicalFromXODECreator creator;
    int preInits = 0;
    int postInits = 0;
    std::size_t postInitActors = 0;
    unsigned int postInitInModel = 0;
};

TEST_F(PhysicalCreatorTest, EmptyCreatorNamesItsComponent) {
    PhysicalEmptyCreator empty;
    ComponentCreationContext named(modelContext, "body");
    empty.create(named, ComponentCreator::Params());
    ComponentCreationContext unnamed(modelContext, "");
    empty.create(unnamed, ComponentCreator::Params());
    ASSERT_EQ(model.numComponents(), 2u);
    ASSERT_NE(physical("body"), nullptr);
    EXPECT_TRUE(physical("body")->getActors().empty());
    EXPECT_EQ(model.getComponents().getComponentByIndex(1) != nullptr, true);
    EXPECT_EQ(world.numStepSlots(), 0u);
    // The empty creator fires neither the pre- nor the post-initialize signal.
    EXPECT_EQ(preInits + postInits, 0);
    EXPECT_TRUE(world.calls().empty());
}

TEST_F(PhysicalCreatorTest, EmptyCreatorDrawsAFreshPhysicalName) {
    PhysicalEmptyCreator empty;
    ComponentCreationContext unnamed(modelContext, "");
    empty.create(unnamed, ComponentCreator::Params());
    empty.create(unnamed, ComponentCreator::Params());
    // Two fresh names; neither is the empty tag.
    EXPECT_EQ(model.numComponents(), 2u);
    // Had both components received the empty name, this lookup would find one.
    EXPECT_EQ(model.getComponentByTag(""), nullptr);
}

TEST_F(PhysicalCreatorTest, WithoutWorldOrFileNothingHappens) {
    ComponentCreationContext context(modelContext, "p");
    // The world is set but the "file" parameter is missing; the second call below has the file but
    // no world.
    creator.create(context, ComponentCreator::Params());
    modelContext.physicalWorld = nullptr;
    ComponentCreator::Params params;
    params["file"] = fixture("pendulum.xode");
    creator.create(context, params);
    EXPECT_EQ(model.numComponents(), 0u);
    EXPECT_EQ(preInits, 0);
    EXPECT_TRUE(world.calls().empty());
}

TEST_F(PhysicalCreatorTest, FillsTheComponentAndCreatesJointsLast) {
    createFromXODE("p", fixture("pendulum.xode"));
    ASSERT_NE(physical("p"), nullptr);
    EXPECT_EQ(preInits, 1);
    EXPECT_EQ(postInits, 1);
    // The arm and the bob, both present when the post-initialize signal fired.
    EXPECT_EQ(postInitActors, 2u);
    EXPECT_EQ(postInitInModel, 0u);
    EXPECT_NE(physical("p")->getActor("arm"), nullptr);
    EXPECT_NE(physical("p")->getActor("bob"), nullptr);
    // The order matters as much as the content: a joint needs the actors at both its ends, so both
    // joints come after all actors and shapes. The step subscription comes last, when the
    // component is complete.
    EXPECT_EQ(world.calls(),
              (std::vector<std::string>{
                  "createActor(2)", "body1.setMass(1)", "actor1.setPosition(0,2,0)",
                  "actor1.setOrientation(0.707107,0.707107,0,0)", "body1.replaceMass(shape)",
                  "actor1.createShape(capsule,0,0)", "createActor(2)", "body2.setMass(1)", "actor2.setPosition(0,1.4,0)",
                  "actor2.setOrientation(1,0,0,0)", "body2.replaceMass(shape)", "actor2.createShape(sphere,0,0)",
                  "createActor(0)", "createJoint(hinge,actor1,actor3)", "createJoint(fixed,actor1,actor2)",
                  "subscribeToStepSignal()"}));
}

TEST_F(PhysicalCreatorTest, StepSignalReachesTheComponentUntilItIsDestroyed) {
    createFromXODE("p", fixture("pendulum.xode"));
    Physical& p = *physical("p");
    auto* pusher = new Pusher;
    p.addAffector(pusher, "push");
    p.addAffectorTargetActor(pusher, "bob");
    world.step(0.5f);
    auto* bob = static_cast<RecordingPhysicsWorld::Body*>(p.getActor("bob")->getBodyPointer());
    // The step length of 0.5 reaches the affector as its value and becomes the force along x.
    EXPECT_FLOAT_EQ(bob->totalForce().x, 0.5f);
    EXPECT_EQ(world.numStepSlots(), 1u);
    // Leaves only the calls made by the removal in the record compared below.
    world.clearCalls();
    model.removeComponent(&p);
    EXPECT_EQ(world.numStepSlots(), 0u);
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"destroyActor(actor1)", "destroyActor(actor2)"}));
    // The slot went with the component; one left behind would make this step call into a destroyed
    // object.
    world.step(0.5f);  // calls nothing freed
}

TEST_F(PhysicalCreatorTest, UsesTheContextsParserAndLeavesNoSlotsOnIt) {
    CountingParser parser;
    modelContext.xodeParser = &parser;
    createFromXODE("p", fixture("drop_test.xode"));
    EXPECT_EQ(parser.loads, 1);
    // The connections add up to six over the six signals while the document loads.
    EXPECT_EQ(parser.slotsDuringLoad, 6u);
    EXPECT_EQ(parser.slots(), 0u);
    ASSERT_NE(physical("p"), nullptr);
    EXPECT_NE(physical("p")->getActor("crate"), nullptr);
    // Materials from the geoms' extensions reach their shapes.
    const auto shapes = physical("p")->getActor("crate")->getShapes();
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_NE(shapes[0]->getMaterial(), nullptr);
    EXPECT_EQ(shapes[0]->getMaterial()->getName(), "wood");
    // The ball's velocity from the file is applied.
    EXPECT_FLOAT_EQ(physical("p")->getActor("ball")->getBodyPointer()->getLinearVelocity().y, -1.0f);
}

// Counts the records a host's own sink takes.
struct CountingSink final : XODEParser::RecordSink {
    void takeBody(const XODEParser::BodyDesc&) override { ++records; }
    void takeGeom(const XODEParser::GeomDesc&) override { ++records; }
    void takeMass(const XODEParser::MassDesc&) override { ++records; }
    void takeJoint(const XODEParser::JointDesc&) override { ++records; }
    void takeMaterial(const XODEParser::MaterialDesc&) override { ++records; }
    // Counted apart from the records, to show that the end of the document is reported once.
    void takeParseEnded() override { ++ended; }
    int records = 0;
    int ended = 0;
};

// The creator takes the records of a host's parser of the library's class through a sink of its
// own and puts back what was set; a sink the host set keeps its records, and the component is made
// all the same (through the signals then).
TEST_F(PhysicalCreatorTest, AHostParsersSinkIsLeftAsItWas) {
    for (const bool hostSink : {false, true}) {
        SCOPED_TRACE(hostSink ? "the host's sink set" : "no sink set");
        // A new model for each pass, so the component "p" of the first pass cannot be mistaken for
        // that of the second.
        Model made;
        made.setName("m");
        modelContext.model = &made;
        XODEParserV1 parser;
        CountingSink sink;
        if (hostSink) parser.setRecordSink(&sink);
        modelContext.xodeParser = &parser;
        createFromXODE("p", fixture("drop_test.xode"));
        EXPECT_EQ(parser.getRecordSink(), hostSink ? &sink : nullptr);
        // Without a host sink this one is never attached and stays at 0. With it, all nine records
        // of the file arrive here and the component is still built.
        EXPECT_EQ(sink.records, hostSink ? 9 : 0);
        EXPECT_EQ(sink.ended, hostSink ? 1 : 0);
        Physical* component = static_cast<Physical*>(made.getComponentByTag("p"));
        ASSERT_NE(component, nullptr);
        EXPECT_NE(component->getActor("crate"), nullptr);
        EXPECT_NE(component->getActor("ball"), nullptr);
        // The parser ends with this pass, so the context must not keep pointing at it.
        modelContext.xodeParser = nullptr;
    }
    modelContext.model = &model;
}

TEST_F(PhysicalCreatorTest, FileTheParserRefusesLeavesAnEmptyEntry) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"bad number", "bad_number.xode"},
        {"bad reference", "bad_reference.xode"},
        {"no such file", "missing.xode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Model failed;
        failed.setName("f");
        modelContext.model = &failed;
        // The counters and the call record belong to the fixture and would otherwise carry over
        // from the case before.
        preInits = postInits = 0;
        world.clearCalls();
        createFromXODE("p", fixture(c.file));
        // The pre-initialize signal fires before the outcome of the load is known, so a listener
        // may see it with no post-initialize signal to follow.
        EXPECT_EQ(preInits, 1);
        EXPECT_EQ(postInits, 0);
        // The model counts one component although the tag finds none, so a caller must not take
        // the count as proof that the load succeeded.
        EXPECT_EQ(failed.numComponents(), 1u);
        EXPECT_EQ(failed.getComponentByTag("p"), nullptr);
        EXPECT_EQ(world.numStepSlots(), 0u);
        EXPECT_TRUE(world.calls().empty());  // a refused document creates nothing
        EXPECT_FALSE(log.atLevel(3).empty());
    }
    // The failed model was local to the loop body; the context goes back to the fixture's own.
    modelContext.model = &model;
}

TEST_F(PhysicalCreatorTest, ActorsMadeBeforeAFailedLoadAreDestroyed) {
    FailingParser parser;
    modelContext.xodeParser = &parser;
    createFromXODE("p", fixture("pendulum.xode"));
    // The parser ignores the document and fires one body, so the actor is made with default mass,
    // position and orientation. When load() then returns false, that actor is destroyed again.
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"createActor(2)", "body1.setMass(1)",
                                                       "actor1.setPosition(0,0,0)", "actor1.setOrientation(1,0,0,0)",
                                                       "destroyActor(actor1)"}));
    EXPECT_EQ(model.getComponentByTag("p"), nullptr);
    EXPECT_EQ(postInits, 0);
}

TEST(PhysicalCreatorRegistry, BothCreatorsAreRegisteredAtLoad) {
    // The test registers nothing itself, so both names must have been entered while the program
    // was loading.
    ComponentCreator::Registry& registry = ComponentCreator::getRegistry();
    EXPECT_TRUE(registry.isRegistered("physics/dotXODE"));
    EXPECT_TRUE(registry.isRegistered("physics/empty"));
}

}  // namespace
}  // namespace model
}  // namespace ovra
