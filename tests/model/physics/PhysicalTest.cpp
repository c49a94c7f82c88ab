/*
 * Checks how Physical records named actors, bodies, joints and affectors, and what it destroys at
 * its end. A RecordingPhysicsWorld makes the objects and lists the calls they receive, while
 * JournalAffector writes its own calls and its deletion to a list of strings, so whole sequences
 * can be compared. Several tests put the Physical in an inner block, with the world or journal
 * declared outside it, so that both can still be read after the component's destructor has run. A
 * clearCalls() at the end of such a block drops the creation calls and leaves only what the
 * destructor causes.
 */
#include <ovra/model/physics/Physical.h>

#include "support/LogCapture.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using physics::BodyGroup;
using physics::IBody;
using physics::IBodyAffector;
using test::LogCapture;
using test::RecordingPhysicsWorld;

// Records each application (its tag, the bodies and the value) in a shared journal and notes its
// own deletion there.
struct JournalAffector : IBodyAffector {
    JournalAffector(std::vector<std::string>& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
    ~JournalAffector() override { journal_.push_back("deleted " + tag_); }
    void applyTo(const BodyGroup& bodies, float value) override {
        // std::to_string prints a float with six decimals, so 0.25 is journalled as "0.250000";
        // the expected strings depend on that.
        journal_.push_back("apply " + tag_ + " to " + std::to_string(bodies.size()) + " at " + std::to_string(value));
        // The value goes into the x component, which lets a test read back from a body that the
        // affector reached it.
        for (IBody* body : bodies) body->addForce({value, 0.0f, 0.0f});
    }
    // Held by reference and written to by the destructor, so the vector must outlive the affector
    // and whatever owns it.
    std::vector<std::string>& journal_;
    std::string tag_;
};

TEST(Physical, GettersOfAnEmptyComponentOrUnknownNameReturnNull) {
    RecordingPhysicsWorld world;
    Physical physical;
    EXPECT_EQ(physical.getActor("a"), nullptr);
    EXPECT_EQ(physical.getBody("a"), nullptr);
    EXPECT_EQ(physical.getJoint("a"), nullptr);
    EXPECT_EQ(physical.getAffector("a"), nullptr);
    // With one entry recorded, the misses below come from comparing names and not from an empty
    // collection.
    physical.addActor(world.createActor(physics::ActorType::Dynamic), "a");
    EXPECT_EQ(physical.getActor("A"), nullptr);  // names are exact
    EXPECT_EQ(physical.getActor("a "), nullptr);
}

TEST(Physical, FirstObjectKeepsItsNameAndEveryAddIsLogged) {
    RecordingPhysicsWorld world;
    physics::IActor* first = world.createActor(physics::ActorType::Dynamic);
    physics::IActor* second = world.createActor(physics::ActorType::Dynamic);
    physics::IActor* third = world.createActor(physics::ActorType::Dynamic);
    LogCapture log;
    {
        Physical physical;
        physical.addActor(first, "a");
        physical.addActor(second, "b");
        // The name is taken, so this call records nothing: the map stays at two entries and "a"
        // still gives first.
        physical.addActor(third, "a");
        EXPECT_EQ(physical.getActor("a"), first);
        EXPECT_EQ(physical.getActors().size(), 2u);
        // The link helper takes actors as movables.
        Movable* movable = physical.getActor("b");
        EXPECT_EQ(movable, static_cast<Movable*>(second));

        physical.addBody(first->getBodyPointer(), "body");
        physical.addBody(second->getBodyPointer(), "body");
        EXPECT_EQ(physical.getBody("body"), first->getBodyPointer());
        physics::IJoint::FixedDesc weld;
        physics::IJoint* joint = world.createJoint(weld);
        physical.addJoint(joint, "j");
        EXPECT_EQ(physical.getJoint("j"), joint);
        world.clearCalls();
    }
    // Refused adds are logged like accepted ones: three addActor lines stand against two recorded
    // actors, and two addBody lines against one body.
    EXPECT_EQ(log.texts("model"),
              (std::vector<std::string>{"Physical::addActor(a)", "Physical::addActor(b)", "Physical::addActor(a)",
                                        "Physical::addBody(body)", "Physical::addBody(body)",
                                        "Physical::addJoint(j)"}));
    for (const auto& line : log.lines()) EXPECT_EQ(std::get<0>(line), 6);
    // The actor that did not get its name is not destroyed by the component.
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"destroyActor(actor1)", "destroyActor(actor2)",
                                                       "destroyJoint(joint1)"}));
    // The world numbers its actors from 1 in order of creation, so actor(3) is third.
    EXPECT_FALSE(world.actor(3)->destroyed());
}

