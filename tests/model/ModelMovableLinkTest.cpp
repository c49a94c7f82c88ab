/*
 * Tests links that carry the pose of a source movable to targets and callable slots. On update a
 * link compares the source's pose with the values it forwarded last and passes on what changed,
 * position first and orientation after it. A direct link follows the local pose, a world link the
 * pose derived through the parent. Targets need a source to be set first, because subscribing one
 * copies the source's pose at once. Further tests cover the registry, the model's functions for
 * making links, and a count of state changes shared by the whole process.
 */
#include <ovra/model/Model.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>

#include "model/FakeMovable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ovra {
namespace model {
namespace {

using test::FakeMovable;
using Components3 = std::array<float, 3>;
using Components4 = std::array<float, 4>;

// NaN is unequal to itself, so a link that compares with its last value sees a change on each
// update.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A quarter turn about the y axis, with the angle in radians. It carries (1, 0, 0) to (0, 0, -1),
// which the world link test relies on.
const Quaternion kQuarterTurn = Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, 1.5707964f);

// Arrays compare exactly, element by element, and the test library can print them when a check
// fails.
Components3 components(const Vector3& v) { return {v.x, v.y, v.z}; }
// Puts w first, the same order as the four-number constructor used in the table below.
Components4 components(const Quaternion& q) { return {q.w, q.x, q.y, q.z}; }

// Records every value a link forwards.
struct Recorder {
    std::vector<Components3> positions;
    std::vector<Components4> orientations;

