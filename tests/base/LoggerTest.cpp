/*
 * Checks the logger's two outputs: sinks, which get a line's level, category and text whatever the
 * level, and std::cerr, which gets lines up to a threshold, lower numbers being more severe. The
 * logger is one shared object, so tests remove the sinks they add and the fixture restores the
 * threshold. StderrCapture makes the std::cerr output readable.
 */
#include <ovra/base/Logger.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace {

using logging::logger;
using test::LogCapture;
using test::LogLine;

// Redirects std::cerr into a string while in scope.
class StderrCapture {
public:
    // rdbuf() installs the new buffer and returns the old one. buffer_ must stay declared before
    // previous_, since members are built in that order and this initialiser already uses it.
    StderrCapture() : previous_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    // The destructor body runs before the members are destroyed, so std::cerr is off buffer_
    // before that goes away.
    ~StderrCapture() { std::cerr.rdbuf(previous_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* previous_;
};

// Restores the stderr threshold a test changes.
class LoggerTest : public ::testing::Test {
protected:
    // GoogleTest also calls this after a failed assertion, so a failing test does not leave its
    // threshold behind.
    void TearDown() override { logger::instance().setStderrLevel(savedLevel_); }
    // Read while the fixture is constructed, before the test body can change the level.
    int savedLevel_ = logger::instance().getStderrLevel();
};

TEST_F(LoggerTest, InstanceIsOneObject) { EXPECT_EQ(&logger::instance(), &logger::instance()); }

TEST_F(LoggerTest, SinksReceiveExactLinesInOrder) {
    LogCapture capture;
    logger::instance().log(6, "model", "first");
    logger::instance().log(3, "physics.ode", "second: with text");
    EXPECT_EQ(capture.lines(), (std::vector<LogLine>{{6, "model", "first"}, {3, "physics.ode", "second: with text"}}));
}

TEST_F(LoggerTest, RemovedSinkReceivesNothing) {
    std::vector<std::string> seen;
    const std::size_t id =
        logger::instance().addSink([&seen](int, const std::string&, const std::string& text) { seen.push_back(text); });
    logger::instance().log(6, "model", "kept");
    logger::instance().removeSink(id);
    logger::instance().log(6, "model", "dropped");
    logger::instance().removeSink(id);  // unknown by now: ignored
    EXPECT_EQ(seen, std::vector<std::string>{"kept"});
}

TEST_F(LoggerTest, SinksRunInTheOrderTheyWereAdded) {
    std::vector<int> order;
    const std::size_t first =
        logger::instance().addSink([&order](int, const std::string&, const std::string&) { order.push_back(1); });
    const std::size_t second =
        logger::instance().addSink([&order](int, const std::string&, const std::string&) { order.push_back(2); });
    logger::instance().log(6, "model", "x");
    // Both sinks hold a reference to the local vector, so they must be gone before the test
    // returns.
    logger::instance().removeSink(first);
    logger::instance().removeSink(second);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(LoggerTest, SinkMayRemoveALaterSinkWhileALineIsPassedOn) {
    // Captured by reference because the id is known only once the second sink is added, after the
    // lambda has been made.
    std::size_t later = 0;
    int laterCalls = 0;
    const std::size_t remover = logger::instance().addSink(
        [&later](int, const std::string&, const std::string&) { logger::instance().removeSink(later); });
    later = logger::instance().addSink([&laterCalls](int, const std::string&, const std::string&) { ++laterCalls; });
    logger::instance().log(6, "model", "x");
    logger::instance().removeSink(remover);
    // The removal counts for the line already being passed on: the remover runs first, so the
    // later sink is skipped and the count is 0, not 1.
    EXPECT_EQ(laterCalls, 0);
}

TEST_F(LoggerTest, StderrGetsLinesUpToItsThresholdInItsFormat) {
    logger::instance().setStderrLevel(4);
    StderrCapture err;
    logger::instance().log(3, "model", "an error");
    logger::instance().log(4, "data", "a warning");
    logger::instance().log(6, "model", "progress, not shown");
    // The threshold is inclusive: 4 is written, 6 is not.
    EXPECT_EQ(err.text(), "[3] model: an error\n[4] data: a warning\n");
}

TEST_F(LoggerTest, StderrSilencedAtMinusOne) {
    logger::instance().setStderrLevel(-1);
    StderrCapture err;
    logger::instance().log(0, "model", "even the most severe");
    EXPECT_EQ(err.text(), "");
}

TEST_F(LoggerTest, AcceptsOnlyWhatSomeoneReceives) {
    logger::instance().setStderrLevel(4);
    EXPECT_TRUE(logger::instance().accepts(3));
    EXPECT_TRUE(logger::instance().accepts(4));
    EXPECT_FALSE(logger::instance().accepts(6));
    logger::instance().setStderrLevel(-1);
    // Holds only while no sink is registered, so one left behind by another test would make this
    // fail.
    EXPECT_FALSE(logger::instance().accepts(0));
    LogCapture capture;  // a sink receives every level
    EXPECT_TRUE(logger::instance().accepts(6));
}

}  // namespace
}  // namespace ovra
