// ovra-model: inspect, check, build, simulate and view the model assets of ovra_model.
#include "Commands.h"
#include "ExitCode.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>
#include <map>
#include <string>

#ifndef OVRA_VERSION_STRING
// Printed by --version when the build defines no version string.
#define OVRA_VERSION_STRING "unknown"
#endif

namespace {

using namespace ovra::tool;

// Several names may share a number: "off" and "none" both give -1, "info" and "progress" both 6.
const std::map<std::string, int> kLogLevelNames = {{"off", -1}, {"none", -1},    {"error", 3}, {"warning", 4},
                                                   {"info", 6}, {"progress", 6}, {"debug", 7}};

// Refuses NaN and the infinities, which every range check lets through (a comparison with NaN is
// false) and which would make a step count of about 9.2e18.
const CLI::Validator kFiniteNumber(
    [](std::string& input) -> std::string {
        double value = 0.0;
        // The words nan and inf convert without error, so they get past this line and are refused
        // by the next. An empty result tells CLI11 that the value is accepted.
        if (!CLI::detail::lexical_cast(input, value)) return "Value " + input + " is not a number";
        if (!std::isfinite(value)) return "Value " + input + " is not a finite number";
        return {};
    },
    "FINITE", "FINITE");

void addLogLevelOption(CLI::App& app, GlobalOptions& global) {
    // Either side may accept the value. "warning" is replaced by 4 through the map, in any letter
    // case; 5 is not in the map but passes the range.
    CLI::Validator levels = CLI::CheckedTransformer(kLogLevelNames, CLI::ignore_case) | CLI::Range(-1, 7);
    // Clears the generated description, which would repeat the levels that the help text already
    // lists.
    levels.description("");
    app.add_option("--log-level", global.logLevel,
                   "Also print the library's own log lines up to LEVEL on standard error: off, error (3), "
                   "warning (4), info (6), debug (7), or a number from -1 to 7")
        ->type_name("LEVEL")
        ->transform(levels);
}

// --format text|json, for the subcommands that can write their results as one JSON document.
void addFormatOption(CLI::App& command, bool& json) {
    // The callback runs only if the option is given, so json otherwise keeps its initial value.
    // The check lets only "text" and "json" through, which is why comparing with "json" is enough.
    // json is held by reference and must live until parsing is over.
    command
        .add_option_function<std::string>(
            "--format", [&json](const std::string& format) { json = format == "json"; },
            "text (the default) or json: one JSON document on standard output, problems included "
            "(schema ovra-model/1, see docs/tool.md)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
}

// Like the other add functions, this only declares the subcommand: CLI11 keeps references to the
// fields of options and fills them when main parses. A name without a leading dash, such as
// FILE.model, makes a positional argument.
void addListCommand(CLI::App& app, ListOptions& options) {
    CLI::App* list = app.add_subcommand("list", "List the templates of a dotModel file with their components");
    list->add_option("FILE.model", options.modelFile, "dotModel file")->required();
    addFormatOption(*list, options.json);
}

void addCheckCommand(CLI::App& app, CheckOptions& options) {
    CLI::App* check =
        app.add_subcommand("check", "Validate dotModel files and everything they reference by building each template");
    check->add_option("FILE.model", options.modelFiles, "dotModel files")->required();
    check->add_flag("--warnings-as-errors,-W", options.warningsAsErrors, "Fail on warnings too");
    addFormatOption(*check, options.json);
}

void addShowCommand(CLI::App& app, ShowOptions& options) {
    CLI::App* show = app.add_subcommand("show", "Build one model and print its components, objects and links");
    show->add_option("FILE.model", options.modelFile, "dotModel file")->required();
    show->add_option("TEMPLATE", options.templateName, "template name")->required();
    addFormatOption(*show, options.json);
}

void addSimulateCommand(CLI::App& app, SimulateOptions& options) {
    CLI::App* simulate = app.add_subcommand(
        "simulate", "Build N instances of a template, step physics and graphics, record linked trajectories");
    simulate->add_option("FILE.model", options.modelFile, "dotModel file")->required();
    simulate->add_option("TEMPLATE", options.templateName, "template name")->required();
    // capture_default_str puts the field's present value into the help, so the default is set in
    // the options struct and nowhere here.
    simulate->add_option("--count,-n", options.count, "instances, placed side by side")
        ->capture_default_str()
        ->check(CLI::Range(1u, 100u));
    simulate->add_option("--seconds,-s", options.seconds, "simulated time in seconds")
        ->capture_default_str()
        ->check(kFiniteNumber)
        ->check(CLI::Range(0.0, 3600.0));
    // The lower limit keeps the number of steps bounded: 3600 s at 1e-4 s is 36 million.
    simulate->add_option("--dt", options.dt, "time step in seconds")
        ->capture_default_str()
        ->check(kFiniteNumber)
        ->check(CLI::Range(1e-4, 1.0));
    // No default is captured, because leaving the option out means one frame per step and not some
    // fixed rate.
    simulate
        ->add_option("--fps", options.fps,
                     "graphics frames per second, apart from the physics step (default: one frame per step); "
                     "interpolated links show their sources between physics steps")
        ->check(kFiniteNumber)
        ->check(CLI::Range(1.0, 10000.0));
    simulate->add_option("--spacing", options.spacing, "distance between instances along x, in metres")
        ->capture_default_str()
        ->check(kFiniteNumber)
        ->check(CLI::Range(0.0, 1000.0));
    simulate->add_option("--scenery", options.scenery,
                     "also build this template of the same file once, at the origin, before the instances "
                     "(scenery they share, such as the ground); may be given more than once")
        ->type_name("TEMPLATE");
    simulate->add_option("--csv", options.csvFile, "write the trajectories to this CSV file")->type_name("FILE");
    simulate->add_option("--svg", options.svgFile, "write a plot of the trajectories to this SVG file")
        ->type_name("FILE");
    // A flag bound to the field would set it to true, so a callback sets it to false instead.
    simulate->add_flag_callback(
        "--no-progress", [&options] { options.progress = false; }, "never draw the progress bar");
}

void addViewCommand(CLI::App& app, ViewOptions& options) {
    CLI::App* view = app.add_subcommand(
        "view", "Write one self-contained HTML page that shows N instances of a template in 3D, with a replay");
    view->add_option("FILE.model", options.modelFile, "dotModel file")->required();
    view->add_option("TEMPLATE", options.templateName, "template name")->required();
    // Colours repeat after ten instances, as instanceColour wraps round its palette.
    view->add_option("--count,-n", options.count, "instances, placed side by side, a colour each")
        ->capture_default_str()
        ->check(CLI::Range(1u, 100u));
    // The limit is 600 s, against 3600 s for simulate; at the smallest --dt that is still 6
    // million steps.
    view->add_option("--seconds,-s", options.seconds, "simulate this long and replay it on the page (0: no replay)")
        ->capture_default_str()
        ->check(kFiniteNumber)
        ->check(CLI::Range(0.0, 600.0));
    view->add_option("--dt", options.dt, "time step in seconds")
        ->capture_default_str()
        ->check(kFiniteNumber)
        ->check(CLI::Range(1e-4, 1.0));
    view->add_option("--fps", options.fps,
                     "graphics frames per second, apart from the physics step (default: one frame per step); "
                     "interpolated links show their sources between physics steps")
        ->check(kFiniteNumber)
        ->check(CLI::Range(1.0, 10000.0));
    view->add_option("--spacing", options.spacing, "distance between instances along x, in metres")
        ->capture_default_str()
        ->check(kFiniteNumber)
        ->check(CLI::Range(0.0, 1000.0));
    view->add_option("--scenery", options.scenery,
                     "also build this template of the same file once, at the origin, before the instances "
                     "(scenery they share, such as the ground); may be given more than once")
        ->type_name("TEMPLATE");
    // No default is filled in here, so without the option outFile reaches runView with its initial
    // value.
    view->add_option("--out,-o", options.outFile, "the page to write (default: TEMPLATE.html)")->type_name("FILE");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Inspect, check, build, simulate and view ovra_model assets (dotModel, dotScene, XODE, dotLink)",
                 "ovra-model"};
    app.set_version_flag("--version", std::string("ovra-model ") + OVRA_VERSION_STRING);
    // Exactly one subcommand must be given; none at all is a parse error, handled below.
    app.require_subcommand(1);
    // Lets a subcommand pass options it does not know up to the app, so --log-level also works
    // after "list". Subcommands take over this setting when they are created, so it must come
    // before the add functions.
    app.fallthrough();

    // These must outlive the parse, which writes into them by reference, and are then handed to
    // the run functions.
    GlobalOptions global;
    ListOptions list;
    CheckOptions check;
    ShowOptions show;
    SimulateOptions simulate;
    ViewOptions view;
    addLogLevelOption(app, global);
    addListCommand(app, list);
    addCheckCommand(app, check);
    addShowCommand(app, show);
    addSimulateCommand(app, simulate);
    addViewCommand(app, view);

    try {
        // CLI11 throws for help and version requests too, and those types derive from ParseError.
        // They must be caught first, or asking for help would end as a usage error; app.exit
        // prints their text and gives the exit code.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::vector<std::string> left = app.remaining();
        // Without a subcommand, a first leftover word that does not begin with a dash is taken for
        // a mistyped one: "lst a.model" reports 'lst'. A leftover such as "--bogus" gets CLI11's
        // own message. rfind with position 0 only looks at the start of the word.
        if (app.get_subcommands().empty() && !left.empty() && left.front().rfind("-", 0) != 0) {
            std::cerr << "ovra-model: error: unknown subcommand '" << left.front()
                      << "' (use list, check, show, simulate or view)\n";
        } else {
            std::cerr << "ovra-model: error: " << e.what() << "\n";
        }
        std::cerr << "Run 'ovra-model --help' for usage.\n";
        return kExitUsage;
    }

    // The tool's own error stream, on stderr's buffer.
    std::ostream err(std::cerr.rdbuf());
    // The run functions return the exit code. An exception from one of them becomes a message and
    // kExitFailure here; uncaught, it would end the program through std::terminate.
    try {
        if (app.got_subcommand("list")) return runList(global, list, std::cout, err);
        if (app.got_subcommand("check")) return runCheck(global, check, std::cout, err);
        if (app.got_subcommand("show")) return runShow(global, show, std::cout, err);
        if (app.got_subcommand("simulate")) return runSimulate(global, simulate, std::cout, err);
        if (app.got_subcommand("view")) return runView(global, view, std::cout, err);
    } catch (const std::exception& e) {
        err << "ovra-model: error: " << e.what() << "\n";
        return kExitFailure;
    }
    // Reached only when no branch above matched. A new subcommand needs its own branch there, or
    // it would end here without a message.
    return kExitUsage;
}