    // The slots keep a pointer to this recorder, so it must stay in place and alive while the link
    // is updated. The returned connections are dropped, which does not disconnect the slots.
    void attachTo(ModelMovableLink& link) {
        link.subscribeToPositionChanged([this](const Vector3& p) { positions.push_back(components(p)); });
        link.subscribeToOrientationChanged([this](const Quaternion& q) { orientations.push_back(components(q)); });
    }
};

// Lets one test body run against both kinds through their base class: true gives a world link,
// false a direct one.
std::unique_ptr<ModelMovableLink> makeLink(bool world) {
    if (world) return std::make_unique<ModelMovableWorldLink>();
    return std::make_unique<ModelMovableDirectLink>();
}

// Same value, where NaN equals NaN.
template <std::size_t N>
bool sameBits(const std::array<float, N>& a, const std::array<float, N>& b) {
    for (std::size_t i = 0; i < N; ++i) {
        // Equality is by value, so 0.0 and -0.0 match although their bits differ. The second half
        // is needed because NaN == NaN is false.
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    }
    return true;
}

struct Step {
    Vector3 position;
    Quaternion orientation;
    // Tells whether the update of this step forwards the position; the flag below does the same
    // for the orientation. The two are independent.
    bool positionFires;
    bool orientationFires;
};

// The source starts at the origin with the identity orientation, which are also the link's
// initial last values; each step places the source, updates once and checks what fired.
const struct {
    const char* name;
    // Steps of one case share a link, so each result depends on the steps before it. With (1, 2,
    // 3) placed three times, the first update differs from the origin and fires, and the next two
    // match the last value and stay quiet. The nextafter and denorm_min cases leave no room for a
    // tolerance in that comparison.
    std::vector<Step> steps;
} ChangeDetectionData[]{
    {"a source at rest at the origin never fires",
     {{{0, 0, 0}, Quaternion::kIdentity, false, false}, {{0, 0, 0}, Quaternion::kIdentity, false, false}}},
    {"a source moved once fires once",
     {{{1, 2, 3}, Quaternion::kIdentity, true, false},
      {{1, 2, 3}, Quaternion::kIdentity, false, false},
      {{1, 2, 3}, Quaternion::kIdentity, false, false}}},
    {"moving back to the origin is a change",
     {{{1, 0, 0}, Quaternion::kIdentity, true, false}, {{0, 0, 0}, Quaternion::kIdentity, true, false}}},
    {"the smallest step away from one is forwarded",
     {{{1, 0, 0}, Quaternion::kIdentity, true, false},
      {{std::nextafter(1.0f, 2.0f), 0, 0}, Quaternion::kIdentity, true, false},
      {{std::nextafter(1.0f, 2.0f), 0, 0}, Quaternion::kIdentity, false, false}}},
    {"the smallest subnormal step away from zero in z is forwarded",
     {{{0, 0, std::numeric_limits<float>::denorm_min()}, Quaternion::kIdentity, true, false}}},
    {"negative zero compares equal to zero", {{{-0.0f, 0, -0.0f}, Quaternion::kIdentity, false, false}}},
    {"a NaN position fires on every update",
     {{{kNaN, 0, 0}, Quaternion::kIdentity, true, false},
      {{kNaN, 0, 0}, Quaternion::kIdentity, true, false},
      {{kNaN, 0, 0}, Quaternion::kIdentity, true, false}}},
    {"an orientation change alone fires only the orientation",
     {{{0, 0, 0}, kQuarterTurn, false, true}, {{0, 0, 0}, kQuarterTurn, false, false}}},
    {"a position change alone keeps the orientation quiet",
     {{{0, 0, 0}, kQuarterTurn, false, true}, {{5, 0, 0}, kQuarterTurn, true, false}}},
    {"position and orientation changing together fire both", {{{0, 1, 0}, kQuarterTurn, true, true}}},
    {"the smallest orientation step is forwarded",
     {{{0, 0, 0}, Quaternion(std::nextafter(1.0f, 0.0f), 0, 0, 0), false, true}}},
    {"a NaN orientation fires on every update",
     {{{0, 0, 0}, Quaternion(kNaN, 0, 0, 0), false, true}, {{0, 0, 0}, Quaternion(kNaN, 0, 0, 0), false, true}}},
};

TEST(ModelMovableLink, ForwardsExactlyTheChangedValues) {
    for (const auto& data : ChangeDetectionData) {
        // The source has no parent here, so its derived pose equals its local one and both kinds
        // of link must give the same results.
        for (const bool world : {false, true}) {
            SCOPED_TRACE(std::string(data.name) + (world ? " (world link)" : " (direct link)"));
            // Source and link are made anew for each case and kind, which puts the last values
            // back to the origin and the identity.
            FakeMovable source;
            const auto link = makeLink(world);
            link->setSource(&source);
            Recorder recorder;
            recorder.attachTo(*link);

            for (std::size_t i = 0; i < data.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                const Step& step = data.steps[i];
                // Empties both lists so that the counts below belong to this step alone.
                recorder.positions.clear();
                recorder.orientations.clear();
                source.place(step.position, step.orientation);
                // The arguments are the same in each step, so whether anything fires depends on
                // the pose alone.
                link->update(7, 0.5f);

                // Stops the test on a wrong count, because the checks below read element 0.
                ASSERT_EQ(recorder.positions.size(), step.positionFires ? 1u : 0u);
                ASSERT_EQ(recorder.orientations.size(), step.orientationFires ? 1u : 0u);
                if (step.positionFires) {
                    // A plain array comparison would fail for the NaN steps even when the right
                    // value was forwarded.
                    EXPECT_TRUE(sameBits(recorder.positions[0], components(step.position)));
                }
                if (step.orientationFires) {
                    EXPECT_TRUE(sameBits(recorder.orientations[0], components(step.orientation)));
                }
            }
        }
    }
}

// Had the link read both values before calling any slot, it would have seen the identity
// orientation and fired no orientation slot in this update.
TEST(ModelMovableLink, ReadsTheOrientationAfterThePositionSlotsRan) {
    FakeMovable source;
    ModelMovableDirectLink link;
    link.setSource(&source);
    std::vector<Components4> orientations;
    // A position slot that turns the source: the same update must already see the new orientation.
    link.subscribeToPositionChanged([&source](const Vector3& p) { source.place(p, kQuarterTurn); });
    link.subscribeToOrientationChanged([&](const Quaternion& q) { orientations.push_back(components(q)); });

    source.place({1, 0, 0});
    link.update(0, 0.0f);

    ASSERT_EQ(orientations.size(), 1u);
    EXPECT_EQ(orientations[0], components(kQuarterTurn));
}

// During its own call a position slot still reads the previous value, here the origin, so it can
// compare old and new. The new value (4, 5, 6) is stored once the slots have returned.
TEST(ModelMovableLink, KeepsTheLastValueOnlyAfterItsSlotsRan) {
    FakeMovable source;
    ModelMovableDirectLink link;
    link.setSource(&source);
    std::vector<Components3> seenBySlot;
    link.subscribeToPositionChanged([&](const Vector3&) { seenBySlot.push_back(components(link.getLastPosition())); });

    source.place({4, 5, 6});
    link.update(0, 0.0f);

    EXPECT_EQ(seenBySlot, (std::vector<Components3>{{0, 0, 0}}));
    EXPECT_EQ(components(link.getLastPosition()), (Components3{4, 5, 6}));
}

// Callable slots can be attached without a source, as the recorder is. A movable target can't: the
// returned connection is not connected and the target is left untouched, since there is no pose to
// copy to it.
TEST(ModelMovableLink, DoesNothingWithoutASource) {
    ModelMovableDirectLink link;
    Recorder recorder;
    recorder.attachTo(link);
    FakeMovable target;

    link.update(1, 1.0f);
    const Connection position = link.subscribeToPositionChanged(&target);
    const Connection orientation = link.subscribeToOrientationChanged(&target);

    EXPECT_TRUE(recorder.positions.empty());
    EXPECT_TRUE(recorder.orientations.empty());
    EXPECT_FALSE(position.connected());
    EXPECT_FALSE(orientation.connected());
    EXPECT_EQ(target.positionSets + target.orientationSets, 0);
}

TEST(ModelMovableLink, IgnoresANullTarget) {
    FakeMovable source;
    ModelMovableDirectLink link;
    link.setSource(&source);

    // The cast selects the overload for a movable target over the one that takes a callable.
    EXPECT_FALSE(link.subscribeToPositionChanged(static_cast<Movable*>(nullptr)).connected());
    EXPECT_FALSE(link.subscribeToOrientationChanged(static_cast<Movable*>(nullptr)).connected());
    source.place({1, 1, 1}, kQuarterTurn);
    link.update(0, 0.0f);  // no slot to call, nothing to crash on
}

TEST(ModelMovableLink, UpdatesTargetsInTheOrderTheyWereSubscribed) {
    std::vector<std::string> calls;
    FakeMovable source;
    FakeMovable first("first", &calls);
    FakeMovable second("second", &calls);
    ModelMovableDirectLink link;
    link.setSource(&source);
    link.subscribeToPositionChanged(&first);
    link.subscribeToOrientationChanged(&first);
    link.subscribeToPositionChanged([&calls](const Vector3&) { calls.push_back("slot.position"); });
    link.subscribeToPositionChanged(&second);
    link.subscribeToOrientationChanged(&second);
    // Subscribing has already copied the pose to both targets and logged those calls, so they are
    // dropped before the update.
    calls.clear();

    source.place({1, 2, 3}, kQuarterTurn);
    link.update(0, 0.0f);

    // The order of subscription holds within each of the two groups; the position calls all come
    // before the orientation calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"first.setPosition", "slot.position", "second.setPosition",
                                               "first.setOrientation", "second.setOrientation"}));
    EXPECT_EQ(components(first.getPosition()), (Components3{1, 2, 3}));
    EXPECT_EQ(components(second.getPosition()), (Components3{1, 2, 3}));
    EXPECT_EQ(components(second.getOrientation()), components(kQuarterTurn));
}

