/*
 * Checks how a ComponentCreatorManager turns a type id into a creator, runs it on the model in the
 * context and keeps it for later requests. The fixture provides the model, its context and a fresh
 * manager; the test creators report back through a journal and instance counts shared by the whole
 * process. The last two tests go to the registry behind the manager directly, to check which
 * creator an id yields and what an unknown id does there.
 */
#include <ovra/base/Exception.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ComponentCreatorManager.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>

#include "model/TestCreators.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using test::CountedCreator;
using test::LogCapture;
using test::LogLine;

// A model under construction, as the model manager sets it up for the creators.
class ComponentCreatorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerTestCreators();
        // The journal and the count outlive each test, so entries from an earlier one would spoil
        // the exact comparisons below.
        test::journal().clear();
        CountedCreator::made() = 0;
        modelContext.model = &model;
        model.setName("m");
    }
    void TearDown() override { modelContext.model = nullptr; }

    ComponentCreationContext contextFor(const std::string& name) {
        return ComponentCreationContext(modelContext, name);
    }

    // Members are destroyed in reverse order: the manager goes first with its creators, then the
    // context, and the model last with the components made in it.
    Model model;
    ModelCreationContext modelContext;
    ComponentCreatorManager manager;
};

TEST_F(ComponentCreatorManagerTest, EmptyTypeDoesNothingAndLogsNothing) {
    LogCapture capture;
    manager.create("", contextFor("a"), {});
    EXPECT_EQ(model.numComponents(), 0u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ComponentCreatorManagerTest, UnregisteredTypeIsLoggedOnEveryRequestAndSkipped) {
    LogCapture capture;
    manager.create("no/such-type", contextFor("a"), {});
    manager.create("no/such-type", contextFor("b"), {});
    manager.create("Test/Record", contextFor("c"), {});  // ids are case-sensitive
    // Three requests must give three equal lines: the second request for the same unknown id is
    // reported again, not silently remembered.
    const LogLine unregistered{3, "model", "Unregistered ComponentCreator type!"};
    EXPECT_EQ(capture.lines(), (std::vector<LogLine>{unregistered, unregistered, unregistered}));
    EXPECT_EQ(model.numComponents(), 0u);
}

TEST_F(ComponentCreatorManagerTest, RunsTheRegisteredCreatorWithTheContextAndParams) {
    manager.create("test/record", contextFor("hull"), {{"file", "ship.scene"}});
    ASSERT_EQ(model.numComponents(), 1u);
    const auto* hull = dynamic_cast<test::RecordingComponent*>(model.getComponentByTag("hull"));
    // Stops the test here on a missing or differently typed component, since the next line
    // dereferences the pointer.
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->params, (ComponentCreator::Params{{"file", "ship.scene"}}));
    EXPECT_EQ(test::journal(), std::vector<std::string>{"create hull in m"});
}

TEST_F(ComponentCreatorManagerTest, OneCreatorInstancePerTypeAndManager) {
    manager.create("test/counted", contextFor("a"), {});
    manager.create("test/counted", contextFor("b"), {});
    EXPECT_EQ(CountedCreator::made(), 1);
    EXPECT_EQ(model.numComponents(), 2u);
    {
        ComponentCreatorManager other;
        other.create("test/counted", contextFor("c"), {});
        // The first manager made one for both a and b; the second manager does not share it and
        // makes its own.
        EXPECT_EQ(CountedCreator::made(), 2);
    }
    EXPECT_EQ(CountedCreator::alive(), 1) << "a manager destroys its creators with itself";
}

TEST_F(ComponentCreatorManagerTest, ExceptionOfACreatorPassesAndTheCreatorStaysCached) {
    // The "fail" parameter makes this creator throw. The manager lets the exception through, no
    // component is added for a, and the next request reuses the same creator, so made() stays at
    // 1.
    EXPECT_THROW(manager.create("test/counted", contextFor("a"), {{"fail", ""}}), std::runtime_error);
    manager.create("test/counted", contextFor("b"), {});
    EXPECT_EQ(CountedCreator::made(), 1);
    EXPECT_EQ(model.numComponents(), 1u);
    EXPECT_NE(model.getComponentByTag("b"), nullptr);
}

TEST(ComponentCreatorRegistry, IsOneObjectApartFromTheLinkRegistry) {
    EXPECT_EQ(&ComponentCreator::getRegistry(), &ComponentCreator::getRegistry());
    EXPECT_FALSE(ComponentCreator::getRegistry().isRegistered("ovra.movable"));
    // Asked directly, the registry's create throws for an unknown id, where the manager would log
    // and skip it.
    EXPECT_THROW(templates::create<ComponentCreator>("ovra.movable"), Exception);
}

TEST(ComponentCreatorRegistry, KeepsTheFirstCreatorOfAnId) {
    auto first = std::make_shared<ComponentCreator::RegistryConfig::ConcreteCreator<test::RecordingCreator>>();
    auto second = std::make_shared<ComponentCreator::RegistryConfig::ConcreteCreator<test::ThrowingCreator>>();
    // Watches the rejected creator without owning it. Since the test moves its own pointer into
    // the call, expiry shows that the registry kept no reference.
    const std::weak_ptr<ComponentCreator::RegistryConfig::ICreator> secondAlive = second;
    EXPECT_TRUE(ComponentCreator::getRegistry().registerCreator("test/first-wins", first));
    EXPECT_FALSE(ComponentCreator::getRegistry().registerCreator("test/first-wins", std::move(second)));
    EXPECT_TRUE(secondAlive.expired());
    const SharedPtr<ComponentCreator> made = templates::create<ComponentCreator>("test/first-wins");
    EXPECT_NE(dynamic_cast<test::RecordingCreator*>(made.get()), nullptr);
    // The first creator is still held by made, so a new one cannot reuse its address and the
    // comparison is reliable.
    EXPECT_NE(templates::create<ComponentCreator>("test/first-wins"), made) << "a new creator per call";
}

}  // namespace
}  // namespace model
}  // namespace ovra
