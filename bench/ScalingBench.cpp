// How the cost grows with the input: generated inputs of 10,000, 100,000 and 1,000,000 elements
// along four axes — templates in a dotModel file (the library's template loading and look-up, and
// the tool's index of the file), components in one model (made by ModelManager::createModel and
// found by tag), scene nodes in a dotScene file (loaded through "graphics/dotScene" into the scene
// graph), and diagnostics (a dotScene file with one bad number per node, through `ovra-model
// check`, which collects, de-duplicates and prints every problem). Each axis has a baseline that
// does the same kind of work by the most direct means: pugixml parsing the file and walking it, or
// a vector of components with a hash map of their tags. Target: ten times the input costs at most
// fifteen times the CPU time, or at most 1.5 times the baseline's own growth where the larger input
// leaves the caches ("figure growth" lines; CPU time, since wall-clock time on a loaded machine
// grows with the length of a run by itself); the ratio to the baseline at each size shows the same.
#include "BenchSupport.h"

#include <ovra/backends/scenegraph.h>
#include <ovra/base/Logger.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelManager.h>

#include "Commands.h"
#include "DotModelIndex.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using ovra::model::ModelComponent;

constexpr int kSizes[] = {10000, 100000, 1000000};
constexpr double kTargetGrowth = 15.0;

const std::filesystem::path& scratch() {
    static const std::filesystem::path path = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "ovra-scaling-bench";
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return path;
}

// Writes a generated file once per process; returns its path.
template <class Generate>
std::string generated(const std::string& name, int count, Generate generate) {
    static std::map<std::string, std::string> made;
    const std::string key = name + std::to_string(count);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    const std::string path = (scratch() / (key + "." + name)).string();
    std::ofstream out(path, std::ios::binary);
    generate(out, count);
    return made[key] = path;
}

// `count` templates of one component each, named t0, t1, ... in file order.
std::string dotModelFile(int count) {
    return generated("model", count, [](std::ostream& out, int n) {
        out << "<models>\n";
        for (int i = 0; i < n; ++i) {
            out << "  <model name=\"T" << i << "\"><component name=\"c\" type=\"bench/empty\"/></model>\n";
        }
        out << "</models>\n";
    });
}

// `count` scene nodes in groups of ten under parents; each with a position, every node with a bad
// x when `bad` (the file then makes nothing, and every node is one diagnostic).
void writeScene(std::ostream& out, int count, bool bad) {
    out << "<scene formatVersion=\"1.1\"><nodes>\n";
    for (int i = 0; i < count; i += 10) {
        out << "<node name=\"g" << i << "\"><position x=\"" << (bad ? "x" : "1") << "\" y=\"0\" z=\"0\"/>\n";
        for (int j = i + 1; j < i + 10 && j < count; ++j) {
            out << "  <node name=\"n" << j << "\"><position x=\"" << (bad ? "x" : "0.5") << "\" y=\"" << j % 7
                << "\" z=\"0\"/></node>\n";
        }
        out << "</node>\n";
    }
    out << "</nodes></scene>\n";
}

std::string dotSceneFile(int count) {
    return generated("scene", count, [](std::ostream& out, int n) { writeScene(out, n, false); });
}

std::string badNumbersScene(int count) {
    return generated("scene", -count, [](std::ostream& out, int n) { writeScene(out, -n, true); });
}

// A dotModel file with one template whose one component reads a dotScene file of bad numbers.
std::string badNumbersModel(int count) {
    const std::string scene = badNumbersScene(count);
    return generated("model", -count, [&scene](std::ostream& out, int) {
        out << "<models><model name=\"bad\"><component name=\"visual\" type=\"graphics/dotScene\">"
               "<parameter name=\"file\" value=\""
            << scene << "\"/></component></model></models>\n";
    });
}

// The component type of the components axis: an empty component, added under its name.
struct EmptyCreator : ovra::model::ComponentCreator {
    void create(const ovra::model::ComponentCreationContext& context, const Params&) override {
        context.getModel().addComponent(new ModelComponent(), context.getName());
    }
};

