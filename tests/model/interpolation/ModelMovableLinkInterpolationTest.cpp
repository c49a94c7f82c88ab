/*
 * Checks that a link between two movables shows its target a blend of two source states: the one
 * taken when the last physics step started and the current one. A world step makes the link record
 * the source, the test then moves the source, and a graphics update passes the step fraction that
 * weighs the two. The order step, place, update therefore matters in each test. The global
 * operator new is replaced with a counting one, so a test can also show that updates allocate
 * nothing.
 */
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>

#include "model/FakeMovable.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because operator new can be called from any thread. Tests compare two readings of it,
// never its absolute value.
std::atomic<long> gAllocations{0};

}  // namespace

// Counts the allocations of this test program (a program of its own for that reason), to show that
// updates make none.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a valid pointer for size zero; hence at least one byte is requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ovra {
namespace model {
namespace {

using test::FakeMovable;

const Quaternion kQuarterTurn = Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, 1.5707964f);
// Half the angle of kQuarterTurn about the same axis, so it is the expected orientation at
// fraction 0.5.
const Quaternion kEighthTurn = Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, 0.7853982f);

void expectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation.
void expectNear(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A model with one interpolated link from `source` to `target`, updated by `controller`. The world
// steps from the origin (identity) to (2, 4, -6) (a quarter turn about y).
struct Interpolated {
    explicit Interpolated(bool worldLink) {
        link = worldLink ? model.createWorldSpaceLink(&source, &target, &world)
                         : model.createDirectLink(&source, &target, &world);
        // Subscribed before the first frame, so triggering the controller's signal is enough to
        // update the target.
        model.subscribeLinkToGraphicsUpdate(link, controller);
        world.step(0.1f);  // the source is at the origin when the step starts
        // Placed after the step, so the origin stays the start state and this pose becomes the
        // current one.
        source.place({2, 4, -6}, kQuarterTurn);
    }
    void frameAt(float fraction) {
        // The fraction has to be set first, since the signal updates the link at once with the
        // fraction the controller holds.
        controller.setStepFraction(fraction);
        controller.triggerGraphicsUpdateSignal(1, 0.016f);
    }

    // Members are destroyed in reverse order, so the model and its link go first, while the
    // movables, the controller and the world they refer to still exist.
    test::RecordingPhysicsWorld world;
    CentralControllerBase controller;
    FakeMovable source;
    FakeMovable target;
    Model model;
    ModelMovableLink* link = nullptr;
};

TEST(ModelMovableLinkInterpolation, ShowsTheSourceByTheStepFraction) {
    const struct {
        const char* name;
        float fraction;
        Vector3 position;
        Quaternion orientation;
    } data[]{
        {"at 0, the state when the step started", 0.0f, {0, 0, 0}, Quaternion::kIdentity},
        {"at 1, the current state", 1.0f, {2, 4, -6}, kQuarterTurn},
        {"at 0.5, halfway", 0.5f, {1, 2, -3}, kEighthTurn},
        {"at 0.25, a quarter of the way",
         0.25f,
         {0.5f, 1, -1.5f},
         Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, 0.3926991f)},
    };
    // Both kinds of link must give the same result for the same fractions.
    for (const bool worldLink : {false, true}) {
        for (const auto& entry : data) {
            SCOPED_TRACE(entry.name);
            SCOPED_TRACE(worldLink ? "world link" : "direct link");
            Interpolated scene(worldLink);
            ASSERT_TRUE(scene.link->isInterpolated());
            scene.frameAt(entry.fraction);
            expectNear(scene.target.getPosition(), entry.position);
            expectNear(scene.target.getOrientation(), entry.orientation);
        }
    }
}

