#include "ProblemCollector.h"

#include <ovra/base/Logger.h>

#include "support/Diagnostics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace tool {
namespace {

using logging::Diagnostic;

TEST(ProblemCollector, FormatsLikeACompiler) {
    const struct {
        Diagnostic diagnostic;
        const char* expected;
    } cases[] = {
        {test::diagnostic(3, "loader.dotscene", "a.scene", 12, 7, "R::f", "bad"), "a.scene:12:7: error: bad"},
        {test::diagnostic(3, "model", "a.scene", 12, 0, "", "bad"), "a.scene:12: error: bad"},
        {test::diagnostic(4, "model", "a.scene", 0, 0, "", "odd"), "a.scene: warning: odd"},
        {test::diagnostic(3, "model", "", 0, 0, "", "lost"), "error: lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatProblem(c.diagnostic), c.expected);
    }
}

// The library's diagnostics arrive as data, errors and warnings only, once each.
TEST(ProblemCollector, TakesTheLibrarysDiagnosticsWhileItLives) {
    test::LogCapture log;
    const Diagnostic bad = test::diagnostic(3, "loader.dotscene", "a.scene", 4, 2, "R::f", "bad");
    {
        ProblemCollector collector;
        logging::logger::instance().report(bad);
        logging::logger::instance().report(bad);
        logging::report(6, "model", "R::g", "progress");
        EXPECT_EQ(collector.diagnostics(), std::vector<Diagnostic>{bad});
        EXPECT_EQ(collector.errorCount(), 1u);
    }
    ProblemCollector later;
    EXPECT_TRUE(later.diagnostics().empty());
}

TEST(ProblemCollector, APlaceTheToolReportedOnIsItsOwn) {
    test::LogCapture log;
    ProblemCollector collector;
    collector.addError("a.model", 3, "component 'visual': file 'x.scene' does not exist");
    collector.setComponent("a.model", 3);
    // Consequences while that component is built: the reader's error about the missing file, a
    // line without a place.
    logging::report(3, "data", "XmlSerializer::parse", "cannot open file: No such file or directory", "x.scene");
    logging::logger::instance().log(3, "physics.ode", "ODE error 2: something");
    collector.setComponent("a.model", 5);
    logging::logger::instance().log(3, "physics.ode", "ODE error 2: elsewhere");
    logging::report(4, "model", "R::f", "at a claimed place", "a.model", 3, 9);
    ASSERT_EQ(collector.diagnostics().size(), 2u);
    EXPECT_EQ(collector.diagnostics()[1], test::diagnostic(3, "physics.ode", "a.model", 5, 0, "", "ODE error 2: elsewhere"));
}

// Problems are told apart by severity, file, line and message; each distinct one is kept whole (domain,
// column and reporter too), and one repeated anywhere later is dropped, however many places came between.
TEST(ProblemCollector, KeepsEachDistinctProblemOnceAcrossManyPlaces) {
    test::LogCapture log;
    ProblemCollector collector;
    std::ostringstream streamed;
    collector.streamTo(&streamed);
    std::vector<Diagnostic> expected;
    for (unsigned int line = 1; line <= 3000; ++line) {
        const std::string file = line % 2 == 0 ? "a.scene" : "b.scene";
        expected.push_back(test::diagnostic(3, "loader.dotscene", file, line, line % 9, "R::f", "bad"));
        if (line % 3 == 0) expected.push_back(test::diagnostic(3, "loader.dotscene", file, line, 1, "R::f", "worse"));
        if (line % 5 == 0) expected.push_back(test::diagnostic(4, "model", file, line, 0, "", "bad"));
    }
    for (const Diagnostic& diagnostic : expected) collector.add(diagnostic);
    // The same problems again, from the other end: all repeats.
    for (auto repeat = expected.rbegin(); repeat != expected.rend(); ++repeat) {
        Diagnostic again = *repeat;
        again.column += 1;  // the column does not tell problems apart
        collector.add(again);
    }
    collector.streamTo(nullptr);
    collector.add(test::diagnostic(3, "model", "c.scene", 1, 0, "", "after the stream"));

    std::vector<Diagnostic> kept = collector.diagnostics();
    ASSERT_EQ(kept.size(), expected.size() + 1);
    EXPECT_EQ(kept.back().file, "c.scene");
    kept.pop_back();
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(collector.warningCount(), 600u);
    EXPECT_EQ(collector.errorCount(), expected.size() + 1 - 600u);
    EXPECT_TRUE(collector.hasDiagnosticAt("a.scene", 3000));
    EXPECT_FALSE(collector.hasDiagnosticAt("a.scene", 2999));
    EXPECT_FALSE(collector.hasDiagnosticAt("d.scene", 1));

    std::string lines;
    for (const Diagnostic& diagnostic : expected) lines += formatProblem(diagnostic) + "\n";
    EXPECT_EQ(streamed.str(), lines);
    std::ostringstream printed;
    collector.print(printed, expected.size());
    EXPECT_EQ(printed.str(), "c.scene:1: error: after the stream\n");
}

}  // namespace
}  // namespace tool
}  // namespace ovra
