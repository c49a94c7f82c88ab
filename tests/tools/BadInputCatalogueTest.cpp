// The bad-input catalogue: hostile and malformed inputs that once crashed the tool, hung it, ate the
// machine or passed without a word, each run through `ovra-model` in a process of its own with a
// time and a memory bound. A row names how its files are made (a generator writing into a scratch
// folder), the command, the exit status and the text the output must hold. The sizes are those
// that showed the faults; the million-element rows run at 100,000 here (the scaling benchmark
// takes them to a million). Under the sanitizers the bounds are multiplied (see kSlowdown).
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Multiplies the time and memory bounds, not the output bound: a row of 20 s and 400 MB is allowed
// 120 s and 2400 MB.
constexpr double kSlowdown = 6.0;  // AddressSanitizer: time, and resident memory with its shadow
#else
constexpr double kSlowdown = 1.0;
#endif

// ---- generators: each writes its files into `dir` and returns the arguments of the tool ----

using Arguments = std::vector<std::string>;
using Generator = std::function<Arguments(const std::string& dir)>;

// The model is always called "m", the name the generators pass to show, view and simulate. Text is
// pasted in unescaped, so callers must hand over finished XML.
std::string modelOf(const std::string& components) {
    return "<models><model name=\"m\">" + components + "</model></models>\n";
}

// The file is given by its bare name when it lies beside the model. The component names matter
// too: links refer to the scene by submodel "visual".
std::string component(const std::string& name, const std::string& type, const std::string& file) {
    return "<component name=\"" + name + "\" type=\"" + type + "\"><parameter name=\"file\" value=\"" + file +
           "\"/></component>";
}

// A model with one dotScene component whose file holds `nodes` (the content of <nodes>).
std::string sceneModel(const std::string& dir, const std::string& nodes, const std::string& extra = "") {
    writeFile(dir + "/m.scene", "<scene formatVersion=\"1.1\"><nodes>" + nodes + "</nodes>" + extra + "</scene>\n");
    writeFile(dir + "/m.model", modelOf(component("visual", "graphics/dotScene", "m.scene")));
    return dir + "/m.model";
}

// A model with one XODE component whose file holds `bodies` in its space.
std::string xodeModel(const std::string& dir, const std::string& bodies) {
    writeFile(dir + "/m.xode", "<xode version=\"1.0r23\"><world><space>" + bodies + "</space></world></xode>\n");
    writeFile(dir + "/m.model", modelOf(component("physics", "physics/dotXODE", "m.xode")));
    return dir + "/m.model";
}

// Opens all nodes first and closes them afterwards, so that node i lies inside node i - 1. Names
// start at 0, so the deepest of 30000 is n29999, which the show row expects at level 30000.
std::string nested(int depth) {
    std::string text;
    // A level takes 51 characters plus the digits of its number, 56 at five digits, so 60 a level
    // spares the string from growing step by step.
    text.reserve(std::size_t(depth) * 60);
    for (int i = 0; i < depth; ++i) text += "<node name=\"n" + std::to_string(i) + "\"><position x=\"1\" y=\"0\" z=\"0\"/>";
    for (int i = 0; i < depth; ++i) text += "</node>";
    return text;
}

// Picks the arguments each command needs: show and view want the model's name as well as its file,
// and view also gets an output path, kept inside the scratch folder. Other commands take the file
// alone.
Generator deepScene(int depth, const char* command) {
    return [depth, command](const std::string& dir) -> Arguments {
        const std::string model = sceneModel(dir, nested(depth));
        // Wrapped in std::string because comparing a const char* with a literal would compare
        // addresses. The captured pointer is not copied text, so callers must pass a string that
        // outlives the generator, such as a literal.
        if (std::string(command) == "show") return {"show", model, "m"};
        if (std::string(command) == "view") return {"view", model, "m", "--seconds", "0", "--out", dir + "/m.html"};
        return {command, model};
    };
}

// No body is given a position, so the unit boxes share one place and every pair overlaps: 1000
// boxes make 499,500 pairs, far beyond the 20000 contacts the rows expect to see used up.
Generator pileOfBoxes(int count) {
    return [count](const std::string& dir) -> Arguments {
        std::string bodies;
        for (int i = 0; i < count; ++i) {
            bodies += "<body name=\"b" + std::to_string(i) +
                      "\"><mass><adjust total=\"1\"/></mass><geom><box sizex=\"1\" sizey=\"1\" sizez=\"1\"/></geom></body>";
        }
        return {"check", xodeModel(dir, bodies)};
    };
}