// Targets the model adds directly run first; once something is subscribed, later direct targets
// become slots behind it, so everything runs in the order it was added.
TEST(ModelMovableLink, RunsDirectTargetsAndSlotsInTheOrderTheyWereAdded) {
    std::vector<std::string> calls;
    FakeMovable source;
    FakeMovable first("first", &calls);
    FakeMovable second("second", &calls);
    FakeMovable third("third", &calls);
    Model model;
    // Makes `first` a direct target, with nothing subscribed to the link yet.
    ModelMovableLink* link = model.createDirectLink(&source, &first);
    link->subscribeToPositionChanged([&calls](const Vector3&) { calls.push_back("slot.position"); });
    link->subscribeToPositionChanged(&second);
    // One call covers position and orientation, so `third` appears in both groups below, while
    // `second`, subscribed for position alone, appears once.
    EXPECT_TRUE(link->addTarget(&third));
    calls.clear();

    source.place({1, 2, 3}, kQuarterTurn);
    link->update(0, 0.0f);

    EXPECT_EQ(calls, (std::vector<std::string>{"first.setPosition", "slot.position", "second.setPosition",
                                               "third.setPosition", "first.setOrientation", "third.setOrientation"}));
    // A movable subscribed for just one of the two values is listed as well, and the callable slot
    // has no entry.
    EXPECT_EQ(link->getTargets(), (std::vector<Movable*>{&first, &second, &third}));
}

