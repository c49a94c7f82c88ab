/*
 * Tests how a manager turns component descriptions, given as a list or packed into one string,
 * into models. The fixture writes the manager's signals into one vector, while the creators and
 * component destructors write to a journal that outlives a single test; comparing both shows what
 * was made, in which order, and when it was destroyed. Log lines are checked the same way through
 * a capture object. The later tests use a manager of their own for exceptions and nested creation,
 * then check the packed-string parser by itself and through a creator.
 */
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>

#include "model/TestCreators.h"
#include "support/LogCapture.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using test::journal;
using test::LogCapture;
using test::LogLine;
using Params = ComponentCreator::Params;

// A manager whose six signals write "<signal> <model or component> [<type>]" into `events`.
class ModelManagerTest : public ::testing::Test {
protected:
    // Runs before each test, so registering the creators must bear being repeated in one process.
    void SetUp() override {
        test::registerTestCreators();
        // The previous test's manager is destroyed after that test's body, and the destructor
        // entries of its components land in the journal, so it has to be emptied here.
        journal().clear();
        manager.subscribeToModelCreatedSignal([this](Model& model, const ModelCreationContext& context) {
            events.push_back("model-created " + model.getName());
            // While components are being made the shared context points at the model under
            // construction; the check in the model-initialized slot shows the other half of this
            // rule.
            EXPECT_EQ(context.model, &model);
        });
        manager.subscribeToPreCreateComponent(
            [this](Model& model, const ComponentCreationContext& context, const std::string& type) {
                events.push_back("pre-create " + context.getName() + " " + type);
                EXPECT_EQ(&context.getModel(), &model);
            });
        // The two initialize signals carry no type string, so their entries end after the
        // component name.
        manager.subscribeToPreInitializeComponentSignal(
            [this](const ComponentCreationContext& context, ModelComponent&) {
                events.push_back("pre-init " + context.getName());
            });
        manager.subscribeToPostInitializeComponentSignal(
            [this](const ComponentCreationContext& context, ModelComponent&) {
                events.push_back("post-init " + context.getName());
            });
        manager.subscribeToPostCreateComponent(
            [this](Model&, const ComponentCreationContext& context, const std::string& type) {
                events.push_back("post-create " + context.getName() + " " + type);
            });
        manager.subscribeToModelInitializedSignal([this](Model& model, const ModelCreationContext& context) {
            events.push_back("model-initialized " + model.getName() + " with " + std::to_string(model.numComponents()));
            // The context has already let go of the model when this signal fires, so a slot must
            // take the model from its first argument.
            EXPECT_EQ(context.model, nullptr);
        });
    }

    // Leaves the description's name field empty, so a component made from it can get its name from
    // the "name" parameter alone.
    static ModelComponent::Desc desc(const std::string& type, const Params& params) { return {"", type, params}; }

    ModelManager manager;
    // Filled in the order the slots run, so one comparison of the whole vector checks the order,
    // the number and the text of the signals.
    std::vector<std::string> events;
};

// The "hull" description has a "staged" key and "body" does not, which is why the initialize pair
// appears for hull alone, between its create signals. Hull is finished before body is begun.
TEST_F(ModelManagerTest, SignalsOfATwoComponentModelInOrder) {
    // Naming the deque type selects the overload that takes descriptions instead of a packed
    // string.
    const auto model = manager.createModel(
        "ship", std::deque<ModelComponent::Desc>{desc("test/record", {{"name", "hull"}, {"staged", ""}}),
                                                 desc("test/record", {{"name", "body"}})});
    ASSERT_TRUE(model);
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "model-created ship",
                          "pre-create hull test/record",
                          "pre-init hull",
                          "post-init hull",
                          "post-create hull test/record",
                          "pre-create body test/record",
                          "post-create body test/record",
                          "model-initialized ship with 2",
                      }));
    EXPECT_EQ(model->getName(), "ship");
    EXPECT_NE(model->getComponentByTag("hull"), nullptr);
    EXPECT_NE(model->getComponentByTag("body"), nullptr);
    // The context is reset by the time createModel returns, so no pointer to a finished model
    // stays behind in the manager.
    EXPECT_EQ(manager.getCreationContext().model, nullptr);
}