// Runs on the example ship and writes no files, so the scratch folder stays unused and the
// option's value is the one odd input.
Generator simulateWith(const char* option, const char* value) {
    return [option, value](const std::string&) -> Arguments {
        // The path is joined by the preprocessor's rule for adjacent literals, so
        // OVRA_EXAMPLE_ASSETS_DIR must be defined as a quoted string.
        return {"simulate", OVRA_EXAMPLE_ASSETS_DIR "/ship.model", "ship", option, value};
    };
}

// Nothing ever opens the writing end, so a program that simply opens the pipe for reading blocks
// until the timeout ends it.
std::string makeFifo(const std::string& path) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // string. mkfifo also fails when the path exists already, so the folder must not hold a pipe
    // from an earlier run.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// The model itself is an ordinary file; the pipe is met only when its component is loaded.
// fifoAsModel covers the pipe as the first file opened.
Generator fifoAsComponentFile() {
    return [](const std::string& dir) -> Arguments {
        makeFifo(dir + "/pipe.scene");
        writeFile(dir + "/m.model", modelOf(component("visual", "graphics/dotScene", "pipe.scene")));
        return {"check", dir + "/m.model"};
    };
}

Generator fifoAsModel(const char* command) {
    return [command](const std::string& dir) -> Arguments {
        return {command, makeFifo(dir + "/pipe.model")};
    };
}

// Reading /dev/zero never reaches an end, so a loader that reads up to the end of the file would
// grow until the memory or time bound is passed. The path is absolute, since the device lies
// outside the scratch folder.
Generator deviceAsComponentFile() {
    return [](const std::string& dir) -> Arguments {
        writeFile(dir + "/m.model", modelOf(component("visual", "graphics/dotScene", "/dev/zero")));
        return {"check", dir + "/m.model"};
    };
}

// Numbered from 0, so the last of 40000 is t39999; finding that name in the output shows that the
// listing got to its end.
Generator templates(int count, const char* command) {
    return [count, command](const std::string& dir) -> Arguments {
        std::string text = "<models>\n";
        for (int i = 0; i < count; ++i) {
            text += "<model name=\"t" + std::to_string(i) + "\"><component name=\"c\" type=\"graphics/empty\"/></model>\n";
        }
        writeFile(dir + "/t.model", text + "</models>\n");
        return {command, dir + "/t.model"};
    };
}

Generator badNumbers(int count) {
    return [count](const std::string& dir) -> Arguments {
        std::string nodes;
        for (int i = 0; i < count; ++i) nodes += "<node name=\"n" + std::to_string(i) + "\"><position x=\"abc\" y=\"0\" z=\"0\"/></node>\n";
        return {"check", sceneModel(dir, nodes)};
    };
}

Generator badLinkTargets(int count) {
    return [count](const std::string& dir) -> Arguments {
        std::string nodes;
        std::string links = "<links>\n";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            nodes += "<node name=\"n" + n + "\"/>\n";
            links += "<link type=\"ovra.movable\"><link_source type=\"graphical\" submodel=\"visual\" "
                     "elementtype=\"graphics.scenenode\" element=\"n" + n + "\"/><link_target type=\"graphical\" "
                     "submodel=\"visual\" elementtype=\"graphics.scenenode\" element=\"missing" + n + "\"/></link>\n";
        }
        writeFile(dir + "/m.scene", "<scene formatVersion=\"1.1\"><nodes>" + nodes + "</nodes></scene>\n");
        writeFile(dir + "/m.link", links + "</links>\n");
        writeFile(dir + "/m.model", modelOf(component("visual", "graphics/dotScene", "m.scene") +
                                            component("links", "model/dotLink", "m.link")));
        return {"check", dir + "/m.model"};
    };
}

// All the components sit in one model, so the row expects "checked 1 template" however large the
// count is. Names differ, which keeps duplicate names out of the test.
Generator components(int count) {
    return [count](const std::string& dir) -> Arguments {
        std::string list;
        for (int i = 0; i < count; ++i) list += "<component name=\"c" + std::to_string(i) + "\" type=\"graphics/empty\"/>\n";
        writeFile(dir + "/m.model", modelOf(list));
        return {"check", dir + "/m.model"};
    };
}

