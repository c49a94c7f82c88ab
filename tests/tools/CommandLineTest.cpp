// The command line of ovra-model: help, version, and wrong use, which exits with status 2 and
// says why on standard error only.
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace ovra {
namespace test {
namespace {

TEST(ToolCommandLine, VersionGoesToStandardOutput) {
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("ovra-model ") + OVRA_TOOL_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ToolCommandLine, HelpNamesEverySubcommandAndTheLogLevel) {
    const ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"list", "check", "show", "simulate", "view", "--log-level", "--version"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
    const ToolRun simulate = runTool({"simulate", "--help"});
    EXPECT_EQ(simulate.exitCode, 0);
    for (const char* word : {"--count", "--seconds", "--dt", "--csv", "--svg"}) {
        EXPECT_NE(simulate.out.find(word), std::string::npos) << word;
    }
}

const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;
} kWrongUse[] = {
    {"no subcommand", {}, "subcommand"},
    {"unknown subcommand", {"frobnicate"}, "unknown subcommand 'frobnicate'"},
    {"unknown subcommand after a global option", {"--log-level", "3", "frobnicate"}, "unknown subcommand 'frobnicate'"},
    {"unknown option", {"list", "--colour", OVRA_EXAMPLE_ASSETS_DIR "/ship.model"}, "--colour"},
    {"list without a file", {"list"}, "FILE.model"},
    {"list of a file that does not exist", {"list", "no/such/file.model"}, "no/such/file.model"},
    {"show without a template", {"show", OVRA_EXAMPLE_ASSETS_DIR "/ship.model"}, "TEMPLATE"},
    {"count of zero", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--count", "0"}, "--count"},
    {"absurd count", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--count", "1000000"}, "--count"},
    {"step that is not a number", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--dt", "fast"}, "--dt"},
    {"negative duration", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--seconds", "-1"}, "--seconds"},
    // A comparison with NaN is false, so a range check alone lets it through (and then runs for ever).
    {"duration of NaN", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--seconds", "nan"}, "--seconds"},
    {"infinite duration", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--seconds", "inf"}, "--seconds"},
    {"step of NaN", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--dt", "NaN"}, "--dt"},
    {"step of minus infinity", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--dt", "-inf"}, "--dt"},
    {"spacing of NaN", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--spacing", "nan"}, "--spacing"},
    {"infinite spacing", {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--spacing", "1e999"}, "--spacing"},
    {"view of zero instances", {"view", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--count", "0"}, "--count"},
    {"view of a negative duration", {"view", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "-s", "-1"}, "--seconds"},
    {"view of a NaN duration", {"view", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "-s", "nan"}, "--seconds"},
    {"view with infinite spacing", {"view", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", "--spacing", "inf"}, "--spacing"},
    {"unknown log level", {"--log-level", "loud", "list", OVRA_EXAMPLE_ASSETS_DIR "/ship.model"}, "--log-level"},
};

TEST(ToolCommandLine, WrongUseExitsWithTwoAndSaysWhyOnStandardError) {
    for (const auto& data : kWrongUse) {
        SCOPED_TRACE(data.name);
        const ToolRun run = runTool(data.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("ovra-model: error:"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(data.says), std::string::npos) << run.err;
    }
}

TEST(ToolCommandLine, LogLevelShowsTheLibrarysOwnLinesOnStandardError) {
    const ToolRun quiet = runTool({"list", examplePath("ship.model")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    const ToolRun loud = runTool({"--log-level", "info", "list", examplePath("ship.model")});
    EXPECT_EQ(loud.exitCode, 0);
    EXPECT_NE(loud.err.find("[6] model: * Parsing dotModel... *"), std::string::npos) << loud.err;
    EXPECT_EQ(loud.out, quiet.out);
    const ToolRun after = runTool({"list", "--log-level", "6", examplePath("ship.model")});
    EXPECT_NE(after.err.find("[6] model: dotModel: load()"), std::string::npos) << after.err;
}

}  // namespace
}  // namespace test
}  // namespace ovra