// The name line is written before the creator is looked up: "ghost" is announced first and its
// unknown type is reported after it. The second entry has a file but no name, so its line ends
// right after the colon and space.
TEST_F(ModelManagerTest, LogsTheModelAndEachComponentName) {
    LogCapture capture;
    manager.createModel("ship", "test/record:name=hull|test/record:file=x.scene|no/such:name=ghost");
    EXPECT_EQ(capture.lines(), (std::vector<LogLine>{
                                   {6, "model", "Creating model with name: ship"},
                                   {6, "model", "    Creating component with name: hull"},
                                   {6, "model", "    Creating component with name: "},
                                   {6, "model", "    Creating component with name: ghost"},
                                   {3, "model", "Unregistered ComponentCreator type!"},
                               }));
}

// The create signals surround the attempt, not a success: b gets both of them although nothing is
// made. A slot therefore can't take post-create as proof that the component exists. Three entries
// go in and two components come out.
TEST_F(ModelManagerTest, UnregisteredTypeIsSkippedAndTheRestMade) {
    LogCapture capture;
    const auto model = manager.createModel("m", "test/record:name=a|no/such:name=b|test/record:name=c");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->numComponents(), 2u);
    EXPECT_EQ(model->getComponentByTag("b"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "model-created m",
                          "pre-create a test/record",
                          "post-create a test/record",
                          "pre-create b no/such",
                          "post-create b no/such",
                          "pre-create c test/record",
                          "post-create c test/record",
                          "model-initialized m with 2",
                      }));
}

// The list overload logs the model name before it finds the name taken, so a refused call leaves
// one log line. It returns a null pointer and sends no signal.
TEST_F(ModelManagerTest, DuplicateNameFromAListIsLoggedAndRefused) {
    const std::deque<ModelComponent::Desc> list{desc("test/record", {{"name", "x"}})};
    ASSERT_TRUE(manager.createModel("a", list));
    // Drops the signals of the first, successful creation so that the later check sees the refused
    // call alone.
    events.clear();
    LogCapture capture;
    EXPECT_FALSE(manager.createModel("a", list));
    EXPECT_EQ(capture.lines(), (std::vector<LogLine>{{6, "model", "Creating model with name: a"}}));
    EXPECT_TRUE(events.empty());
}

// Unlike the list overload, the packed one refuses a taken name before anything is logged. The
// differing component name, y against x, makes no difference: the model name decides.
TEST_F(ModelManagerTest, DuplicateNameFromAPackedStringIsRefusedSilently) {
    ASSERT_TRUE(manager.createModel("a", "test/record:name=x"));
    events.clear();
    LogCapture capture;
    EXPECT_FALSE(manager.createModel("a", "test/record:name=y"));
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(events.empty());
}

// An empty string parses to one entry with an empty type and an empty name, not to zero entries.
// That entry still gets its log line and its create signals, where the two empty texts leave two
// trailing spaces. No "Unregistered" line follows for the empty type, unlike for "no/such".
TEST_F(ModelManagerTest, EmptyPackedStringMakesAnEmptyModel) {
    LogCapture capture;
    const auto model = manager.createModel("a", "");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->numComponents(), 0u);
    EXPECT_EQ(capture.lines(), (std::vector<LogLine>{{6, "model", "Creating model with name: a"},
                                                     {6, "model", "    Creating component with name: "}}));
    EXPECT_EQ(events, (std::vector<std::string>{"model-created a", "pre-create  ", "post-create  ",
                                                "model-initialized a with 0"}));
}