// Builds a wide, shallow scene: groups of ten, each a parent with up to nine children, count nodes
// in all.
Generator sceneNodes(int count, const char* command) {
    return [count, command](const std::string& dir) -> Arguments {
        std::string nodes;
        for (int i = 0; i < count; i += 10) {
            nodes += "<node name=\"g" + std::to_string(i) + "\">";
            // The second condition trims the last group. A count of 25 gives g0 with n1 to n9, g10
            // with n11 to n19 and g20 with n21 to n24.
            for (int j = i + 1; j < i + 10 && j < count; ++j) nodes += "<node name=\"n" + std::to_string(j) + "\"/>";
            nodes += "</node>\n";
        }
        const std::string model = sceneModel(dir, nodes);
        if (std::string(command) == "simulate") return {"simulate", model, "m", "--seconds", "0.5", "--no-progress"};
        return {command, model};
    };
}

// Captures the text by value, as the generator runs long after the temporary strings of
// catalogue() are gone. Some rows pass values near the largest float, about 3.4e38: 3.4e38 placed
// under 3.4e38 sums to 6.8e38, which single precision cannot hold, though each number is finite by
// itself.
Generator sceneOf(const std::string& nodes) {
    return [nodes](const std::string& dir) -> Arguments { return {"check", sceneModel(dir, nodes)}; };
}

// The same bodies can be checked or run. Simulating adds the model's name, a length of one second
// and no progress display.
Generator xodeOf(const std::string& bodies, const char* command = "check") {
    return [bodies, command](const std::string& dir) -> Arguments {
        const std::string model = xodeModel(dir, bodies);
        if (std::string(command) == "simulate") return {"simulate", model, "m", "--seconds", "1", "--no-progress"};
        return {command, model};
    };
}

// Two scene nodes and a dotLink file of `links`.
Generator linksOf(const std::string& links) {
    return [links](const std::string& dir) -> Arguments {
        writeFile(dir + "/m.scene",
                  "<scene formatVersion=\"1.1\"><nodes><node name=\"a\"/><node name=\"b\"/></nodes></scene>\n");
        writeFile(dir + "/m.link", "<links>\n" + links + "</links>\n");
        writeFile(dir + "/m.model", modelOf(component("visual", "graphics/dotScene", "m.scene") +
                                            component("links", "model/dotLink", "m.link")));
        return {"check", dir + "/m.model"};
    };
}

// Both ends are scene nodes of "visual" and differ only in the element. The line break at the end
// keeps one link to a line, on which the expected line numbers rest.
std::string link(const std::string& source, const std::string& target) {
    const std::string end = "type=\"graphical\" submodel=\"visual\" elementtype=\"graphics.scenenode\" element=\"";
    return "<link type=\"ovra.movable\"><link_source " + end + source + "\"/><link_target " + end + target +
           "\"/></link>\n";
}

// ---- the catalogue ----

struct Row {
    // Serves as the test's name and its scratch folder, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    Generator make;
    int exitCode;
    std::vector<std::string> says;  // each must appear in standard output or standard error
    double seconds;                 // bound on the run's CPU time, before kSlowdown
    double megabytes;               // bound on its peak resident memory, before kSlowdown
    // Guards against output that grows with the square of the depth: one space of indent per level
    // over 30000 levels would alone come to some 450 MB, where that row allows 8 MiB. Rows that
    // leave this out get 0.
    std::size_t outputBytes = 0;    // bound on standard output (0: none)
};

// Paired with the option's name in its rows, so the message must say which option was wrong as
// well as why.
const std::string kNotFinite = "is not a finite number";