TEST(ModelMovableLink, EveryReturnedConnectionDisconnectsItsTarget) {
    FakeMovable source;
    FakeMovable kept;
    FakeMovable dropped;
    FakeMovable slotTarget;
    Model model;
    ModelMovableLink* link = model.createDirectLink(&source, &kept);
    // `kept` already is a direct target of the link, so this also checks that a connection made
    // after it removes its own target and leaves the first one working.
    Connection position = link->subscribeToPositionChanged(&dropped);
    Connection orientation = link->subscribeToOrientationChanged(&dropped);
    Connection slot = link->subscribeToPositionChanged([&slotTarget](const Vector3& p) { slotTarget.setPosition(p); });
    EXPECT_TRUE(position.connected() && orientation.connected() && slot.connected());
    position.disconnect();
    orientation.disconnect();
    slot.disconnect();

    source.place({1, 2, 3}, kQuarterTurn);
    link->update(0, 0.0f);

    EXPECT_EQ(components(kept.getPosition()), (Components3{1, 2, 3}));
    EXPECT_EQ(dropped.positionSets, 1);  // the copy when it was subscribed
    EXPECT_EQ(dropped.orientationSets, 1);
    // Zero, not one: a callable gets no copy of the pose when it is subscribed, unlike a movable
    // target.
    EXPECT_EQ(slotTarget.positionSets, 0);
}

// Checks the two conditions one after the other: first a valid target without a source, then a
// source with a null target. A refused call adds nothing to the target list.
TEST(ModelMovableLink, AddTargetNeedsASourceAndATarget) {
    FakeMovable movable;
    ModelMovableDirectLink link;
    EXPECT_FALSE(link.addTarget(&movable));
    link.setSource(&movable);
    EXPECT_FALSE(link.addTarget(nullptr));
    EXPECT_TRUE(link.getTargets().empty());
}

TEST(ModelMovableLink, CopiesTheLocalPoseToATargetWhenItIsSubscribed) {
    for (const bool world : {false, true}) {
        SCOPED_TRACE(world ? "world link" : "direct link");
        FakeMovable parent;
        parent.place({10, 0, 0});
        FakeMovable source;
        source.setParent(&parent);
        source.place({1, 2, 3}, kQuarterTurn);
        FakeMovable target;
        const auto link = makeLink(world);
        link->setSource(&source);

        link->subscribeToPositionChanged(&target);
        link->subscribeToOrientationChanged(&target);

        // With the parent at x = 10 the derived position would have x = 11. Even the world link
        // copies the local (1, 2, 3) here, and forwards the derived pose at its first update.
        EXPECT_EQ(components(target.getPosition()), (Components3{1, 2, 3}));
        EXPECT_EQ(components(target.getOrientation()), components(kQuarterTurn));
        // The copy is not a forwarded value: the first update still forwards.
        EXPECT_EQ(components(link->getLastPosition()), (Components3{0, 0, 0}));
        EXPECT_EQ(components(link->getLastOrientation()), components(Quaternion::kIdentity));
    }
}

