/*
 * Checks that a component's creation context is a view of the model context it was built from,
 * plus a name of its own. The tests fill a ModelCreationContext with pointers, named parameters or
 * signal slots, and then read or fire them through the component context. The model context stays
 * owned by the test and has to outlive the contexts made from it.
 */
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>

#include "model/TestCreators.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

TEST(ComponentCreationContext, ReadsTheModelContext) {
    ModelCreationContext modelContext;
    Model model;
    CentralControllerBase controller;
    modelContext.model = &model;
    modelContext.centralController = &controller;

    const ComponentCreationContext context(modelContext, "hull");
    EXPECT_EQ(context.getName(), "hull");
    EXPECT_EQ(&context.getModel(), &model);
    EXPECT_EQ(context.getCentralController(), &controller);
    // Nothing was assigned to the worlds and parsers, and what the model context lacks reads as
    // null.
    EXPECT_EQ(context.getGraphicalWorld(), nullptr);
    EXPECT_EQ(context.getPhysicalWorld(), nullptr);
    EXPECT_EQ(context.getDotSceneParser(), nullptr);
    EXPECT_EQ(context.getXODEParser(), nullptr);

    const ComponentCreationContext copy(context);  // same model context, same name
    // Comparing addresses shows that the copy refers to the same model context instead of
    // duplicating it.
    EXPECT_EQ(&copy.getModelContext(), &modelContext);
    EXPECT_EQ(copy.getName(), "hull");
}

TEST(ComponentCreationContext, NamedParametersOnly) {
    ModelCreationContext modelContext;
    modelContext.namedParams["scale"] = boost::any(2.5f);
    modelContext.namedParams["empty"] = boost::any();
    const ComponentCreationContext context(modelContext, "");

    const struct {
        const char* name;
        const char* param;
        bool found;
    } cases[] = {
        {"stored value", "scale", true},
        {"stored empty value", "empty", true},
        {"absent", "file", false},
        {"other case", "Scale", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value of another type is put in first, so that a failed lookup can be seen to leave
        // the output argument alone.
        boost::any value = std::string("untouched");
        EXPECT_EQ(context.getParamValue(c.param, value), c.found);
        if (!c.found) {
            EXPECT_EQ(boost::any_cast<std::string>(value), "untouched");
        } else if (std::string(c.param) == "empty") {
            // A stored empty value counts as found and replaces the string, which sets it apart
            // from an absent name.
            EXPECT_TRUE(value.empty());
        } else {
            // any_cast throws when the held type is not exactly float, so this checks the type as
            // well as the number.
            EXPECT_EQ(boost::any_cast<float>(value), 2.5f);
        }
    }
}

TEST(ComponentCreationContext, InitSignalsCarryTheirArgumentsUnchanged) {
    ModelCreationContext modelContext;
    std::vector<std::string> calls;
    const ComponentCreationContext context(modelContext, "body");
    const ComponentCreationContext other(modelContext, "other");
    test::RecordingComponent component("C");
    modelContext.preInitializeComponentSignal.connect([&](const ComponentCreationContext& c, ModelComponent& m) {
        calls.push_back("pre " + c.getName());
        // Addresses are compared so that a slot receiving a copy would fail, even one with the
        // same name.
        EXPECT_EQ(&c, &other);
        EXPECT_EQ(&m, &component);
    });
    modelContext.postInitializeComponentSignal.connect(
        [&](const ComponentCreationContext& c, ModelComponent&) { calls.push_back("post " + c.getName()); });
    context.sigPreInit(other, component);  // passes what it is given, not itself
    context.sigPostInit(context, component);
    EXPECT_EQ(calls, (std::vector<std::string>{"pre other", "post body"}));
}

}  // namespace
}  // namespace model
}  // namespace ovra
