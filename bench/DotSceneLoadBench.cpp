// Loading a 10,000-node dotScene file into the scene graph through the "graphics/dotScene" creator
// (read, walk, listener, world), against pugixml parsing the same file and nothing else.
// Prints the ratio of the two; the target is at most 2. Run twice: with object names as exporters
// write them, and with long path-like names that defeat the short-string optimisation.
#include <ovra/backends/scenegraph.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

const int kNodeCount = 10000;

// Object names as Blender and its exporters write them: a base name and a per-base counter.
std::string exporterName(int i) {
    static const char* const bases[] = {"Crate", "Barrel", "Lamp_Post", "Tree_Oak", "Rock_Large", "Fence", "Bush"};
    static int counts[7] = {0, 0, 0, 0, 0, 0, 0};
    const int base = i % 7;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%03d", counts[base]++);
    return std::string(bases[base]) + suffix;
}

// Names as some pipelines write them: the node's whole path, long enough to need the heap.
std::string pathName(const std::string& parent, int i) {
    return (parent.empty() ? std::string("Level_01") : parent) + "/Prop_" + std::to_string(i);
}

// A scene shaped like an exporter's: props grouped under a few hundred parents, three levels
// deep, each node with position, rotation and scale and most with an entity; some lights and
// cameras. Names are not in sorted order.
std::string makeScene(bool pathNames) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- exporter: blender2ogre 0.8.3 -->\n"
           "<scene formatVersion=\"1.1\" author=\"bench\">\n  <nodes>\n";
    int made = 0;
    auto node = [&](int depth, const std::string& parent) {
        const int i = made++;
        const std::string name = pathNames ? pathName(parent, i) : exporterName(i);
        const std::string indent(2 * depth + 4, ' ');
        out << indent << "<node name=\"" << name << "\">\n"
            << indent << "  <position x=\"" << (i % 97) * 1.5 << "\" y=\"" << (i % 13) * 0.25 << "\" z=\"" << -(i % 31)
            << ".000000\"/>\n"
            << indent << "  <rotation qx=\"0.000000\" qy=\"0.382683\" qz=\"0.000000\" qw=\"0.923880\"/>\n"
            << indent << "  <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n";
        if (i % 50 == 7) {
            out << indent << "  <light name=\"" << name << ".Lamp\" type=\"spot\" powerScale=\"1.0\">\n"
                << indent << "    <colourDiffuse r=\"1.0\" g=\"0.9\" b=\"0.8\"/>\n"
                << indent << "    <lightRange inner=\"0.5\" outer=\"0.7\" falloff=\"1.0\"/>\n"
                << indent << "    <lightAttenuation range=\"50\" constant=\"1\" linear=\"0.09\" quadratic=\"0.03\"/>\n"
                << indent << "  </light>\n";
        } else if (i % 500 == 3) {
            out << indent << "  <camera name=\"" << name << ".Cam\" projectionType=\"perspective\" fov=\"0.8\">\n"
                << indent << "    <clipping near=\"0.1\" far=\"500\"/>\n"
                << indent << "  </camera>\n";
        } else {
            out << indent << "  <entity name=\"" << name << "\" meshFile=\"Prop" << i % 40 << ".mesh\"/>\n";
        }
        return name;
    };
    const int groups = kNodeCount / 25;
    for (int g = 0; g < groups; ++g) {
        const std::string group = node(0, "");
        for (int a = 0; a < 4; ++a) {
            const std::string arm = node(1, group);
            for (int p = 0; p < 5; ++p) {
                node(2, arm);
                out << std::string(8, ' ') << "</node>\n";
            }
            out << std::string(6, ' ') << "</node>\n";
        }
        out << "    </node>\n";
    }
    out << "  </nodes>\n  <environment>\n    <colourBackground r=\"0.05\" g=\"0.05\" b=\"0.05\"/>\n"
           "  </environment>\n</scene>\n";
    return out.str();
}

const std::string& sceneFile(bool pathNames) {
    static const std::string exporter = [] {
        const std::string file = "/tmp/ovra_bench_10000_nodes.scene";
        std::ofstream(file) << makeScene(false);
        return file;
    }();
    static const std::string paths = [] {
        const std::string file = "/tmp/ovra_bench_10000_nodes_paths.scene";
        std::ofstream(file) << makeScene(true);
        return file;
    }();
    return pathNames ? paths : exporter;
}

void parseOnly(benchmark::State& state, bool pathNames) {
    const std::string& file = sceneFile(pathNames);
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_file(file.c_str());
        benchmark::DoNotOptimize(result);
        if (!result) state.SkipWithError("pugixml could not parse the file");
    }
}

// One load through the creator into a fresh world; returns the number of scene nodes made.
std::size_t loadOnce(const std::string& file) {
    static ovra::model::GraphicalFromDotSceneCreator creator;
    ovra::graphics::scenegraph::World world;
    ovra::model::Model model;
    model.setName("bench");
    ovra::model::ModelCreationContext context;
    context.model = &model;
    context.graphicalWorld = &world;
    creator.create(ovra::model::ComponentCreationContext(context, "scene"), {{"file", file}});
    if (dynamic_cast<ovra::model::Graphical*>(model.getComponentByTag("scene")) == nullptr) return 0;
    return world.numSceneNodes();
}

void creator(benchmark::State& state, bool pathNames) {
    const std::string& file = sceneFile(pathNames);
    std::size_t nodes = 0;
    for (auto _ : state) {
        // The world and the model are part of what a load costs: both are made and freed here.
        nodes = loadOnce(file);
        if (nodes == 0) {
            state.SkipWithError("the creator did not load the file");
            break;
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

void PugixmlParseOnly(benchmark::State& state) { parseOnly(state, false); }
void CreatorIntoSceneGraph(benchmark::State& state) { creator(state, false); }
void PugixmlParseOnly_PathNames(benchmark::State& state) { parseOnly(state, true); }
void CreatorIntoSceneGraph_PathNames(benchmark::State& state) { creator(state, true); }
BENCHMARK(PugixmlParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(CreatorIntoSceneGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlParseOnly_PathNames)->Unit(benchmark::kMillisecond);
BENCHMARK(CreatorIntoSceneGraph_PathNames)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median of the repetitions replaces the single runs: a
        // shared machine's noise moves it less than the mean.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

void printRatio(const std::map<std::string, double>& times, const std::string& ours, const std::string& baseline) {
    const auto a = times.find(ours);
    const auto b = times.find(baseline);
    if (a == times.end() || b == times.end() || b->second <= 0.0) return;
    std::printf("ratio %s / %s = %.2f (target <= 2.00)\n", ours.c_str(), baseline.c_str(), a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Untimed loads first, so both sides start from the same grown heap. Otherwise whichever runs
    // first takes fresh pages from the kernel for every buffer (glibc maps large blocks until its
    // thresholds adapt) and looks several times slower than it is.
    for (const bool pathNames : {false, true}) {
        loadOnce(sceneFile(pathNames));
        pugi::xml_document warmUp;
        warmUp.load_file(sceneFile(pathNames).c_str());
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio(reporter.times, "CreatorIntoSceneGraph", "PugixmlParseOnly");
    printRatio(reporter.times, "CreatorIntoSceneGraph_PathNames", "PugixmlParseOnly_PathNames");
    std::remove(sceneFile(false).c_str());
    std::remove(sceneFile(true).c_str());
    return 0;
}
