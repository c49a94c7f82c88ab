/*
 * Loads model template files into a manager, creates models from them, and checks which components
 * are made and what a failed load leaves behind. The manager keeps templates by name; creating a
 * model calls, for each component, the creator registered for its type. The creator used here
 * records each call in a list shared by the tests and adds an empty component, so the tests can
 * compare names, order and parameters. The expected values depend on the contents of the fixture
 * files, so both must change together.
 */
#include <ovra/data/dom/AttributeValue.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/ModelTemplate.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

// The macro must expand to a string literal, since it is joined to the folder name by placing the
// two side by side.
const std::string kFixtures = OVRA_TEST_DATA_DIR "/dotmodel/";
// Must equal the type attribute written in the fixture files, because the type selects the
// creator.
const char* const kType = "test/templates";

// What the test creator made: "<model>/<component>" with the parameters it received.
struct Made {
    std::string model;
    std::string component;
    ComponentCreator::Params params;
};
// Global because the registry makes the creators, and a test has no creator object to ask. It
// holds the calls for all models of a test, in order.
std::vector<Made> made;

struct EmptyComponent : ModelComponent {};

// Makes an empty component tagged with its name and records the call.
struct RecordingCreator : ComponentCreator {
    void create(const ComponentCreationContext& context, const Params& params) override {
        made.push_back({context.getModel().getName(), context.getName(), params});
        // The component's name becomes its tag, which is what lets the tests find it with
        // getComponentByTag(). The model takes ownership of the new component.
        context.getModel().addComponent(new EmptyComponent(), context.getName());
    }
};

class ModelManagerTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is not part of the manager, so the creator has to be registered before a
        // test creates its first model.
        ComponentCreator::getRegistry().registerCreator(
            kType, std::make_shared<ComponentCreator::RegistryConfig::ConcreteCreator<RecordingCreator>>());
        made.clear();
    }

    bool load(const std::string& name) { return manager.loadTemplatesFromDotModel(kFixtures + name); }

    // The component names made for `model`, in order.
    static std::vector<std::string> componentsOf(const std::string& model) {
        std::vector<std::string> names;
        // The list mixes the components of every model made so far, so they are picked out by
        // model name.
        for (const Made& m : made) {
            if (m.model == model) names.push_back(m.component);
        }
        return names;
    }

    std::vector<std::string> templateNames() const {
        // Copied into a vector to compare with the expected lists, which are all in alphabetical
        // order.
        const std::deque<std::string> names = manager.getTemplateNames();
        return std::vector<std::string>(names.begin(), names.end());
    }

    // Declared before the manager, so it is there before the manager is constructed and until
    // after it is destroyed.
    test::LogCapture log;
    ModelManager manager;
};

TEST_F(ModelManagerTemplates, FileBecomesModelsWithComponentsInFileOrder) {
    ASSERT_TRUE(load("fleet.model"));
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"buoy", "dinghy", "ship"}));

    const SharedPtr<Model> ship = manager.createModelFromTemplate("ship-1", "ship");
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->getName(), "ship-1");
    // Component names keep their capitals, unlike the names of templates.
    EXPECT_EQ(componentsOf("ship-1"), (std::vector<std::string>{"Hull", "body"}));
    EXPECT_TRUE(ship->getComponentByTag("Hull"));
    EXPECT_TRUE(ship->getComponentByTag("body"));

    const SharedPtr<Model> buoy = manager.createModelFromTemplate("buoy-1", "buoy");
    ASSERT_TRUE(buoy);
    EXPECT_EQ(componentsOf("buoy-1"), std::vector<std::string>{"float"});
}

TEST_F(ModelManagerTemplates, ComponentParametersCarryNameAndType) {
    ASSERT_TRUE(load("fleet.model"));
    ASSERT_TRUE(manager.createModelFromTemplate("ship-1", "ship"));
    ASSERT_EQ(made.size(), 2u);
    // The creator gets the component's name and type among the parameters, next to its own
    // attributes such as the colour.
    const ComponentCreator::Params expected{
        {"colour", "blue"}, {"file", "ship.scene"}, {"name", "Hull"}, {"type", kType}};
    EXPECT_EQ(made[0].params, expected);

    const ModelTemplate* ship = manager.getTemplate("ship");
    ASSERT_TRUE(ship);
    ASSERT_EQ(ship->components.size(), 2u);
    EXPECT_EQ(ship->components[0].name, "Hull");
    EXPECT_EQ(ship->components[0].type, kType);
}

TEST_F(ModelManagerTemplates, TemplateNamesAreLowerCase) {
    ASSERT_TRUE(load("fleet.model"));
    // The lookup does not convert case, so the capital makes it fail. The two calls use different
    // model names, so neither result can come from a name that is taken.
    EXPECT_FALSE(manager.createModelFromTemplate("a", "Ship"));
    EXPECT_FALSE(manager.getTemplate("Ship"));
    EXPECT_TRUE(manager.createModelFromTemplate("b", "ship"));
}

TEST_F(ModelManagerTemplates, TemplateWithoutComponentsGivesAnEmptyModel) {
    ASSERT_TRUE(load("fleet.model"));
    const SharedPtr<Model> dinghy = manager.createModelFromTemplate("dinghy-1", "dinghy");
    ASSERT_TRUE(dinghy);
    // No components is a valid template: the result is a real model with none, not null.
    EXPECT_EQ(dinghy->numComponents(), 0u);
    EXPECT_TRUE(made.empty());
}

