/*
 * Checks how a Diagnostic is turned into text and who receives it: text sinks, watched through
 * LogCapture, get a line, while a DiagnosticCollector gets the struct. The tests go through the
 * one shared logger, so collectors are local objects and stop receiving when their scope ends.
 * ScopedLocation adds a place to reports that carry none.
 */
#include <ovra/base/Diagnostic.h>
#include <ovra/base/DiagnosticCollector.h>
#include <ovra/base/Logger.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace {

using logging::Diagnostic;
using logging::DiagnosticCollector;
using logging::logger;
using test::LogCapture;
using test::LogLine;

// An empty string or a zero marks a part as unknown. The domain is fixed to "test", so a test
// expecting another one has to overwrite it afterwards.
Diagnostic make(const std::string& file, unsigned int line, unsigned int column, const std::string& reporter,
                const std::string& message, int severity = logging::kError) {
    Diagnostic diagnostic;
    diagnostic.severity = severity;
    diagnostic.domain = "test";
    diagnostic.file = file;
    diagnostic.line = line;
    diagnostic.column = column;
    diagnostic.reporter = reporter;
    diagnostic.message = message;
    return diagnostic;
}

TEST(Diagnostic, FormatLeavesOutWhatIsUnknown) {
    const struct {
        const char* name;
        Diagnostic diagnostic;
        const char* expected;
    } cases[] = {
        {"everything", make("a.scene", 3, 7, "R::f", "bad"), "a.scene:3:7: R::f(): bad"},
        {"no column", make("a.scene", 3, 0, "R::f", "bad"), "a.scene:3: R::f(): bad"},
        {"no line", make("a.scene", 0, 0, "R::f", "bad"), "a.scene: R::f(): bad"},
        {"no file", make("", 0, 0, "R::f", "bad"), "R::f(): bad"},
        {"no reporter", make("a.scene", 3, 7, "", "bad"), "a.scene:3:7: bad"},
        {"message only", make("", 0, 0, "", "bad"), "bad"},
    };
    // Each part takes its punctuation with it: without a column the place ends as "a.scene:3:",
    // and without a reporter the "(): " goes too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.diagnostic.format(), c.expected);
    }
}

TEST(Diagnostic, ReportGivesTextSinksTheLineAndCollectorsTheStruct) {
    LogCapture capture;
    DiagnosticCollector collector;
    logger::instance().report(make("a.scene", 3, 7, "R::f", "bad"));
    // The second argument replaces the formatted line for text sinks only; the collector still
    // gets the place and the original message.
    logger::instance().report(make("a.model", 2, 1, "M::g", "what happened"), "Fixed text!");
    EXPECT_EQ(capture.lines(),
              (std::vector<LogLine>{{3, "test", "a.scene:3:7: R::f(): bad"}, {3, "test", "Fixed text!"}}));
    EXPECT_EQ(collector.diagnostics(), (std::vector<Diagnostic>{make("a.scene", 3, 7, "R::f", "bad"),
                                                                make("a.model", 2, 1, "M::g", "what happened")}));
}

TEST(Diagnostic, NoteReachesCollectorsOnly) {
    LogCapture capture;
    DiagnosticCollector collector;
    logger::instance().note(make("a.model", 4, 2, "M::h", "unknown template 'x'"));
    EXPECT_TRUE(capture.lines().empty());
    // Stops the test here if nothing was collected, because the next line indexes the vector.
    ASSERT_EQ(collector.diagnostics().size(), 1u);
    EXPECT_EQ(collector.diagnostics()[0].message, "unknown template 'x'");
}

TEST(Diagnostic, PlainLogLinesReachCollectorsAsMessages) {
    LogCapture capture;
    DiagnosticCollector collector;
    logger::instance().log(3, "model", "Unregistered ComponentCreator type!");
    // A plain line has no place or reporter, so those stay empty. Its level 3 must arrive as the
    // error severity make() sets by default, and its category as the domain.
    Diagnostic expected = make("", 0, 0, "", "Unregistered ComponentCreator type!");
    expected.domain = "model";
    EXPECT_EQ(collector.diagnostics(), std::vector<Diagnostic>{expected});
}

TEST(Diagnostic, CollectorKeepsItsLevelsAndEndsWithItsScope) {
    LogCapture capture;
    std::vector<Diagnostic> outerSeen;
    {
        // This level lets progress through as well, so the outer collector sees the three reports
        // made in the inner scope plus the one after it, 4 in total. The inner one, at its default
        // level, keeps 2 of the three.
        DiagnosticCollector outer(logging::kProgress);
        {
            DiagnosticCollector inner;  // errors and warnings
            logging::report(logging::kProgress, "test", "R::f", "progress");
            logging::report(logging::kWarning, "test", "R::f", "warning", "a.xode", 5, 1);
            logging::report(logging::kError, "test", "R::f", "error");
            ASSERT_EQ(inner.diagnostics().size(), 2u);
            EXPECT_EQ(inner.errorCount(), 1u);
        }
        logging::report(logging::kError, "test", "R::f", "after inner");
        // Copied while the collector still exists, since the count is checked after its scope.
        outerSeen = outer.diagnostics();
    }
    EXPECT_EQ(outerSeen.size(), 4u);
    // With both collectors gone, not even errors are collected, which shows that each unregisters
    // itself.
    EXPECT_FALSE(logger::instance().collects(logging::kError));
}

TEST(Diagnostic, ScopedLocationPlacesWhatIsReportedWithoutAFile) {
    LogCapture capture;
    DiagnosticCollector collector;
    const std::string file = "ship.xode";
    {
        // Locations nest: the innermost live one supplies the place, and when it ends the one
        // around it applies again. So "parallel axes" gets 14:9, "outer" gets 12:5 and "nowhere"
        // gets none, while a report naming its own file keeps that.
        logging::ScopedLocation element(file, 12, 5);
        {
            logging::ScopedLocation inner(file, 14, 9);
            logging::report(logging::kError, "physics.ode", "ode::World::createJoint", "parallel axes");
        }
        logging::report(logging::kError, "physics.ode", "ode::Body::f", "own place", "other.xode", 1, 1);
        logging::report(logging::kError, "physics.ode", "ode::Body::g", "outer");
    }
    logging::report(logging::kError, "physics.ode", "ode::Body::h", "nowhere");
    EXPECT_EQ(capture.texts("physics.ode"),
              (std::vector<std::string>{"ship.xode:14:9: ode::World::createJoint(): parallel axes",
                                        "other.xode:1:1: ode::Body::f(): own place",
                                        "ship.xode:12:5: ode::Body::g(): outer", "ode::Body::h(): nowhere"}));
    // The place is filled into the struct too, not just into the text line.
    EXPECT_EQ(collector.diagnostics()[0].line, 14u);
}

TEST(Diagnostic, AcceptsCountsCollectorsUpToTheirLevel) {
    const int saved = logger::instance().getStderrLevel();
    // Silences stderr, because a threshold that admits errors would make accepts() true without a
    // collector.
    logger::instance().setStderrLevel(-1);
    EXPECT_FALSE(logger::instance().accepts(logging::kError));
    {
        DiagnosticCollector collector;
        EXPECT_TRUE(logger::instance().accepts(logging::kError));
        EXPECT_FALSE(logger::instance().accepts(logging::kProgress));
    }
    // The level belongs to the shared logger, so it has to be put back for the tests that follow.
    logger::instance().setStderrLevel(saved);
}

}  // namespace
}  // namespace ovra
