// The located log texts the library writes, turned into "file:line: error: message" lines.
#include <ovra/base/Logger.h>

#include "Diagnostic.h"
#include "DiagnosticCollector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace tool {
namespace {

const struct {
    const char* name;
    const char* text;
    bool located;
    const char* file;
    unsigned int line;
    unsigned int column;
    const char* message;
} kLocatedTexts[] = {
    {"file line column reporter", "ship.scene:12:7: XmlSerializer::parse(): end tag expected", true, "ship.scene", 12,
     7, "end tag expected"},
    {"file line reporter", "assets/ship.xode:4: XODEParserV1::readMass(): 'heavy' is not a number", true,
     "assets/ship.xode", 4, 0, "'heavy' is not a number"},
    {"nested namespace reporter", "a.link:3: ovra::model::DotLinkLoader::parseLink(): skipped", true, "a.link", 3, 0,
     "skipped"},
    {"no reporter", "a.link:3: element 'link_target' has no attribute 'submodel'", true, "a.link", 3, 0,
     "element 'link_target' has no attribute 'submodel'"},
    {"absolute path", "/tmp/x/ship.scene:1:1: R::f(): bad", true, "/tmp/x/ship.scene", 1, 1, "bad"},
    {"colon in the message", "m.model:2: R::f(): type 'a:b' unknown", true, "m.model", 2, 0, "type 'a:b' unknown"},
    {"plain progress line", "Unregistered ComponentCreator type!", false, "", 0, 0, ""},
    {"domain-like prefix", "XODE listener: Failed to find actors... :( ", false, "", 0, 0, ""},
    {"no blank after the location", "a.scene:3:x", false, "", 0, 0, ""},
    {"line is not a number", "a.scene:x3: R::f(): bad", false, "", 0, 0, ""},
};

TEST(Diagnostic, ParsesLocatedTexts) {
    for (const auto& data : kLocatedTexts) {
        SCOPED_TRACE(data.name);
        // The text itself carries no severity, so the caller passes it in and must find it
        // unchanged in the result.
        const std::optional<Diagnostic> parsed = parseLocatedText(data.text, Severity::Warning);
        // This has to stop the test on a mismatch, since the lines below read through the
        // optional, which is undefined when it is empty.
        ASSERT_EQ(parsed.has_value(), data.located);
        if (!data.located) continue;
        EXPECT_EQ(parsed->file, data.file);
        EXPECT_EQ(parsed->line, data.line);
        EXPECT_EQ(parsed->column, data.column);
        EXPECT_EQ(parsed->message, data.message);
        EXPECT_EQ(parsed->severity, Severity::Warning);
    }
}

// A file that cannot be opened has no line to point at, so this second parser accepts a name
// without a number. The two refused texts have the same "word: text" shape, so a colon and a blank
// are not enough to make the first word a file.
TEST(Diagnostic, ParsesTextsThatNameOnlyAFile) {
    const std::optional<Diagnostic> parsed =
        parseFileText("assets/ship.link: XmlSerializer::parse(): cannot open file: No such file", Severity::Error);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->format(), "assets/ship.link: error: cannot open file: No such file");
    EXPECT_FALSE(parseFileText("XODE listener: Failed to find actors... :( ", Severity::Error).has_value());
    EXPECT_FALSE(parseFileText("dotModel: load()", Severity::Error).has_value());
    EXPECT_EQ(withoutReporter("XODEParserV1::load(): no document to read"), "no document to read");
}

TEST(Diagnostic, FormatsLikeACompiler) {
    EXPECT_EQ((Diagnostic{Severity::Error, "a.scene", 12, 7, "bad"}).format(), "a.scene:12:7: error: bad");
    EXPECT_EQ((Diagnostic{Severity::Error, "a.scene", 12, 0, "bad"}).format(), "a.scene:12: error: bad");
    EXPECT_EQ((Diagnostic{Severity::Warning, "a.scene", 0, 0, "odd"}).format(), "a.scene: warning: odd");
    EXPECT_EQ((Diagnostic{Severity::Error, "", 0, 0, "lost"}).format(), "error: lost");
}