// Exit status 2 goes with unusable option values, 1 with input that fails, and 0 with input that
// is in order or only remarked on. A row with status 0 therefore still needs its texts, or a
// remark that vanished would go unnoticed.
std::vector<Row> catalogue() {
    // Left open on purpose: the rows add the range element and the closing tag.
    const std::string spot = "<light name=\"lamp\" type=\"spot\">";
    return {
        {"scene_nested_30000_levels_shown", deepScene(30000, "show"), 0, {"[30000] node visual/n29999"}, 20, 400,
         8u << 20},
        {"scene_nested_10000_levels_shown_in_bounded_output", deepScene(10000, "show"), 0, {"[10000] node"}, 10, 200,
         3u << 20},
        {"scene_nested_30000_levels_checked", deepScene(30000, "check"), 0, {"no problems found"}, 20, 400},
        {"scene_nested_30000_levels_viewed", deepScene(30000, "view"), 0, {"m.html"}, 30, 600},
        {"pile_of_1000_boxes", pileOfBoxes(1000), 0, {"contact budget of 20000 contacts per step is used up"}, 10, 300},
        {"pile_of_2000_boxes", pileOfBoxes(2000), 0, {"contact budget of 20000 contacts per step is used up"}, 20, 400},
        {"simulate_dt_nan", simulateWith("--dt", "nan"), 2, {"--dt", kNotFinite}, 10, 200},
        {"simulate_seconds_nan", simulateWith("--seconds", "nan"), 2, {"--seconds", kNotFinite}, 10, 200},
        {"simulate_seconds_infinite", simulateWith("--seconds", "inf"), 2, {"--seconds", kNotFinite}, 10, 200},
        {"fifo_as_component_file", fifoAsComponentFile(), 1, {"pipe.scene", "not a file"}, 10, 200},
        {"fifo_as_model_checked", fifoAsModel("check"), 1, {"pipe.model", "not a regular file"}, 10, 200},
        {"fifo_as_model_listed", fifoAsModel("list"), 1, {"pipe.model", "not a regular file"}, 10, 200},
        {"dev_zero_as_component_file", deviceAsComponentFile(), 1, {"/dev/zero", "not a file"}, 10, 200},
        {"templates_5000_checked", templates(5000, "check"), 0, {"checked 5000 templates"}, 20, 300},
        {"templates_40000_listed", templates(40000, "list"), 0, {"t39999"}, 20, 400},
        {"bad_numbers_100000", badNumbers(100000), 1, {"m.scene:100000:", "is not a number: \"abc\""}, 60, 1500},
        {"bad_link_targets_100000", badLinkTargets(100000), 1, {"m.link:100001:", "has no scene node 'missing99999'"},
         90, 2000},
        {"components_200000", components(200000), 0, {"checked 1 template"}, 60, 2000},
        {"scene_nodes_100000_checked", sceneNodes(100000, "check"), 0, {"no problems found"}, 30, 800},
        {"scene_nodes_100000_simulated", sceneNodes(100000, "simulate"), 0, {"simulated 1 instance"}, 60, 1000},
        {"node_scaled_by_3e38", sceneOf("<node name=\"big\"><scale x=\"3e38\" y=\"3e38\" z=\"3e38\"/>"
                                        "<node name=\"child\"><position x=\"2\" y=\"0\" z=\"0\"/>"
                                        "<node name=\"grandchild\"><position x=\"2\" y=\"0\" z=\"0\"/></node></node></node>"),
         0, {"m.scene:1:", "scene node 'grandchild' has a world transform that is not finite"}, 10, 200},
        {"node_placed_at_3_4e38_under_a_parent",
         sceneOf("<node name=\"far\"><position x=\"3.4e38\" y=\"0\" z=\"0\"/>"
                 "<node name=\"farther\"><position x=\"3.4e38\" y=\"0\" z=\"0\"/></node></node>"),
         0, {"scene node 'farther' has a world transform that is not finite"}, 10, 200},
        {"xode_linear_velocity_3e38",
         xodeOf("<body name=\"bullet\"><linearVel x=\"3e38\" y=\"0\" z=\"0\"/><mass><adjust total=\"1\"/></mass>"
                "<geom><sphere radius=\"1\"/></geom></body>"),
         0, {"m.xode:1:", "body 'bullet': linear velocity (3e+38, 0, 0) is faster than"}, 10, 200},
        {"xode_linear_velocity_3e38_simulated",
         xodeOf("<body name=\"bullet\"><linearVel x=\"3e38\" y=\"0\" z=\"0\"/><mass><adjust total=\"1\"/></mass>"
                "<geom><sphere radius=\"1\"/></geom></body>",
                "simulate"),
         // The run is made, and says that the body leaves the collision range.
         1, {"body 'bullet': linear velocity", "reaches further than 1e+08 from the origin"}, 10, 200},
        {"light_cone_angle_1e30", sceneOf("<node name=\"n\">" + spot + "<lightRange inner=\"1e30\" outer=\"1e30\"/></light></node>"),
         // Read as degrees (a cone angle beyond 2 pi is taken to be in degrees), still far out.
         0, {"light 'lamp': inner cone angle 1.74533e+28 rad is not between 0 and pi"}, 10, 200},
        {"light_cone_angle_minus_5", sceneOf("<node name=\"n\">" + spot + "<lightRange inner=\"-5\" outer=\"0.5\"/></light></node>"),
         0, {"light 'lamp': inner cone angle -5 rad is not between 0 and pi"}, 10, 200},
        {"light_range_minus_80",
         sceneOf("<node name=\"n\"><light name=\"lamp\" type=\"point\"><lightAttenuation range=\"-80\"/></light></node>"),
         0, {"light 'lamp': range -80 is not a distance"}, 10, 200},
        {"camera_fov_minus_1", sceneOf("<node name=\"n\"><camera name=\"eye\" fov=\"-1\"/></node>"), 0,
         {"camera 'eye': field of view"}, 10, 200},
        {"camera_near_minus_1_far_minus_2",
         sceneOf("<node name=\"n\"><camera name=\"eye\"><clipping near=\"-1\" far=\"-2\"/></camera></node>"), 0,
         {"camera 'eye': near clipping distance -1 is not positive",
          "camera 'eye': far clipping distance -2 is neither 0 (infinite) nor beyond the near distance -1"},
         10, 200},
        {"invalid_utf8_in_a_name", sceneOf("<node name=\"bad\xff\xfename\"/>"), 0,
         {"scene node name 'bad\\xFF\\xFEname' is not valid UTF-8"}, 10, 200},
        {"dotlink_self_link", linksOf(link("a", "a")), 0, {"m.link:2:", "links scene node 'visual/a' to itself"}, 10,
         200},
        {"dotlink_two_link_cycle", linksOf(link("a", "b") + link("b", "a")), 0,
         {"m.link:3:", "closes a cycle of links"}, 10, 200},
    };
}