// The parent's quarter turn carries the local (1, 0, 0) to (0, 0, -1), and its position moves that
// to (10, 0, -1).
TEST(ModelMovableWorldLink, ForwardsTheDerivedPoseOfASourceUnderAMovedParent) {
    FakeMovable parent;
    parent.place({10, 0, 0}, kQuarterTurn);
    FakeMovable source;
    source.setParent(&parent);
    source.place({1, 0, 0});
    FakeMovable target;
    ModelMovableWorldLink link;
    link.setSource(&source);
    link.subscribeToPositionChanged(&target);
    link.subscribeToOrientationChanged(&target);

    link.update(0, 0.0f);
    const Vector3 expected = source.getDerivedPosition();
    // The turn is computed in floats, so the derived position is checked with a tolerance. The
    // target is compared exactly further down, because the link must pass the value on unaltered.
    EXPECT_NEAR(expected.x, 10.0f, 1e-5f);
    EXPECT_NEAR(expected.z, -1.0f, 1e-5f);
    EXPECT_EQ(components(target.getPosition()), components(expected));
    EXPECT_EQ(components(target.getOrientation()), components(kQuarterTurn));

    // Moving only the parent moves the derived pose, so the world link forwards again.
    parent.place({20, 0, 0}, kQuarterTurn);
    link.update(1, 0.0f);
    EXPECT_EQ(components(target.getPosition()), components(source.getDerivedPosition()));
    EXPECT_EQ(target.positionSets, 3);  // subscription copy + two forwarded values
}

// The local position stays (1, 0, 0) when the parent moves, so the second update forwards nothing.
// The two sets are the copy at subscription and the first update.
TEST(ModelMovableDirectLink, IgnoresAParentThatMoves) {
    FakeMovable parent;
    FakeMovable source;
    source.setParent(&parent);
    source.place({1, 0, 0});
    FakeMovable target;
    ModelMovableDirectLink link;
    link.setSource(&source);
    link.subscribeToPositionChanged(&target);
    link.update(0, 0.0f);

    parent.place({20, 0, 0});
    link.update(1, 0.0f);

    EXPECT_EQ(components(target.getPosition()), (Components3{1, 0, 0}));
    EXPECT_EQ(target.positionSets, 2);
}