TEST_F(ModelManagerTest, ComponentNameComesFromTheNameParameterOnly) {
    // The description's own name field is not consulted.
    const auto model = manager.createModel("m", std::deque<ModelComponent::Desc>{{"field", "test/record", {}}});
    ASSERT_TRUE(model);
    // Without a "name" parameter the component is filed under the empty tag, and looking up ""
    // finds it.
    EXPECT_EQ(model->getComponentByTag(""), model->getComponents().getComponentByIndex(0));
    EXPECT_EQ(model->getComponentByTag("field"), nullptr);
}

// Both components stay in the model, but the tag leads to the one added last, at index 1. The
// earlier one can still be reached by its index.
TEST_F(ModelManagerTest, SameComponentNameTwiceMakesBothAndTheLaterTakesTheTag) {
    const auto model = manager.createModel("m", "test/record:name=x;n=1|test/record:name=x;n=2");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->numComponents(), 2u);
    EXPECT_EQ(model->getComponentByTag("x"), model->getComponents().getComponentByIndex(1));
}

// The manager shares ownership with its callers. Clearing it destroys "dropped", whose returned
// pointer was discarded, while "kept" lives on through `held` with its component intact.
TEST_F(ModelManagerTest, ClearReleasesTheManagersShareAndFreesTheNames) {
    const auto held = manager.createModel("kept", "test/record:name=k");
    manager.createModel("dropped", "test/record:name=d");
    journal().clear();
    manager.clear();
    EXPECT_EQ(journal(), std::vector<std::string>{"~d"});
    ASSERT_TRUE(held);
    EXPECT_EQ(held->numComponents(), 1u);
    const auto again = manager.createModel("kept", "");
    ASSERT_TRUE(again);
    // The old model is still alive here, so its address can't have been reused and different
    // pointers do mean different models.
    EXPECT_NE(again, held);
}

TEST_F(ModelManagerTest, DestroyingTheManagerDestroysTheModelsNobodyHolds) {
    {
        // The inner scope ends the manager's life before the journal is read; the returned model
        // is not kept, so its component goes with the manager.
        ModelManager local;
        local.createModel("a", "test/record:name=x");
        journal().clear();
    }
    EXPECT_EQ(journal(), std::vector<std::string>{"~x"});
}

TEST_F(ModelManagerTest, ContextSettersReachTheCreators) {
    CentralControllerBase controller;
    manager.setCreationContext_CentralController(&controller);
    manager.setCreationContext_NamedParameter("speed", boost::any(3));
    CentralControllerBase* seen = nullptr;
    boost::any speed;
    // The slot refers to locals of this test while the manager belongs to the fixture and outlives
    // them, so components must be created only while the test body is running.
    manager.subscribeToPreCreateComponent([&](Model&, const ComponentCreationContext& context, const std::string&) {
        seen = context.getCentralController();
        context.getParamValue("speed", speed);
    });
    manager.createModel("m", "test/record:name=a");
    EXPECT_EQ(seen, &controller);
    // The cast throws if the stored type is not int, so this checks the type as well as the value.
    EXPECT_EQ(boost::any_cast<int>(speed), 3);
    // Null is accepted and takes the pointer out of the context before the local controller is
    // destroyed.
    manager.setCreationContext_CentralController(nullptr);
    EXPECT_EQ(manager.getCreationContext().centralController, nullptr);
}

TEST_F(ModelManagerTest, NamedParameters) {
    manager.setCreationContext_NamedParameter("", boost::any(1));
    EXPECT_TRUE(manager.getCreationContext().namedParams.empty()) << "the empty name stores nothing";

    manager.setCreationContext_NamedParameter("x", boost::any(1));
    // A second value under the same name replaces the first, even with another type. With "e"
    // added below, that gives two entries, not three.
    manager.setCreationContext_NamedParameter("x", boost::any(std::string("two")));
    manager.setCreationContext_NamedParameter("e", boost::any());
    const auto& params = manager.getCreationContext().namedParams;
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(boost::any_cast<std::string>(params.at("x")), "two");

    bool found = false;
    // Starts with a value so that finding it empty afterwards proves the lookup wrote the stored
    // empty value into it.
    boost::any value = 5;
    manager.subscribeToPreCreateComponent([&](Model&, const ComponentCreationContext& context, const std::string&) {
        found = context.getParamValue("e", value);
    });
    manager.createModel("m", "test/record:name=a");
    EXPECT_TRUE(found) << "an empty value is stored like any other";
    EXPECT_TRUE(value.empty());
}

