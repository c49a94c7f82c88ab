/*
 * Checks the order and lifetime of slots: they run as connected, and a slot outlives a plain
 * Connection but not a ScopedConnection. Destroying the signal ends the connection as well.
 */
#include <ovra/base/Signals.h>

#include <gtest/gtest.h>

#include <vector>

namespace ovra {
namespace {

TEST(Signals, SlotsRunInTheOrderOfConnection) {
    Signal<void(int)> signal;
    std::vector<int> calls;
    signal.connect([&calls](int v) { calls.push_back(10 + v); });
    signal.connect([&calls](int v) { calls.push_back(20 + v); });
    // The tens tell the slots apart: 1 becomes 11 in the first and 21 in the second.
    signal(1);
    EXPECT_EQ(calls, (std::vector<int>{11, 21}));
}

TEST(Signals, DroppingTheConnectionKeepsTheSlot) {
    Signal<void()> signal;
    int calls = 0;
    {
        const Connection dropped = signal.connect([&calls] { ++calls; });
    }
    signal();
    EXPECT_EQ(calls, 1);
}

TEST(Signals, ScopedConnectionEndsWithItsScope) {
    Signal<void()> signal;
    int calls = 0;
    {
        const ScopedConnection scoped = signal.connect([&calls] { ++calls; });
    }
    signal();
    EXPECT_EQ(calls, 0);
}

TEST(Signals, DestroyingTheSignalDisconnects) {
    // Declared outside the block so that it outlives the signal and can still be asked afterwards.
    Connection connection;
    {
        Signal<void()> signal;
        connection = signal.connect([] {});
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
}

}  // namespace
}  // namespace ovra
