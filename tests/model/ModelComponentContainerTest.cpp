/*
 * Checks how a container of model components finds, owns, removes and destroys what it is given,
 * and how a Model destroys its components and gets its name and id. Components write "~" and their
 * name to a shared journal when destroyed, so the tests prove ownership and order by comparing the
 * whole journal. In the fixture, make() keeps each new component in a spare list until add()
 * passes it to the container, so a component has one owner at a time. Tests outside the fixture
 * allocate components directly and must clear the journal themselves.
 */
#include <ovra/base/UniqueName.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponentContainer.h>

#include "model/TestCreators.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using test::journal;
using test::RecordingComponent;

class ModelComponentContainerTest : public ::testing::Test {
protected:
    // The journal outlives each test, and the container of an earlier fixture writes to it after
    // that test's body has ended, so leftovers must go before a new test compares it.
    void SetUp() override { journal().clear(); }

    // A new component; the test hands it to the container (or lets the fixture delete it).
    RecordingComponent* make(const std::string& name) {
        // The returned pointer stays valid when the vector grows, because growth moves the
        // unique_ptrs and not the components they point to.
        spare.push_back(std::make_unique<RecordingComponent>(name));
        return spare.back().get();
    }
    // Gives `component`, made by make(), to the container.
    void add(RecordingComponent* component) { container.addComponent(release(component)); }
    void add(RecordingComponent* component, const std::string& tag) { container.addComponent(release(component), tag); }

    ModelComponentContainer container;

private:
    // Gives up the fixture's ownership and returns the same pointer. The emptied unique_ptr stays
    // in the list, so a second call with that pointer finds no match and falls through to the last
    // line. That lets a test pass one object to the container twice.
    RecordingComponent* release(RecordingComponent* component) {
        for (auto& owned : spare) {
            if (owned.get() == component) return owned.release();
        }
        return component;  // already given once
    }
    std::vector<std::unique_ptr<RecordingComponent>> spare;
};

TEST_F(ModelComponentContainerTest, FindsByIndexAndByTag) {
    RecordingComponent* a = make("A");
    RecordingComponent* b = make("B");
    RecordingComponent* c = make("C");
    add(a, "a");
    add(b);
    add(c, "c");
    EXPECT_EQ(container.numComponents(), 3u);
    EXPECT_FALSE(container.empty());
    EXPECT_EQ(container.getComponentByIndex(0), a);
    EXPECT_EQ(container.getComponentByIndex(1), b);
    EXPECT_EQ(container.getComponentByIndex(2), c);
    // Three components have the indices 0 to 2, so 3 is the first index past the end; it gives
    // null instead of failing.
    EXPECT_EQ(container.getComponentByIndex(3), nullptr);
    EXPECT_EQ(container.getComponentByTag("a"), a);
    EXPECT_EQ(container.getComponentByTag("c"), c);
    // The second component was added without a tag, so it is reachable by index only.
    EXPECT_EQ(container.getComponentByTag("b"), nullptr);
    EXPECT_EQ(container.getComponentByTag("A"), nullptr);  // tags are case-sensitive
}

TEST_F(ModelComponentContainerTest, ReusedTagNamesTheNewerComponent) {
    RecordingComponent* a = make("A");
    RecordingComponent* b = make("B");
    add(a, "x");
    add(b, "x");
    EXPECT_EQ(container.getComponentByTag("x"), b);
    EXPECT_EQ(container.numComponents(), 2u);
    EXPECT_EQ(container.getComponentByIndex(0), a);  // still owned, reachable by index
}

TEST_F(ModelComponentContainerTest, EmptyTagIsATag) {
    RecordingComponent* a = make("A");
    add(a, "");
    EXPECT_EQ(container.getComponentByTag(""), a);
}

