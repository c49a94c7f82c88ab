/*
 * Checks how a controller hands the physics and graphics clocks to whatever subscribed to them,
 * and how it limits the step fraction it stores. The signal tests build a controller, connect
 * lambdas that write to local variables, trigger a clock by hand and read the locals back. Those
 * lambdas reach the locals by reference or pointer, so triggers must happen while the locals are
 * alive. The Connection a subscription returns serves to end it, or to see that it ended with the
 * controller.
 */
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Updatable2.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

TEST(CentralControllerBase, TriggeringWithoutSlotsDoesNothing) {
    CentralControllerBase controller;
    controller.triggerPhysicsUpdateSignal(0.016f);
    controller.triggerGraphicsUpdateSignal(1, 0.016f);
}

TEST(CentralControllerBase, SlotsRunInConnectionOrderWithTheValuesUnchanged) {
    CentralControllerBase controller;
    std::vector<std::string> calls;
    controller.subscribeToGraphicsUpdate([&calls](unsigned int frame, float time) {
        calls.push_back("first " + std::to_string(frame) + " " + std::to_string(time));
    });
    controller.subscribeToGraphicsUpdate(
        [&calls](unsigned int frame, float) { calls.push_back("second " + std::to_string(frame)); });
    controller.subscribeToPhysicsUpdate([&calls](float step) { calls.push_back("physics " + std::to_string(step)); });

    // 4294967295 is the largest 32-bit unsigned value, so a detour through int or float would
    // change it, and a clamp at zero would change the negative time. The physics slot must stay
    // silent here.
    controller.triggerGraphicsUpdateSignal(4294967295u, -2.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 4294967295 -2.500000", "second 4294967295"}));
    calls.clear();
    controller.triggerPhysicsUpdateSignal(0.25f);
    EXPECT_EQ(calls, std::vector<std::string>{"physics 0.250000"});
}

TEST(CentralControllerBase, SlotConnectedTwiceRunsTwice) {
    CentralControllerBase controller;
    int calls = 0;
    // Both connections share this counter by reference, so one trigger gives 2; merging equal
    // slots would leave 1.
    const auto slot = [&calls](float) { ++calls; };
    controller.subscribeToPhysicsUpdate(slot);
    controller.subscribeToPhysicsUpdate(slot);
    controller.triggerPhysicsUpdateSignal(1.0f);
    EXPECT_EQ(calls, 2);
}

TEST(CentralControllerBase, DroppedConnectionStaysAndDisconnectEnds) {
    CentralControllerBase controller;
    int calls = 0;
    {
        // The returned Connection is a temporary that dies with this statement, yet the slot must
        // stay connected.
        controller.subscribeToGraphicsUpdate([&calls](unsigned int, float) { ++calls; });
    }
    Connection kept = controller.subscribeToGraphicsUpdate([&calls](unsigned int, float) { calls += 10; });
    controller.triggerGraphicsUpdateSignal(0, 0.0f);
    // 1 from the first slot plus 10 from the second; after the disconnect only the first still
    // adds, giving 12.
    EXPECT_EQ(calls, 11);
    kept.disconnect();
    controller.triggerGraphicsUpdateSignal(0, 0.0f);
    EXPECT_EQ(calls, 12);
}

TEST(CentralControllerBase, DestroyingItDisconnectsBothSignals) {
    auto controller = std::make_unique<CentralControllerBase>();
    Connection physics = controller->subscribeToPhysicsUpdate([](float) {});
    Connection graphics = controller->subscribeToGraphicsUpdate([](unsigned int, float) {});
    EXPECT_TRUE(physics.connected());
    EXPECT_TRUE(graphics.connected());
    // The two Connection objects outlive the controller and must still be able to answer
    // connected().
    controller.reset();
    EXPECT_FALSE(physics.connected());
    EXPECT_FALSE(graphics.connected());
}

// A host's own controller: the destructor is the only virtual operation it overrides.
struct HostController : CentralControllerBase {
    explicit HostController(bool& destroyed_) : destroyed(destroyed_) {}
    ~HostController() override { destroyed = true; }
    // A reference to the test's variable, because the object itself is gone when the result is
    // read.
    bool& destroyed;
};

TEST(CentralControllerBase, DerivedControllerIsDestroyedThroughTheBase) {
    bool destroyed = false;
    std::unique_ptr<CentralControllerBase> controller = std::make_unique<HostController>(destroyed);
    controller.reset();
    EXPECT_TRUE(destroyed);
}

struct FrameCounter : Updatable2<unsigned int, float> {
    void update(unsigned int frame, float time) override {
        lastFrame = frame;
        total += time;
    }
    unsigned int lastFrame = 0;
    float total = 0.0f;
};

TEST(CentralControllerBase, KeepsTheStepFractionWithinZeroAndOne) {
    const struct {
        const char* name;
        float set;
        float kept;
    } data[]{
        {"zero", 0.0f, 0.0f},
        {"a half", 0.5f, 0.5f},
        {"one", 1.0f, 1.0f},
        {"below zero", -0.25f, 0.0f},
        {"above one", 1.5f, 1.0f},
        {"minus infinity", -std::numeric_limits<float>::infinity(), 0.0f},
        {"plus infinity", std::numeric_limits<float>::infinity(), 1.0f},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    CentralControllerBase controller;
    EXPECT_EQ(controller.getStepFraction(), 1.0f);
    for (const auto& entry : data) {
        SCOPED_TRACE(entry.name);
        // Each row starts from 0.75, a value no row expects, so a setter that ignored its input
        // would fail. Without this, the NaN row could pass on the 1 left by the row before it.
        controller.setStepFraction(0.75f);
        controller.setStepFraction(entry.set);
        EXPECT_EQ(controller.getStepFraction(), entry.kept);
    }
}

TEST(Updatable2, PutOnTheGraphicsClock) {
    CentralControllerBase controller;
    FrameCounter counter;
    Updatable2<unsigned int, float>* updatable = &counter;
    controller.subscribeToGraphicsUpdate(
        [updatable](unsigned int frame, float time) { updatable->update(frame, time); });
    controller.triggerGraphicsUpdateSignal(7, 0.5f);
    controller.triggerGraphicsUpdateSignal(8, 0.25f);
    controller.triggerPhysicsUpdateSignal(100.0f);  // the other clock leaves it alone
    EXPECT_EQ(counter.lastFrame, 8u);
    // 0.5 + 0.25; a leak from the physics clock would add 100.
    EXPECT_FLOAT_EQ(counter.total, 0.75f);
}

}  // namespace
}  // namespace model
}  // namespace ovra