void registerEmptyType() {
    static const bool registered = ovra::model::ComponentCreator::getRegistry().registerCreator(
        "bench/empty",
        std::make_shared<ovra::model::ComponentCreator::RegistryConfig::ConcreteCreator<EmptyCreator>>());
    (void)registered;
}

void quietLogger() {
    ovra::logging::logger::instance().setStderrLevel(-1);
}

// ---- templates ----

void BM_TemplatesLibrary(benchmark::State& state) {
    quietLogger();
    const std::string file = dotModelFile(int(state.range(0)));
    for (auto _ : state) {
        ovra::model::ModelManager manager;
        manager.loadTemplatesFromDotModel(file);
        std::size_t found = 0;
        for (int i = 0; i < state.range(0); ++i) found += manager.getTemplate("t" + std::to_string(i)) != nullptr;
        if (found != std::size_t(state.range(0))) state.SkipWithError("templates missing");
        benchmark::DoNotOptimize(found);
    }
}

void BM_TemplatesToolIndex(benchmark::State& state) {
    quietLogger();
    const std::string file = dotModelFile(int(state.range(0)));
    for (auto _ : state) {
        const auto index = ovra::tool::readDotModelIndex(file);
        std::size_t found = 0;
        for (int i = 0; i < state.range(0); ++i) found += index->find("T" + std::to_string(i)) != nullptr;
        if (found != std::size_t(state.range(0))) state.SkipWithError("templates missing");
        benchmark::DoNotOptimize(found);
    }
}

// Baseline: pugixml parses the file; each template's name and component description is copied
// into a hash map by lower-cased name, and every name is looked up once.
void BM_TemplatesPugixml(benchmark::State& state) {
    const std::string file = dotModelFile(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        std::unordered_map<std::string, std::deque<std::pair<std::string, std::string>>> templates;
        for (pugi::xml_node model : document.child("models").children("model")) {
            std::string name = model.attribute("name").value();
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            auto& components = templates[name];
            for (pugi::xml_node component : model.children("component")) {
                components.emplace_back(component.attribute("name").value(), component.attribute("type").value());
            }
        }
        std::size_t found = 0;
        for (int i = 0; i < state.range(0); ++i) found += templates.count("t" + std::to_string(i));
        benchmark::DoNotOptimize(found);
    }
}

// ---- components ----

std::deque<ModelComponent::Desc> componentDescs(int count) {
    std::deque<ModelComponent::Desc> descs;
    for (int i = 0; i < count; ++i) {
        ModelComponent::Desc desc;
        desc.type = "bench/empty";
        desc.name = "c" + std::to_string(i);
        desc.params["name"] = desc.name;
        descs.push_back(std::move(desc));
    }
    return descs;
}

void BM_Components(benchmark::State& state) {
    quietLogger();
    registerEmptyType();
    const std::deque<ModelComponent::Desc> descs = componentDescs(int(state.range(0)));
    for (auto _ : state) {
        ovra::model::ModelManager manager;
        const auto model = manager.createModel("many", descs);
        std::size_t found = 0;
        for (const ModelComponent::Desc& desc : descs) found += model->getComponentByTag(desc.name) != nullptr;
        if (found != descs.size()) state.SkipWithError("components missing");
        benchmark::DoNotOptimize(found);
    }
}

// Baseline: the components in a vector of owners with a hash map from tag to component.
void BM_ComponentsPlainContainers(benchmark::State& state) {
    const std::deque<ModelComponent::Desc> descs = componentDescs(int(state.range(0)));
    for (auto _ : state) {
        std::vector<std::unique_ptr<ModelComponent>> components;
        std::unordered_map<std::string, ModelComponent*> tags;
        for (const ModelComponent::Desc& desc : descs) {
            components.push_back(std::make_unique<ModelComponent>());
            tags[desc.name] = components.back().get();
        }
        std::size_t found = 0;
        for (const ModelComponent::Desc& desc : descs) found += tags.count(desc.name);
        benchmark::DoNotOptimize(found);
    }
}