TEST_F(ModelComponentContainerTest, RemovingShiftsLaterIndicesAndDropsTheTag) {
    RecordingComponent* a = make("A");
    RecordingComponent* b = make("B");
    RecordingComponent* c = make("C");
    add(a, "a");
    add(b, "b");
    add(c, "c");
    // The returned pointer is good for comparing only: the component it points to has been
    // destroyed by then, as the journal shows.
    EXPECT_EQ(container.removeComponent(a), a);
    EXPECT_EQ(journal(), std::vector<std::string>{"~A"});  // the container was its only owner
    EXPECT_EQ(container.numComponents(), 2u);
    EXPECT_EQ(container.getComponentByIndex(0), b);
    EXPECT_EQ(container.getComponentByIndex(1), c);
    EXPECT_EQ(container.getComponentByTag("a"), nullptr);
    // Tags stay with their component and not with a position: this one moved from index 1 to 0 and
    // is still found.
    EXPECT_EQ(container.getComponentByTag("b"), b);
}

TEST_F(ModelComponentContainerTest, RemovingNullOrAStrangerChangesNothing) {
    RecordingComponent* a = make("A");
    add(a, "a");
    EXPECT_EQ(container.removeComponent(nullptr), nullptr);
    // This component lives on the stack, so the container must not delete it. The journal is
    // checked before the end of the scope, where its own destructor would run.
    RecordingComponent stranger("S");
    EXPECT_EQ(container.removeComponent(&stranger), &stranger);
    EXPECT_EQ(container.numComponents(), 1u);
    EXPECT_EQ(container.getComponentByTag("a"), a);
    EXPECT_TRUE(journal().empty());
}

TEST_F(ModelComponentContainerTest, NullIsStoredAsAnEntryThatCounts) {
    container.addComponent(nullptr);
    container.addComponent(nullptr, "none");
    // Two nulls make two entries, although a real component added twice makes only one. Looking up
    // the tag of a null entry gives the same answer as an unknown tag.
    EXPECT_EQ(container.numComponents(), 2u);
    EXPECT_EQ(container.getComponentByIndex(0), nullptr);
    EXPECT_EQ(container.getComponentByTag("none"), nullptr);
}

// Adding an object that is already held must not give it a second owner (a double delete).
TEST_F(ModelComponentContainerTest, AddingTheSameComponentAgainOnlyTagsIt) {
    RecordingComponent* a = make("A");
    add(a, "first");
    // The fixture no longer owns the component here, so the container receives the very pointer it
    // already holds.
    add(a, "second");
    EXPECT_EQ(container.numComponents(), 1u);
    EXPECT_EQ(container.getComponentByTag("first"), a);
    EXPECT_EQ(container.getComponentByTag("second"), a);
    // Removing it drops every tag, so none is left dangling.
    container.removeComponent(a);
    EXPECT_EQ(container.getComponentByTag("first"), nullptr);
    EXPECT_EQ(container.getComponentByTag("second"), nullptr);
    EXPECT_EQ(journal(), std::vector<std::string>{"~A"});
}

// A component kept in one fixed slot of memory: the next one made has the address of the last one
// destroyed, as a heap often gives.
struct SlotComponent : RecordingComponent {
    using RecordingComponent::RecordingComponent;
    // Stands in for the heap so that reuse of an address is certain and not left to the allocator.
    // The two checks report an object too big for the slot, or a second one made while the first
    // is alive.
    static void* operator new(std::size_t size) {
        EXPECT_LE(size, sizeof(slot));
        EXPECT_FALSE(taken);
        taken = true;
        return slot;
    }
    // Only marks the slot as free. A delete through a base pointer ends up here too, since a
    // virtual destructor selects the operator delete of the object's real class.
    static void operator delete(void*) { taken = false; }
    alignas(std::max_align_t) inline static unsigned char slot[512];
    inline static bool taken = false;
};