TEST_F(ModelManagerTest, DescriptionParametersAreNotNamedParameters) {
    // Starts as true, so the test fails if the slot never runs. The "file" parameter belongs to
    // the component's description, while getParamValue looks among the manager's named parameters.
    bool found = true;
    manager.subscribeToPreCreateComponent([&](Model&, const ComponentCreationContext& context, const std::string&) {
        boost::any value;
        found = context.getParamValue("file", value);
    });
    manager.createModel("m", "test/record:name=a;file=ship.scene");
    EXPECT_FALSE(found);
}

// A creator or a slot that throws: the exception reaches the caller, the manager stays usable, the
// failed model keeps its name until clear(), and the context no longer points at that model.
TEST_F(ModelManagerTest, ThrowingCreatorOrSlotLeavesTheManagerUsable) {
    // In both cases component a is made before the exception. In the first, c stands after the
    // throwing entry and is never reached; in the second, the slot throws before "boom" gets to
    // its creator.
    const struct {
        const char* name;
        const char* components;
        bool slotThrows;
    } cases[] = {
        {"creator throws", "test/record:name=a|test/throw:name=b|test/record:name=c", false},
        {"pre-create slot throws", "test/record:name=a|test/record:name=boom", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, because "broken" must be a free name at the start and stays
        // taken after the failure.
        ModelManager local;
        if (c.slotThrows) {
            local.subscribeToPreCreateComponent(
                [](Model&, const ComponentCreationContext& context, const std::string&) {
                    // Throws for one name only, so the models made later in the same case pass
                    // through this slot unharmed.
                    if (context.getName() == "boom") throw std::logic_error("slot failed");
                });
        }
        bool initialized = false;
        local.subscribeToModelInitializedSignal([&](Model&, const ModelCreationContext&) { initialized = true; });
        journal().clear();

        EXPECT_ANY_THROW(local.createModel("broken", c.components));
        // The context is reset on the exception path too; otherwise it would go on pointing at the
        // failed model.
        EXPECT_EQ(local.getCreationContext().model, nullptr);
        EXPECT_FALSE(initialized);
        EXPECT_EQ(journal(), std::vector<std::string>{"create a in broken"}) << "c never made";

        EXPECT_FALSE(local.createModel("broken", "test/record:name=z")) << "the name stays taken";
        const auto next = local.createModel("next", "test/record:name=n");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->numComponents(), 1u);
        EXPECT_TRUE(initialized);

        // Removes the creation entries. The model "next" is still held by this scope, so its
        // component n survives the clear below and "~n" is not expected.
        journal().clear();
        local.clear();  // releases the failed model, which nobody else holds
        EXPECT_EQ(journal(), std::vector<std::string>{"~a"});
        EXPECT_TRUE(local.createModel("broken", "test/record:name=a"));
    }
}

// A slot may make a model while another is being made; the outer model's creators still get theirs.
TEST_F(ModelManagerTest, ModelMadeFromASlotLeavesTheOuterCreationIntact) {
    ModelManager local;
    Model* seenAfterInner = nullptr;
    local.subscribeToModelCreatedSignal([&](Model& model, const ModelCreationContext& context) {
        // The slot also runs for the inner model, and this check ends the recursion there.
        if (model.getName() != "outer") return;
        local.createModel("inner", "test/record:name=i");
        // `context` is read after the inner creation has finished. It must name the outer model
        // again, so the inner call has to restore the earlier pointer, not simply set null.
        seenAfterInner = context.model;
    });
    const auto outer = local.createModel("outer", "test/record:name=o");
    ASSERT_TRUE(outer);
    EXPECT_EQ(seenAfterInner, outer.get());
    EXPECT_EQ(journal(), (std::vector<std::string>{"create i in inner", "create o in outer"}));
    EXPECT_NE(outer->getComponentByTag("o"), nullptr);
    EXPECT_EQ(local.getCreationContext().model, nullptr);
}