// ---- scene nodes ----

void BM_SceneNodes(benchmark::State& state) {
    quietLogger();
    const std::string file = dotSceneFile(int(state.range(0)));
    std::deque<ModelComponent::Desc> descs(1);
    descs[0].type = "graphics/dotScene";
    descs[0].name = "visual";
    descs[0].params["name"] = "visual";
    descs[0].params["file"] = file;
    for (auto _ : state) {
        ovra::graphics::scenegraph::World world;
        ovra::model::ModelManager manager;
        manager.setCreationContext_GraphicalWorld(&world);
        const auto model = manager.createModel("scene", descs);
        if (world.numSceneNodes() != std::size_t(state.range(0))) state.SkipWithError("scene nodes missing");
    }
}

// Baseline: pugixml parses the file and reads every node's name and position.
void BM_SceneNodesPugixml(benchmark::State& state) {
    const std::string file = dotSceneFile(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        std::vector<pugi::xml_node> pending{document.child("scene").child("nodes")};
        double sum = 0.0;
        std::size_t names = 0;
        while (!pending.empty()) {
            const pugi::xml_node node = pending.back();
            pending.pop_back();
            for (pugi::xml_node child : node.children("node")) {
                names += std::string(child.attribute("name").value()).size();
                const pugi::xml_node position = child.child("position");
                sum += position.attribute("x").as_double() + position.attribute("y").as_double();
                pending.push_back(child);
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(names);
    }
}

// ---- diagnostics ----

void BM_DiagnosticsCheck(benchmark::State& state) {
    quietLogger();
    const std::string file = badNumbersModel(int(state.range(0)));
    for (auto _ : state) {
        ovra::tool::GlobalOptions global;
        ovra::tool::CheckOptions options;
        options.modelFiles.push_back(file);
        std::ostringstream out;
        std::ostringstream err;
        ovra::tool::runCheck(global, options, out, err);
        // Every node's bad number, one line each, and the summary.
        const std::string text = out.str();
        if (std::size_t(std::count(text.begin(), text.end(), '\n')) < std::size_t(state.range(0)))
            state.SkipWithError("diagnostics missing");
    }
}

// Baseline: pugixml parses the file; every node whose x is not a number gets a located line.
void BM_DiagnosticsPugixml(benchmark::State& state) {
    const std::string scene = badNumbersScene(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_file(scene.c_str(), pugi::parse_default);
        std::ostringstream out;
        std::vector<pugi::xml_node> pending{document.child("scene").child("nodes")};
        while (!pending.empty()) {
            const pugi::xml_node node = pending.back();
            pending.pop_back();
            for (pugi::xml_node child : node.children("node")) {
                const char* x = child.child("position").attribute("x").value();
                char* end = nullptr;
                std::strtod(x, &end);
                if (end == x) {
                    out << scene << ":" << child.offset_debug() << ": error: attribute 'x' of element 'position' "
                        << "is not a number: \"" << x << "\"\n";
                }
                pending.push_back(child);
            }
        }
        benchmark::DoNotOptimize(out.str().size());
    }
}

// The smallest inputs repeat ten times in a run, so that their time is not one short pass at the
// mercy of the machine; every time reported is that of one pass over the input.
int iterationsFor(int size) { return size <= kSizes[0] ? 10 : 1; }

const struct {
    const char* name;
    void (*function)(benchmark::State&);
} kBenchmarks[] = {
    {"BM_TemplatesLibrary", BM_TemplatesLibrary},
    {"BM_TemplatesToolIndex", BM_TemplatesToolIndex},
    {"BM_TemplatesPugixml", BM_TemplatesPugixml},
    {"BM_Components", BM_Components},
    {"BM_ComponentsPlainContainers", BM_ComponentsPlainContainers},
    {"BM_SceneNodes", BM_SceneNodes},
    {"BM_SceneNodesPugixml", BM_SceneNodesPugixml},
    {"BM_DiagnosticsCheck", BM_DiagnosticsCheck},
    {"BM_DiagnosticsPugixml", BM_DiagnosticsPugixml},
};

void registerBenchmarks() {
    for (const auto& entry : kBenchmarks) {
        for (int size : kSizes) {
            benchmark::RegisterBenchmark(entry.name, entry.function)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterationsFor(size));
        }
    }
}

// The reporter keeps the median CPU time of each benchmark: on a shared machine a long run is preempted more
// often than a short one, so wall-clock time would grow with the input for that reason alone. The
// work measured is single-threaded, so its CPU time is its cost.
using CpuMedianReporter = bench::MedianReporter;

// The median CPU time of one pass of `name` over `size` elements, or a negative value.
double timeOf(const CpuMedianReporter& reporter, const std::string& name, int size) {
    const std::string prefix = name + "/" + std::to_string(size) + "/";
    for (const auto& entry : reporter.times) {
        if (entry.first.compare(0, prefix.size(), prefix) == 0) return entry.second;
    }
    return -1.0;
}

double growthOf(const CpuMedianReporter& reporter, const std::string& name, std::size_t step) {
    const double small = timeOf(reporter, name, kSizes[step]);
    const double large = timeOf(reporter, name, kSizes[step + 1]);
    return small > 0.0 && large >= 0.0 ? large / small : -1.0;
}

// For each step of ten along one axis: "figure growth <ours> <n> -> <10n>: <g>x the time for 10x
// the input (target <= 15); <baseline> <b>x, so <g/b>x the baseline's growth". The baseline grows
// more than ten times too where the larger input leaves the caches (a plain hash map from 10,000
// to 100,000 entries, on a machine whose cache others share), so a step whose growth is at most
// 1.5 times the baseline's counts as linear as well; "MISSED" marks a step that is neither.
bool printGrowth(const CpuMedianReporter& reporter, const std::string& ours, const std::string& baseline) {
    bool met = true;
    for (std::size_t step = 0; step + 1 < std::size(kSizes); ++step) {
        const double growth = growthOf(reporter, ours, step);
        const double reference = growthOf(reporter, baseline, step);
        if (growth < 0.0 || reference <= 0.0) continue;
        const double relative = growth / reference;
        const bool linear = growth <= kTargetGrowth || relative <= kTargetGrowth / 10.0;
        met = met && linear;
        std::printf("figure growth %s %d -> %d: %.1fx the time for 10x the input (target <= %.0f); %s %.1fx, so "
                    "%.2fx the baseline's growth%s\n",
                    ours.c_str(), kSizes[step], kSizes[step + 1], growth, kTargetGrowth, baseline.c_str(), reference,
                    relative, linear ? "" : " MISSED");
    }
    return met;
}

void printRatios(const CpuMedianReporter& reporter, const std::string& ours, const std::string& baseline) {
    for (int size : kSizes) {
        const double a = timeOf(reporter, ours, size);
        const double b = timeOf(reporter, baseline, size);
        if (a < 0.0 || b <= 0.0) continue;
        std::printf("figure at %d: %s / %s = %.1f\n", size, ours.c_str(), baseline.c_str(), a / b);
    }
}

const std::pair<const char*, const char*> kAxes[] = {
    {"BM_TemplatesLibrary", "BM_TemplatesPugixml"},
    {"BM_TemplatesToolIndex", "BM_TemplatesPugixml"},
    {"BM_Components", "BM_ComponentsPlainContainers"},
    {"BM_SceneNodes", "BM_SceneNodesPugixml"},
    {"BM_DiagnosticsCheck", "BM_DiagnosticsPugixml"},
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv, 5);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    registerBenchmarks();
    CpuMedianReporter reporter(bench::MedianReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool met = true;
    for (const auto& axis : kAxes) met = printGrowth(reporter, axis.first, axis.second) && met;
    for (const auto& axis : kAxes) printRatios(reporter, axis.first, axis.second);
    std::printf("figure linear growth on every axis: %s\n", met ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