TEST(Physical, EmptyNameIsAnOrdinaryNameSortedFirst) {
    RecordingPhysicsWorld world;
    {
        Physical physical;
        // Added before the empty name, so that insertion order and name order differ: actor1 is
        // "b", yet actor2 comes first in the map and is destroyed first.
        physical.addActor(world.createActor(physics::ActorType::Dynamic), "b");
        physical.addActor(world.createActor(physics::ActorType::Dynamic), "");
        EXPECT_EQ(physical.getActor(""), world.actor(2));
        EXPECT_EQ(physical.getActors().begin()->first, "");
        world.clearCalls();
    }
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"destroyActor(actor2)", "destroyActor(actor1)"}));
}

TEST(Physical, DuplicateAffectorIsDeletedAtOnce) {
    // Declared before physical and therefore destroyed after it; deleting first in physical's
    // destructor still writes here.
    std::vector<std::string> journal;
    LogCapture log;
    Physical physical;
    auto* first = new JournalAffector(journal, "first");
    physical.addAffector(first, "push");
    // addAffector() takes ownership even when the name is taken, so the pointer passed in is dead
    // once this call returns. A caller must not keep using it without knowing that the name was
    // free.
    physical.addAffector(new JournalAffector(journal, "second"), "push");
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted second"}));
    EXPECT_EQ(physical.getAffector("push"), first);
    EXPECT_EQ(log.texts("model"),
              (std::vector<std::string>{"Physical::addAffector(push)", "Physical::addAffector(push)"}));
}

TEST(Physical, AffectorsApplyToTheirGroupsOnly) {
    RecordingPhysicsWorld world;
    std::vector<std::string> journal;
    Physical physical;
    physics::IActor* a = world.createActor(physics::ActorType::Dynamic);
    physics::IActor* b = world.createActor(physics::ActorType::Dynamic);
    physical.addActor(a, "a");
    physical.addBody(b->getBodyPointer(), "b");
    auto* idle = new JournalAffector(journal, "idle");
    auto* push = new JournalAffector(journal, "push");
    physical.addAffector(idle, "idle");
    physical.addAffector(push, "push");

    physical.updateAffectors(0.5f);
    EXPECT_TRUE(journal.empty());  // no targets, nothing called

    // Targets can be given by actor name, by body name or by body pointer. All three end up as
    // bodies in one group per affector, and the third call here adds nothing: the journal says 2
    // bodies, not 3.
    physical.addAffectorTargetActor(push, "a");
    physical.addAffectorTargetBody(push, "b");
    physical.addAffectorTargetBody(push, a->getBodyPointer());  // already in the group
    physical.updateAffectors(0.25f);
    EXPECT_EQ(journal, (std::vector<std::string>{"apply push to 2 at 0.250000"}));
    // Being added does not give an affector a group; idle has no target and therefore no entry
    // here.
    EXPECT_EQ(physical.getAffectorTargets().size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<RecordingPhysicsWorld::Body*>(b->getBodyPointer())->totalForce().x, 0.25f);
}

TEST(Physical, UnknownTargetNamesAreIgnoredWithAWarning) {
    std::vector<std::string> journal;
    Physical physical;
    auto* push = new JournalAffector(journal, "push");
    physical.addAffector(push, "push");
    // Starts after addAffector(), whose own log line would otherwise appear in the full comparison
    // of lines below.
    LogCapture log;
    physical.addAffectorTargetBody(push, "ghost");
    physical.addAffectorTargetActor(push, "phantom");
    // A failed lookup must not leave an empty group behind for the affector.
    EXPECT_TRUE(physical.getAffectorTargets().empty());
    EXPECT_EQ(log.lines(),
              (std::vector<test::LogLine>{
                  {4, "model", "Physical::addAffectorTargetBody(): no body recorded under 'ghost'; target ignored"},
                  {4, "model", "Physical::addAffectorTargetActor(): no actor recorded under 'phantom'; target ignored"}}));
    physical.updateAffectors(1.0f);
    EXPECT_TRUE(journal.empty());
}

