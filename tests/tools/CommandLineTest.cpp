// The command line of ovra-model: help, version, and wrong use, which exits with status 2 and
// says why on standard error only.
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace ovra {
namespace test {
namespace {

// The whole of standard output is compared, so the version is one line with its newline and
// nothing beside it. A script can then read it without filtering.
TEST(ToolCommandLine, VersionGoesToStandardOutput) {
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("ovra-model ") + OVRA_TOOL_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

// The words are looked for as plain substrings, so the layout and wording of the help may change
// freely. Dropping or renaming one of these subcommands or options breaks the test. The simulate
// options are looked for in that subcommand's own help, not in the general one.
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

// One row is one command line: the arguments as they are handed to the tool, and a piece of text
// that standard error must contain. Most rows give just the name of the option at fault, which
// leaves the rest of the message free. The rows that pass the short form -s still look for
// "--seconds", so the message has to use the long name.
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

// Standard output must stay empty, so a caller that pipes it on gets no usage text mixed into its
// data. The reason is checked in two parts, the fixed prefix and the text of the row, because the
// words between them are not settled here.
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

// One rule for every subcommand: 0 when it did its job on sound assets, 1 when a file or model
// cannot be used (missing, malformed, with errors, an unknown template, an output that cannot be
// written), 2 when the command line is wrong.
TEST(ToolCommandLine, EverySubcommandFollowsOneExitCodeRule) {
    // These inputs fail at different depths. The missing file cannot be opened, and the malformed
    // one is opened but is not well-formed. The broken one is a readable dotModel whose fault lies
    // in the dotScene file that it refers to.
    const std::string ship = examplePath("ship.model");
    const std::string missing = "no/such/file.model";
    const std::string malformed = fixturePath("malformed_model.model");
    const std::string broken = fixturePath("bad_number_scene.model");
    const std::string scratch = makeScratchDirectory("exit_codes");
    // The border between 1 and 2 is whether the command line itself is complete and in range.
    // {"show", ship, "dinghy"} is a proper command that names a template the file lacks, so it
    // gives 1; {"show", ship} leaves an argument out, so it gives 2. A new subcommand needs rows
    // on both sides of that border.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {"list: sound", {"list", ship}, 0},
        {"list: missing file", {"list", missing}, 1},
        {"list: malformed file", {"list", malformed}, 1},
        {"list: no file", {"list"}, 2},
        {"check: sound", {"check", ship}, 0},
        {"check: missing file", {"check", missing}, 1},
        {"check: malformed file", {"check", malformed}, 1},
        {"check: a model with errors", {"check", broken}, 1},
        {"check: unknown option", {"check", ship, "--strict"}, 2},
        {"show: sound", {"show", ship, "ship"}, 0},
        {"show: missing file", {"show", missing, "ship"}, 1},
        {"show: malformed file", {"show", malformed, "ship"}, 1},
        {"show: unknown template", {"show", ship, "dinghy"}, 1},
        {"show: a model with errors", {"show", broken, "ship"}, 1},
        {"show: no template", {"show", ship}, 2},
        {"simulate: sound", {"simulate", ship, "ship", "--seconds", "0.1"}, 0},
        {"simulate: missing file", {"simulate", missing, "ship"}, 1},
        {"simulate: unknown template", {"simulate", ship, "dinghy"}, 1},
        {"simulate: unwritable csv", {"simulate", ship, "ship", "--csv", "/no/such/folder/a.csv"}, 1},
        {"simulate: unwritable svg", {"simulate", ship, "ship", "--svg", scratch}, 1},
        {"simulate: count out of range", {"simulate", ship, "ship", "--count", "0"}, 2},
        {"simulate: unknown scenery template", {"simulate", ship, "ship", "--scenery", "pier"}, 1},
        {"view: sound", {"view", ship, "ship", "--out", scratch + "/ship.html"}, 0},
        {"view: missing file", {"view", missing, "ship"}, 1},
        {"view: unwritable page", {"view", ship, "ship", "--out", "/no/such/folder/ship.html"}, 1},
        {"view: no template", {"view", ship}, 2},
        {"view: unknown scenery template", {"view", ship, "ship", "--scenery", "pier", "--out", scratch + "/pier.html"}, 1},
        {"no subcommand", {}, 2},
        {"unknown subcommand", {"frobnicate", ship}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        // The word is looked for in both streams together, because check prints the problems of a
        // model on standard output while wrong use is reported on standard error.
        if (c.exitCode != 0) {
            EXPECT_NE((run.err + run.out).find("error"), std::string::npos) << run.err << run.out;
        }
    }
}

// The outputs are tried before the simulation starts, so a long run is not lost at its end to a
// bad path. The empty standard output is the evidence: a run that had started would have printed
// its results there.
TEST(ToolCommandLine, AnOutputThatCannotBeWrittenFailsBeforeTheRun) {
    const std::string scratch = makeScratchDirectory("unwritable_outputs");
    // The scratch folder itself is given as the SVG path. It exists, but it cannot be written as a
    // file, whatever rights the user running the tests has.
    const ToolRun svg = runTool({"simulate", examplePath("ship.model"), "ship", "--seconds", "60", "--svg", scratch});
    EXPECT_EQ(svg.exitCode, 1);
    EXPECT_EQ(svg.out, "");  // nothing was simulated
    EXPECT_NE(svg.err.find("ovra-model: error: cannot write " + scratch + ": it is a folder"), std::string::npos)
        << svg.err;
    // Here the parent folder is missing, which has a message of its own naming that folder, so the
    // user sees which part of the path is wrong.
    const ToolRun csv =
        runTool({"simulate", examplePath("ship.model"), "ship", "--csv", "/no/such/folder/ship.csv"});
    EXPECT_EQ(csv.out, "");
    EXPECT_NE(csv.err.find("cannot write /no/such/folder/ship.csv: there is no folder /no/such/folder"),
              std::string::npos)
        << csv.err;
    // A file that is there keeps what it holds when the run does not happen.
    const std::string kept = scratch + "/kept.csv";
    writeFile(kept, "earlier run\n");
    // The path is writable this time and the template name is what fails. The early look at an
    // output must therefore not truncate the file: opening it for writing at that point would wipe
    // "earlier run" although no new result replaces it.
    const ToolRun unknown = runTool({"simulate", examplePath("ship.model"), "dinghy", "--csv", kept});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(readFile(kept), "earlier run\n");
}

// Three runs of the same list command are compared: without the option, with the level as a name
// before the subcommand, and with it as a number after the subcommand. Both spellings bring out
// lines marked [6], so "info" and 6 must let the same level through, and the option must be
// accepted in either place.
TEST(ToolCommandLine, LogLevelShowsTheLibrarysOwnLinesOnStandardError) {
    const ToolRun quiet = runTool({"list", examplePath("ship.model")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    const ToolRun loud = runTool({"--log-level", "info", "list", examplePath("ship.model")});
    EXPECT_EQ(loud.exitCode, 0);
    EXPECT_NE(loud.err.find("[6] model: * Parsing dotModel... *"), std::string::npos) << loud.err;
    // Log lines must not leak into the result: standard output is the same text whether logging is
    // on or off.
    EXPECT_EQ(loud.out, quiet.out);
    const ToolRun after = runTool({"list", "--log-level", "6", examplePath("ship.model")});
    EXPECT_NE(after.err.find("[6] model: dotModel: load()"), std::string::npos) << after.err;
}

}  // namespace
}  // namespace test
}  // namespace ovra
