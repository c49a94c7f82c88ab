#include "ProblemCollector.h"

#include <ovra/base/Logger.h>

#include "support/Diagnostics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tool
}  // namespace ovra