TEST(ModelMovableLinkInterpolation, GivesTheExactStatesAtTheEnds) {
    Interpolated scene(false);
    scene.frameAt(0.0f);
    // Compared with EXPECT_EQ, not expectNear: at 0 and 1 the blend must return the stored states
    // without rounding error.
    EXPECT_EQ(scene.target.getPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(scene.target.getOrientation(), Quaternion::kIdentity);
    scene.frameAt(1.0f);
    EXPECT_EQ(scene.target.getPosition(), Vector3(2, 4, -6));
    EXPECT_EQ(scene.target.getOrientation(), kQuarterTurn);
}

TEST(ModelMovableLinkInterpolation, TakesTheStateAtTheStartOfEveryStep) {
    Interpolated scene(false);
    scene.world.step(0.1f);  // now the step starts at (2, 4, -6)
    scene.source.place({4, 4, -6}, kQuarterTurn);
    scene.frameAt(0.5f);
    // Halfway from x = 2 to x = 4 is 3. Had the link kept the start of the first step, x would be
    // 2.
    expectNear(scene.target.getPosition(), {3, 4, -6});
    expectNear(scene.target.getOrientation(), kQuarterTurn);
}

TEST(ModelMovableLinkInterpolation, ShowsTheCurrentStateBeforeTheFirstStepAndWhenUpdatedDirectly) {
    test::RecordingPhysicsWorld world;
    FakeMovable source;
    FakeMovable target;
    Model model;
    ModelMovableLink* link = model.createDirectLink(&source, &target, &world);
    source.place({2, 0, 0});
    link->updateAt(1, 0.016f, 0.5f);  // no step yet: nothing to blend with
    EXPECT_EQ(target.getPosition(), Vector3(2, 0, 0));

    world.step(0.1f);
    source.place({4, 0, 0});
    link->update(2, 0.016f);  // update() shows the latest state
    EXPECT_EQ(target.getPosition(), Vector3(4, 0, 0));
    link->updateAt(3, 0.016f, 0.5f);
    // The step recorded x = 2 and the source is now at 4, so half gives 3; the update() call
    // before it did not disturb the recorded state.
    EXPECT_EQ(target.getPosition(), Vector3(3, 0, 0));
}

TEST(ModelMovableLinkInterpolation, EndsItsStepSubscriptionWithTheLinkAndOutlivesTheWorld) {
    test::RecordingPhysicsWorld world;
    FakeMovable source;
    FakeMovable target;
    {
        Model model;
        model.createDirectLink(&source, &target, &world);
        EXPECT_EQ(world.numStepSlots(), 1u);
    }
    // The model destroyed its link, and with it the subscription.
    EXPECT_EQ(world.numStepSlots(), 0u);
    world.step(0.1f);  // calls nothing of the destroyed link

    Model model;
    CentralControllerBase controller;
    {
        test::RecordingPhysicsWorld shortLived;
        model.subscribeLinkToGraphicsUpdate(model.createDirectLink(&source, &target, &shortLived), controller);
        shortLived.step(0.1f);
    }
    source.place({1, 0, 0});
    controller.setStepFraction(0.5f);
    controller.triggerGraphicsUpdateSignal(1, 0.016f);  // the last step taken still counts
    // The step recorded the origin before its world was destroyed; halfway from there to x = 1 is
    // 0.5.
    EXPECT_EQ(target.getPosition(), Vector3(0.5f, 0, 0));
}

TEST(ModelMovableLinkInterpolation, UpdatesAllocateNothing) {
    Interpolated scene(false);
    // One frame runs before the count is read, so allocations made on first use are not charged to
    // the loop.
    scene.frameAt(0.5f);
    const long before = gAllocations.load();
    for (int frame = 0; frame < 100; ++frame) {
        // The pose changes on every frame and a step comes on every third, so the loop covers both
        // recording a state and blending with fractions from 0 to 0.9.
        scene.source.place({float(frame), 0, 0}, frame % 2 ? kQuarterTurn : kEighthTurn);
        if (frame % 3 == 0) scene.world.step(0.1f);
        scene.frameAt(float(frame % 10) / 10.0f);
    }
    EXPECT_EQ(gAllocations.load(), before);
}

TEST(ModelMovableLinkInterpolation, NeedsASource) {
    test::RecordingPhysicsWorld world;
    ModelMovableDirectLink link;
    // With no source there is no state to record, so the call is refused and leaves no slot on the
    // world.
    EXPECT_FALSE(link.setInterpolation(world));
    EXPECT_FALSE(link.isInterpolated());
    EXPECT_EQ(world.numStepSlots(), 0u);
}

}  // namespace
}  // namespace model
}  // namespace ovra