TEST(Physical, AffectorsApplyInAddressOrderAndUnownedOnesSurvive) {
    RecordingPhysicsWorld world;
    std::vector<std::string> journal;
    physics::IActor* a = world.createActor(physics::ActorType::Dynamic);
    // Two affectors in one allocation, so that their address order is known.
    struct Pair {
        JournalAffector low;
        JournalAffector high;
    };
    // The inner braces construct both members in place; a temporary would write a "deleted" line
    // to the journal when it went away.
    std::unique_ptr<Pair> pair(new Pair{{journal, "low"}, {journal, "high"}});
    {
        Physical physical;
        // high is given its target first, so applying in insertion order would fail the test.
        // Neither affector is passed to addAffector(), so the component does not own them and pair
        // frees them later.
        physical.addAffectorTargetBody(&pair->high, a->getBodyPointer());
        physical.addAffectorTargetBody(&pair->low, a->getBodyPointer());
        physical.updateAffectors(1.0f);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"apply low to 1 at 1.000000", "apply high to 1 at 1.000000"}));
}

TEST(Physical, DestructionOrderActorsThenJointsThenAffectors) {
    RecordingPhysicsWorld world;
    std::vector<std::string> journal;
    {
        Physical physical;
        // Names run against creation order: "b" is actor1 and "a" is actor2, "z" is joint1 and "y"
        // is joint2. Destruction in name order thus shows as 2 before 1 for both kinds.
        physical.addActor(world.createActor(physics::ActorType::Dynamic), "b");
        physical.addActor(world.createActor(physics::ActorType::Dynamic), "a");
        physics::IJoint::FixedDesc weld;
        physical.addJoint(world.createJoint(weld), "z");
        physical.addJoint(world.createJoint(weld), "y");
        physical.addAffector(new JournalAffector(journal, "push"), "push");
        // A slot on the world's step signal stands for the creator's connection.
        physical.keepStepConnection(world.subscribeToStepSignal([&physical](float v) { physical.updateAffectors(v); }));
        world.clearCalls();
    }
    EXPECT_EQ(world.calls(), (std::vector<std::string>{"destroyActor(actor2)", "destroyActor(actor1)",
                                                       "destroyJoint(joint2)", "destroyJoint(joint1)"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted push"}));
    // The slot captured physical by reference, so it has to be gone with the component; a later
    // step would otherwise call into a destroyed object.
    EXPECT_EQ(world.numStepSlots(), 0u);
    world.step(0.1f);  // calls nothing freed
}

TEST(Physical, ActorsOfTwoWorldsAreEachDestroyedOnceInNameOrder) {
    RecordingPhysicsWorld first;
    RecordingPhysicsWorld second;
    {
        Physical physical;
        // Each world counts its own actors from 1. In name order the component meets first's
        // actor2 (a), second's actor1 (b), first's actor3 (c) and actor1 (d), then actor1 again
        // (e), which it must skip. Each actor has to go back to the world that made it.
        physical.addActor(first.createActor(physics::ActorType::Dynamic), "d");
        physical.addActor(second.createActor(physics::ActorType::Dynamic), "b");
        physical.addActor(first.createActor(physics::ActorType::Dynamic), "a");
        physical.addActor(first.createActor(physics::ActorType::Dynamic), "c");
        physical.addActor(first.actor(1), "e");  // recorded twice, destroyed once
        first.clearCalls();
        second.clearCalls();
    }
    EXPECT_EQ(first.calls(), (std::vector<std::string>{"destroyActor(actor2)", "destroyActor(actor3)",
                                                       "destroyActor(actor1)"}));
    EXPECT_EQ(second.calls(), (std::vector<std::string>{"destroyActor(actor1)"}));
}

TEST(Physical, KeepingAnotherStepConnectionEndsTheFirst) {
    RecordingPhysicsWorld world;
    Physical physical;
    int calls = 0;
    physical.keepStepConnection(world.subscribeToStepSignal([&](float) { ++calls; }));
    physical.keepStepConnection(world.subscribeToStepSignal([&](float) { calls += 10; }));
    world.step(0.1f);
    // Both slots alive would give 11 and the first alone 1, so 10 shows that only the second was
    // called.
    EXPECT_EQ(calls, 10);
    EXPECT_TRUE(physical.getStepConnection().connected());
}

}  // namespace
}  // namespace model
}  // namespace ovra