TEST_F(ModelManagerTemplates, RepeatedNameInOneFileKeepsTheFirst) {
    ASSERT_TRUE(load("repeated.model"));
    EXPECT_EQ(templateNames(), std::vector<std::string>{"raft"});
    ASSERT_TRUE(manager.createModelFromTemplate("raft-1", "raft"));
    // Within one file the first template of a name wins, whereas between files the one loaded
    // later wins.
    EXPECT_EQ(componentsOf("raft-1"), std::vector<std::string>{"first"});
}

TEST_F(ModelManagerTemplates, LaterFileReplacesItsNamesOnly) {
    ASSERT_TRUE(load("fleet.model"));
    ASSERT_TRUE(load("refit.model"));
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"buoy", "dinghy", "ship", "tug"}));
    ASSERT_TRUE(manager.createModelFromTemplate("buoy-1", "buoy"));
    ASSERT_TRUE(manager.createModelFromTemplate("ship-1", "ship"));
    // The later file replaces the whole template: its beacon takes the place of the float, and the
    // two are not merged.
    EXPECT_EQ(componentsOf("buoy-1"), std::vector<std::string>{"beacon"});
    EXPECT_EQ(componentsOf("ship-1"), (std::vector<std::string>{"Hull", "body"}));
}

TEST_F(ModelManagerTemplates, TakenModelNameLeavesTheTemplateAlone) {
    ASSERT_TRUE(load("fleet.model"));
    ASSERT_TRUE(manager.createModelFromTemplate("one", "ship"));
    EXPECT_FALSE(manager.createModelFromTemplate("one", "buoy"));
    EXPECT_FALSE(manager.createModelFromTemplate("one", "ship"));
    EXPECT_EQ(manager.getTemplate("ship")->components.size(), 2u);
    // Only the two components of the first ship were made, so a refused name is noticed before any
    // creator runs.
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(ModelManagerTemplates, UnknownTemplateGivesNothingSilently) {
    ASSERT_TRUE(load("fleet.model"));
    // Drops whatever loading has logged, so that the check below judges the failed lookup alone.
    log.clear();
    EXPECT_FALSE(manager.createModelFromTemplate("x", "galleon"));
    EXPECT_TRUE(log.lines().empty());
    // The model name stays free.
    EXPECT_TRUE(manager.createModelFromTemplate("x", "dinghy"));
}

// A file that cannot be read adds nothing and leaves the templates loaded before.
TEST_F(ModelManagerTemplates, FailedLoadAddsNothing) {
    const struct {
        const char* name;
        const char* file;
        std::string error;
    } cases[] = {
        {"missing file", "no-such.model",
         kFixtures + "no-such.model: XmlSerializer::parse(): cannot open file: No such file or directory"},
        {"malformed XML", "malformed.model",
         kFixtures + "malformed.model:5:5: XmlSerializer::parse(): Start-end tags mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that the names found at the end come from the one good
        // file and not from an earlier case.
        ModelManager fresh;
        ASSERT_TRUE(fresh.loadTemplatesFromDotModel(kFixtures + "refit.model"));
        log.clear();
        EXPECT_FALSE(fresh.loadTemplatesFromDotModel(kFixtures + c.file));
        // Exactly one line at this level is expected, so an error reported twice would fail as
        // well.
        EXPECT_EQ(log.atLevel(3), std::vector<test::LogLine>{test::LogLine(3, "data", c.error)});
        const std::deque<std::string> names = fresh.getTemplateNames();
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"buoy", "tug"}));
    }
}

TEST_F(ModelManagerTemplates, MissingAttributeThrowsAndAddsNothingOfTheFile) {
    ASSERT_TRUE(load("refit.model"));
    try {
        load("missing-attribute.model");
        // Reached only if loading returns normally. An exception of another type is not caught
        // below and fails the test too.
        ADD_FAILURE() << "no exception";
    } catch (const data::dom::MissingAttributeError& error) {
        EXPECT_EQ(std::string(error.what()),
                  kFixtures + "missing-attribute.model:9: element 'component' has no attribute 'type'");
    }
    // "complete" was read in full before the error, and still is not added.
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"buoy", "tug"}));
}

TEST_F(ModelManagerTemplates, EmptyFileLoadsNoTemplate) {
    // A file without templates loads successfully, in contrast to one that is missing or
    // malformed.
    EXPECT_TRUE(load("empty.model"));
    EXPECT_TRUE(manager.getTemplateNames().empty());
}

TEST_F(ModelManagerTemplates, ClearKeepsTheTemplates) {
    ASSERT_TRUE(load("fleet.model"));
    ASSERT_TRUE(manager.createModelFromTemplate("one", "ship"));
    manager.clear();
    EXPECT_EQ(templateNames().size(), 3u);
    // Creating under the same name works again because clear() has removed the model that held it,
    // while the three templates stayed.
    EXPECT_TRUE(manager.createModelFromTemplate("one", "ship"));
}

}  // namespace
}  // namespace model
}  // namespace ovra