// Small containers and large ones (which keep an index of their components) tell what they hold
// alike: a component is owned once, a removed one is no longer held, and one made after clear() at
// the address of a destroyed one is added and owned.
TEST(ModelComponentContainerSizes, HoldEachComponentOnceAndForgetTheClearedOnes) {
    for (const std::size_t count : {std::size_t(3), std::size_t(40)}) {
        SCOPED_TRACE(count);
        journal().clear();
        ModelComponentContainer container;
        std::vector<RecordingComponent*> held;
        for (std::size_t i = 0; i < count; ++i) {
            held.push_back(new RecordingComponent("C" + std::to_string(i)));
            container.addComponent(held.back(), "t" + std::to_string(i));
        }
        // The component is known already, so this adds a second tag and leaves the count as it
        // was.
        container.addComponent(held[1], "again");
        EXPECT_EQ(container.numComponents(), count);
        EXPECT_EQ(container.getComponentByTag("again"), held[1]);
        EXPECT_TRUE(container.contains(held[count - 1]));
        container.removeComponent(held[1]);
        EXPECT_EQ(journal(), std::vector<std::string>{"~C1"});
        EXPECT_EQ(container.numComponents(), count - 1);
        // Removing C1 moves C2 from index 2 to 1. With a count of 3, C0 and C2 remain.
        EXPECT_EQ(container.getComponentByIndex(1), held[2]);
        EXPECT_EQ(container.getComponentByTag("again"), nullptr);

        // The first slot component is destroyed by clear(), and the second is then made at its
        // address. A container that still remembered the old address would take the second for one
        // it holds already, and neither count nor own it.
        container.addComponent(new SlotComponent("first"));
        container.clear();
        auto* second = new SlotComponent("second");
        container.addComponent(second, "second");
        EXPECT_EQ(container.numComponents(), 1u);
        EXPECT_EQ(container.getComponentByTag("second"), second);
        EXPECT_TRUE(container.contains(second));
        // The first clear() filled the journal with the earlier components; emptying it leaves the
        // second one's destruction as the single entry to expect.
        journal().clear();
        container.clear();
        EXPECT_EQ(journal(), std::vector<std::string>{"~second"});
    }
}

TEST_F(ModelComponentContainerTest, DestroysComponentsLastAddedFirst) {
    {
        ModelComponentContainer local;
        auto* b = new RecordingComponent("B");
        local.addComponent(new RecordingComponent("A"), "a");
        local.addComponent(b);
        local.addComponent(new RecordingComponent("C"), "c");
        local.removeComponent(b);
        local.addComponent(new RecordingComponent("B2"));
    }
    // B is destroyed at once when removed. That leaves A, C, B2 in the order of adding, and the
    // end of the scope destroys them backwards: B2, C, A.
    EXPECT_EQ(journal(), (std::vector<std::string>{"~B", "~B2", "~C", "~A"}));
}

TEST(Model, DestroysComponentsLastAddedFirst) {
    journal().clear();
    {
        Model model;
        model.addComponent(new RecordingComponent("A"), "a");
        model.addComponent(new RecordingComponent("B"));
        model.addComponent(new RecordingComponent("C"), "c");
        EXPECT_EQ(model.numComponents(), 3u);
    }
    EXPECT_EQ(journal(), (std::vector<std::string>{"~C", "~B", "~A"}));
}

// The number uniqueName::create appended to a name.
unsigned long long serialOf(const std::string& name, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // exactly when the name begins with the prefix. For "probe_7" the function returns 7.
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    return std::stoull(name.substr(prefix.size()));
}

// Model ids and the probe names draw from one running number, whatever their prefix. If the first
// probe gets 7, the model must get 8 and the second probe 9; a model drawing two names would push
// the last to 10.
TEST(Model, DrawsOneUniqueNameWhenConstructed) {
    const unsigned long long before = serialOf(uniqueName::create("probe_", ""), "probe_");
    const Model model;
    const unsigned long long after = serialOf(uniqueName::create("probe_", ""), "probe_");
    EXPECT_EQ(serialOf(model.getUniqueId(), "ovra.model_"), before + 1);
    EXPECT_EQ(after, before + 2);
    EXPECT_EQ(model.getName(), "");
}

TEST(Model, NameIsSetAndKept) {
    Model model;
    model.setName("ship");
    EXPECT_EQ(model.getName(), "ship");
    const std::string id = model.getUniqueId();
    model.setName("boat");
    EXPECT_EQ(model.getUniqueId(), id);
}

}  // namespace
}  // namespace model
}  // namespace ovra