// A smaller number is a graver level: 1 and 3 give errors, 4 gives a warning, and 6 gives no
// severity, which is how progress lines are kept out of the diagnostics.
TEST(Diagnostic, LevelsThreeAndFourAreProblems) {
    EXPECT_EQ(severityOfLevel(3), Severity::Error);
    EXPECT_EQ(severityOfLevel(1), Severity::Error);
    EXPECT_EQ(severityOfLevel(4), Severity::Warning);
    EXPECT_FALSE(severityOfLevel(6).has_value());
}

TEST(DiagnosticCollector, CollectsLocatedLogLinesWhileItLives) {
    const test::LogCapture quiet;  // keeps standard error quiet, also when an assertion fails
    logging::logger& log = logging::logger::instance();
    {
        // The inner block ends the collector's life before the last log call. Four lines are
        // logged inside it and two are kept: the level 6 line is dropped although it has a
        // location, and the fourth repeats the first word for word. The error count is therefore
        // 1, not 2.
        DiagnosticCollector collector;
        log.log(3, "loader.dotscene", "a.scene:4:2: DotSceneParserV1::readVector(): 'x' is not a number");
        log.log(4, "model", "a.link:2: DotLinkLoader::parseLink(): no source");
        log.log(6, "model", "b.scene:1: progress is no problem");
        log.log(3, "loader.dotscene", "a.scene:4:2: DotSceneParserV1::readVector(): 'x' is not a number");
        ASSERT_EQ(collector.diagnostics().size(), 2u);
        EXPECT_EQ(collector.diagnostics()[0].format(), "a.scene:4:2: error: 'x' is not a number");
        EXPECT_EQ(collector.diagnostics()[1].format(), "a.link:2: warning: no source");
        EXPECT_EQ(collector.errorCount(), 1u);
        EXPECT_EQ(collector.warningCount(), 1u);
    }
    log.log(3, "model", "c.scene:1: R::f(): after the collector");  // the collector is gone: not collected
}

TEST(DiagnosticCollector, PlacesUnlocatedLinesAtTheComponentBeingBuilt) {
    const test::LogCapture quiet;  // keeps standard error quiet, also when an assertion fails
    logging::logger& log = logging::logger::instance();
    DiagnosticCollector collector;
    collector.setFallbackLocation("ship.model", 7);
    log.log(3, "model", "Unregistered ComponentCreator type!");
    collector.setFallbackLocation("ship.model", 9);
    collector.addError("ship.model", 9, "component 'x': type 'y' is not registered");
    log.log(3, "model", "Unregistered ComponentCreator type!");  // vague: the precise line says it
    ASSERT_EQ(collector.diagnostics().size(), 2u);
    EXPECT_EQ(collector.diagnostics()[0].format(), "ship.model:7: error: Unregistered ComponentCreator type!");
    EXPECT_EQ(collector.diagnostics()[1].format(), "ship.model:9: error: component 'x': type 'y' is not registered");
}

TEST(DiagnosticCollector, ALocationTheToolReportedOnIsNotRepeatedByTheLibrary) {
    const test::LogCapture quiet;  // keeps standard error quiet, also when an assertion fails
    logging::logger& log = logging::logger::instance();
    DiagnosticCollector collector;
    collector.addError("a.link", 5, "link_target 'visual/hul': no scene node 'hul'");
    log.log(4, "model", "a.link:5: DotLinkLoader::parseLink(): no movable found; no link made");
    log.log(4, "model", "a.link:6: DotLinkLoader::parseLink(): no movable found; no link made");
    ASSERT_EQ(collector.diagnostics().size(), 2u);
    EXPECT_EQ(collector.diagnostics()[1].line, 6u);
}

}  // namespace
}  // namespace tool
}  // namespace ovra