// The packed component list: "type:key=value;key=value|type:...".
TEST(ModelManagerPackedList, Grammar) {
    // An entry is split at colons: the first piece is the type and the last one the parameter
    // text. An item is split at equals signs in the same way, into key and value. So "t:a=1:b=2"
    // gives type t and the parameter b=2, and "file=C:/ship.scene" keeps just "/ship.scene", which
    // becomes a key with an empty value. The expected name is a copy of the "name" parameter, or
    // empty without one.
    const struct {
        const char* name;
        std::string packed;
        std::deque<ModelComponent::Desc> expected;
    } cases[] = {
        {"two components",
         "graphics/dotScene:file=ship.scene;name=hull|physics/empty:name=body",
         {{"hull", "graphics/dotScene", {{"file", "ship.scene"}, {"name", "hull"}}},
          {"body", "physics/empty", {{"name", "body"}}}}},
        {"empty string is one empty entry", "", {{"", "", {{"", ""}}}}},
        {"no colon: the type is also the parameter text",
         "graphics/empty",
         {{"", "graphics/empty", {{"graphics/empty", ""}}}}},
        {"a colon in a value cuts it",
         "graphics/dotScene:file=C:/ship.scene",
         {{"", "graphics/dotScene", {{"/ship.scene", ""}}}}},
        {"later parameter wins", "t:name=a;name=b", {{"b", "t", {{"name", "b"}}}}},
        {"trailing bar adds an empty entry", "t:name=a|", {{"a", "t", {{"name", "a"}}}, {"", "", {{"", ""}}}}},
        {"lone bar", "|", {{"", "", {{"", ""}}}, {"", "", {{"", ""}}}}},
        {"item without equals has an empty value", "t:flag;k=v", {{"", "t", {{"flag", ""}, {"k", "v"}}}}},
        {"empty value", "t:k=", {{"", "t", {{"k", ""}}}}},
        {"middle pieces of an item are ignored", "t:k=1=2", {{"", "t", {{"k", "2"}}}}},
        {"middle pieces of an entry are ignored", "t:a=1:b=2", {{"", "t", {{"b", "2"}}}}},
        {"empty item", "t:;k=v", {{"", "t", {{"", ""}, {"k", "v"}}}}},
        {"empty type", ":name=x", {{"x", "", {{"name", "x"}}}}},
        {"case and spaces kept", "T/x: Name = A ", {{"", "T/x", {{" Name ", " A "}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::deque<ModelComponent::Desc> actual = ModelManager::parseComponentList(c.packed);
        // Stops on a size mismatch, since the loop below indexes both lists with the same counter.
        ASSERT_EQ(actual.size(), c.expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].name, c.expected[i].name) << "entry " << i;
            EXPECT_EQ(actual[i].type, c.expected[i].type) << "entry " << i;
            EXPECT_EQ(actual[i].params, c.expected[i].params) << "entry " << i;
        }
    }
}

// The later name wins in the parser, so the component is found under "b", and the creator receives
// the name among its parameters together with the file.
TEST_F(ModelManagerTest, PackedListReachesTheCreatorsAsParsed) {
    const auto model = manager.createModel("m", "test/record:name=a;file=x.scene;name=b");
    ASSERT_TRUE(model);
    const auto* component = dynamic_cast<test::RecordingComponent*>(model->getComponentByTag("b"));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->params, (Params{{"file", "x.scene"}, {"name", "b"}}));
}

}  // namespace
}  // namespace model
}  // namespace ovra