TEST(ModelMovableLink, DisconnectsItsTargetsWhenDestroyed) {
    FakeMovable source;
    FakeMovable target;
    // Declared outside the block so that it outlives the link and can still be asked for its state
    // afterwards.
    Connection connection;
    {
        ModelMovableDirectLink link;
        link.setSource(&source);
        connection = link.subscribeToPositionChanged(&target);
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
}

TEST(ModelLinkRegistry, CreatesBothMovableLinkKindsByTypeId) {
    ModelLink::Registry& registry = ModelLink::getRegistry();
    // Each call must return the same registry object; otherwise a type registered through one
    // would be unknown to another.
    EXPECT_EQ(&registry, &ModelLink::getRegistry());
    EXPECT_EQ(ModelMovableDirectLink::getId(), "ovra.movable");
    EXPECT_EQ(ModelMovableWorldLink::getId(), "ovra.movable_world");

    const SharedPtr<ModelLink> direct = templates::create<ModelLink>("ovra.movable");
    const SharedPtr<ModelLink> world = templates::create<ModelLink>("ovra.movable_world");
    EXPECT_NE(dynamic_cast<ModelMovableDirectLink*>(direct.get()), nullptr);
    EXPECT_NE(dynamic_cast<ModelMovableWorldLink*>(world.get()), nullptr);
    // `direct` still holds its link, so a different address proves that create makes a new object
    // instead of handing out a shared one.
    EXPECT_NE(templates::create<ModelLink>("ovra.movable"), direct);

    // Registering again keeps the first entry.
    ModelMovableDirectLink::Register();
    // The temporary shared pointer lives until the end of the full expression, long enough for the
    // cast on its raw pointer.
    EXPECT_NE(dynamic_cast<ModelMovableDirectLink*>(templates::create<ModelLink>("ovra.movable").get()), nullptr);
}

// The type id has no influence on the result: even the id of the world link, an empty one or an
// unknown one gives a direct link. A caller who wants the derived pose has to use
// createWorldSpaceLink.
TEST(ModelCreateLink, MakesADirectLinkWhateverTheTypeId) {
    for (const char* typeId : {"ovra.movable", "ovra.movable_world", "", "no.such.type"}) {
        SCOPED_TRACE(typeId);
        // A new model for each id, so the link count checked below is 1 each time.
        Model model;
        FakeMovable source;
        FakeMovable target;
        ModelMovableLink* link = model.createLink(&source, &target, typeId);
        ASSERT_NE(link, nullptr);
        EXPECT_NE(dynamic_cast<ModelMovableDirectLink*>(link), nullptr);
        EXPECT_EQ(link->getSource(), &source);
        EXPECT_EQ(model.getLinks().numModelLinks(), 1u);
    }
}

TEST(ModelCreateLink, MakesTheKindAskedForAndCopiesThePoseToTheTarget) {
    Model model;
    FakeMovable parent;
    // Far from the origin and without a turn, so local and derived positions differ plainly: x is
    // 1 in the first and 100 + 1 = 101 in the second.
    parent.place({100, 0, 0});
    FakeMovable source;
    source.setParent(&parent);
    source.place({1, 2, 3}, kQuarterTurn);
    FakeMovable target;

    ModelMovableLink* direct = model.createDirectLink(&source, &target);
    EXPECT_NE(dynamic_cast<ModelMovableDirectLink*>(direct), nullptr);
    EXPECT_EQ(components(target.getPosition()), (Components3{1, 2, 3}));
    EXPECT_EQ(components(target.getOrientation()), components(kQuarterTurn));

    FakeMovable worldTarget;
    ModelMovableLink* world = model.createWorldSpaceLink(&source, &worldTarget);
    EXPECT_NE(dynamic_cast<ModelMovableWorldLink*>(world), nullptr);
    EXPECT_EQ(components(worldTarget.getPosition()), (Components3{1, 2, 3}));  // local, until updated
    world->update(0, 0.0f);
    EXPECT_EQ(components(worldTarget.getPosition()), (Components3{101, 2, 3}));
    EXPECT_EQ(model.getLinks().numModelLinks(), 2u);
}

// Covers a null source, a null target and both at once. The result is a null pointer, the model
// keeps no link, and the movable that was passed receives no copy of a pose.
TEST(ModelCreateLink, RefusesAMissingSourceOrTarget) {
    Model model;
    FakeMovable movable;
    EXPECT_EQ(model.createLink(nullptr, &movable, "ovra.movable"), nullptr);
    EXPECT_EQ(model.createDirectLink(&movable, nullptr), nullptr);
    EXPECT_EQ(model.createWorldSpaceLink(nullptr, nullptr), nullptr);
    EXPECT_EQ(model.getLinks().numModelLinks(), 0u);
    EXPECT_EQ(movable.positionSets + movable.orientationSets, 0);
}

// The count of state changes is shared by every link in the process. Two threads, each moving the
// links of its own model, must not lose each other's changes: a lost one could put the count back
// to a value an updater saw, and the updater would pass over a link that changed.
TEST(ModelMovableLink, StateChangesOnTwoThreadsAreAllCounted) {
    // Large enough to give the two threads a long stretch of work in which their increments can
    // overlap.
    constexpr int kUpdates = 200000;
    // Source, target and link are local to each run, so the count of state changes is what the two
    // threads share.
    const auto moveLink = [] {
        FakeMovable source;
        FakeMovable target;
        ModelMovableDirectLink link;
        link.setSource(&source);
        link.subscribeToPositionChanged(&target);
        for (int i = 1; i <= kUpdates; ++i) {
            // Starting at 1 makes the first step differ from the origin. Floats hold whole numbers
            // of this size exactly, so each step is a new position and a real change.
            source.place({float(i), 0.0f, 0.0f});
            link.update(unsigned(i), 0.0f);
        }
    };
    const std::uint64_t start = ModelMovableLink::stateChanges();
    moveLink();
    // Measures what one run adds instead of assuming it, since a run may count more than its
    // updates; the check below sets just the lower bound.
    const std::uint64_t alone = ModelMovableLink::stateChanges() - start;
    ASSERT_GE(alone, std::uint64_t(kUpdates));
    const std::uint64_t before = ModelMovableLink::stateChanges();
    std::thread first(moveLink);
    std::thread second(moveLink);
    // Both threads must have ended before the count is read, or increments still to come would be
    // missed.
    first.join();
    second.join();
    // Has to be exact: a single lost increment makes the difference smaller than twice the lone
    // run. This also needs that no other link in the process changes meanwhile.
    EXPECT_EQ(ModelMovableLink::stateChanges() - before, 2 * alone);
}

}  // namespace
}  // namespace model
}  // namespace ovra