// Names the row in messages, instead of its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Takes one row per test, so a row that fails or times out does not keep the others from running.
class BadInputCatalogue : public testing::TestWithParam<Row> {};

TEST_P(BadInputCatalogue, IsReportedWithinItsBounds) {
    const Row& row = GetParam();
    const std::string dir = makeScratchDirectory(std::string("catalogue/") + row.name);
    // The files are made here in the test process, so the time and memory this takes do not count
    // towards the tool's bounds.
    const Arguments arguments = row.make(dir);
    // The bound is on CPU time, which other work on the machine does not stretch; a run that
    // waits (a FIFO) or stalls is ended by the wall-clock timeout, four times the bound.
    const double bound = row.seconds * kSlowdown;
    // A 10 s row may use 10 s of CPU and 40 s on the clock; with a slowdown of 6 that is 60 s and
    // 240 s.
    const ToolRun run = runToolWithin(arguments, 4 * bound);
    // Ends the test at once, since the exit status and output of a run that was cut off say
    // nothing about the row. The later checks use EXPECT, so that one run shows all its failures.
    ASSERT_FALSE(run.timedOut) << "still running after " << 4 * bound << " s";
    EXPECT_LE(run.cpuSeconds, bound);
    // Output can run to megabytes, so failure messages quote only the beginning.
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err << run.out.substr(0, 2000);
    // Joined so that a row need not say which stream a text belongs to. The order of the texts is
    // not checked either.
    const std::string all = run.out + run.err;
    for (const std::string& text : row.says) {
        EXPECT_NE(all.find(text), std::string::npos) << "missing: " << text << "\nin:\n" << all.substr(0, 4000);
    }
    EXPECT_LE(run.peakMegabytes, row.megabytes * kSlowdown);
    // The bound covers standard output alone and is not scaled, as a sanitizer does not change
    // what the tool prints.
    if (row.outputBytes > 0) {
        EXPECT_LE(run.out.size(), row.outputBytes);
    }
    // Printed for rows that pass too, to show how near a run comes to its bounds.
    std::printf("[ figures  ] %s: %.2f s (%.2f s CPU), %.0f MB, %zu bytes of output\n", row.name, run.seconds,
                run.cpuSeconds, run.peakMegabytes, run.out.size());
}

// The last argument names each test after its row instead of its index, giving names such as
// Rows/BadInputCatalogue.IsReportedWithinItsBounds/pile_of_1000_boxes, by which one row can be run
// with a filter.
INSTANTIATE_TEST_SUITE_P(Rows, BadInputCatalogue, testing::ValuesIn(catalogue()),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace test
}  // namespace ovra
