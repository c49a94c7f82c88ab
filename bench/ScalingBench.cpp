// How the cost grows with the input: generated inputs of 10,000, 100,000 and 1,000,000 elements
// along four axes — templates in a dotModel file (the library's template loading and look-up, and
// the tool's index of the file), components in one model (made by ModelManager::createModel and
// found by tag), scene nodes in a dotScene file (loaded through "graphics/dotScene" into the scene
// graph), and diagnostics (a dotScene file with one bad number per node, through `ovra-model
// check`, which collects, de-duplicates and prints every problem). Each axis has a baseline that
// does the same kind of work by the most direct means: pugixml parsing the file and walking it, or
// a vector of components with a hash map of their tags.
//
// Target: ten times the input costs at most fifteen times the CPU time ("figure growth" lines; CPU
// time, since wall-clock time on a loaded machine grows with the length of a run by itself). A
// step over 15x is reported as missed. Beside it stand what tells the code's own growth from the
// machine's: the baseline's growth in the same run (the direct way grows past 10x too where the
// larger input leaves the caches), the minor page faults per element (memory the kernel hands out
// and clears) and, where the kernel offers a hardware counter, the instructions per element, which
// stay flat when the work per element does not grow. The ratio to the baseline at each size shows
// the same from the other side. Every timed pass starts cold, as a first read in a new process
// does: the caches hold other data and the heap's free pages are back with the kernel. Times are
// medians of 15, 11 and 7 runs at the three sizes, all interleaved.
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
#include <linux/perf_event.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// Counts the instructions this thread runs in user space, where the kernel and the processor
// offer a hardware counter (not in most virtual machines); available() is false otherwise.
class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
        if (fd_ < 0) return;
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    ~InstructionCounter() {
        if (fd_ >= 0) close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return fd_ >= 0; }
    void pause() {
        if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    }
    void resume() {
        if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    // The instructions counted since construction; negative when there is no counter.
    double count() const {
        std::uint64_t value = 0;
        if (fd_ < 0 || read(fd_, &value, sizeof value) != ssize_t(sizeof value)) return -1.0;
        return double(value);
    }

private:
    int fd_ = -1;
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Puts the machine in the state of a first read in a new process, before every timed pass on both
// sides and at every size: the processor's caches hold other data (twice the size of a large
// shared last-level cache is written; that memory is made and touched once per process), and the
// heap's free pages go back to the kernel, so that the pass pays for the pages it touches. Without
// the second step a pass of up to some 100,000 elements ran in pages the previous pass had left
// in the heap, while larger blocks (from 32 MiB on, glibc maps each one anew) came fresh from the
// kernel at every pass: the step to a million elements then showed the page faults that the
// smaller sizes were spared, not the code (a fault and its unmapping cost some 3 us a page here,
// twenty times rewriting a page already mapped).
void coldStart() {
    static std::vector<std::uint64_t> other(std::size_t(64) << 20 >> 3, 1);
    for (std::size_t i = 0; i < other.size(); i += 8) other[i] += i;
    benchmark::DoNotOptimize(other.data());
    malloc_trim(0);
}

// Runs the timed passes of one benchmark over `elements` elements and adds the figures per element
// of the timed passes: "faults" (minor page faults) and, with a hardware counter, "instructions".
// Every pass starts cold (coldStart), at every size and on both sides: a small input repeated in
// warm caches and pages would otherwise be cheaper per element than any first read, and the growth
// to the sizes that never fit would show the caches and the allocator rather than the code.
template <class Pass>
void timePasses(benchmark::State& state, std::size_t elements, Pass pass) {
    coldStart();
    InstructionCounter instructions;
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        state.PauseTiming();
        instructions.pause();
        coldStart();
        instructions.resume();
        state.ResumeTiming();
        pass();
    }
    const double per = 1.0 / (double(state.iterations()) * double(elements));
    state.counters["faults"] = double(minorFaults() - faultsBefore) * per;
    const double counted = instructions.count();
    if (counted >= 0.0) state.counters["instructions"] = counted * per;
}

// ---- templates ----

void BM_TemplatesLibrary(benchmark::State& state) {
    quietLogger();
    const std::string file = dotModelFile(int(state.range(0)));
    timePasses(state, std::size_t(state.range(0)), [&] {
        ovra::model::ModelManager manager;
        manager.loadTemplatesFromDotModel(file);
        std::size_t found = 0;
        for (int i = 0; i < state.range(0); ++i) found += manager.getTemplate("t" + std::to_string(i)) != nullptr;
        if (found != std::size_t(state.range(0))) state.SkipWithError("templates missing");
        benchmark::DoNotOptimize(found);
    });
}

void BM_TemplatesToolIndex(benchmark::State& state) {
    quietLogger();
    const std::string file = dotModelFile(int(state.range(0)));
    timePasses(state, std::size_t(state.range(0)), [&] {
        const auto index = ovra::tool::readDotModelIndex(file);
        std::size_t found = 0;
        for (int i = 0; i < state.range(0); ++i) found += index->find("T" + std::to_string(i)) != nullptr;
        if (found != std::size_t(state.range(0))) state.SkipWithError("templates missing");
        benchmark::DoNotOptimize(found);
    });
}

// Baseline: pugixml parses the file; each template's name and component description is copied
// into a hash map by lower-cased name, and every name is looked up once.
void BM_TemplatesPugixml(benchmark::State& state) {
    const std::string file = dotModelFile(int(state.range(0)));
    timePasses(state, std::size_t(state.range(0)), [&] {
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
    });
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
    timePasses(state, descs.size(), [&] {
        ovra::model::ModelManager manager;
        const auto model = manager.createModel("many", descs);
        std::size_t found = 0;
        for (const ModelComponent::Desc& desc : descs) found += model->getComponentByTag(desc.name) != nullptr;
        if (found != descs.size()) state.SkipWithError("components missing");
        benchmark::DoNotOptimize(found);
    });
}

// Baseline: the components in a vector of owners with a hash map from tag to component.
void BM_ComponentsPlainContainers(benchmark::State& state) {
    const std::deque<ModelComponent::Desc> descs = componentDescs(int(state.range(0)));
    timePasses(state, descs.size(), [&] {
        std::vector<std::unique_ptr<ModelComponent>> components;
        std::unordered_map<std::string, ModelComponent*> tags;
        for (const ModelComponent::Desc& desc : descs) {
            components.push_back(std::make_unique<ModelComponent>());
            tags[desc.name] = components.back().get();
        }
        std::size_t found = 0;
        for (const ModelComponent::Desc& desc : descs) found += tags.count(desc.name);
        benchmark::DoNotOptimize(found);
    });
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
    timePasses(state, std::size_t(state.range(0)), [&] {
        ovra::graphics::scenegraph::World world;
        ovra::model::ModelManager manager;
        manager.setCreationContext_GraphicalWorld(&world);
        const auto model = manager.createModel("scene", descs);
        if (world.numSceneNodes() != std::size_t(state.range(0))) state.SkipWithError("scene nodes missing");
    });
}

// Baseline: pugixml parses the file and reads every node's name and position.
void BM_SceneNodesPugixml(benchmark::State& state) {
    const std::string file = dotSceneFile(int(state.range(0)));
    timePasses(state, std::size_t(state.range(0)), [&] {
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
    });
}

// ---- diagnostics ----

void BM_DiagnosticsCheck(benchmark::State& state) {
    quietLogger();
    const std::string file = badNumbersModel(int(state.range(0)));
    timePasses(state, std::size_t(state.range(0)), [&] {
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
    });
}

// Baseline: pugixml parses the file; every node whose x is not a number gets a located line.
void BM_DiagnosticsPugixml(benchmark::State& state) {
    const std::string scene = badNumbersScene(int(state.range(0)));
    timePasses(state, std::size_t(state.range(0)), [&] {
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
    });
}

// The smallest inputs repeat ten times in a run, so that their time is not one short pass at the
// mercy of the machine; every time reported is that of one pass over the input.
int iterationsFor(int size) { return size <= kSizes[0] ? 10 : 1; }

// The runs of each size whose median is taken, unless the command line sets
// --benchmark_repetitions: on a shared machine the CPU time of one run varies by 10-40%, so that
// five runs left the median of a short pass uncertain by more than the margin under the target;
// the short runs are cheap to repeat, the runs over a million elements take seconds each.
int repetitionsFor(int size) { return size <= kSizes[0] ? 15 : size <= kSizes[1] ? 11 : 7; }

bool repetitionsGiven(int argc, char** argv) {
    const std::string flag = "--benchmark_repetitions";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).compare(0, flag.size(), flag) == 0) return true;
    }
    return false;
}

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

void registerBenchmarks(bool repetitionsFromCommandLine) {
    for (const auto& entry : kBenchmarks) {
        for (int size : kSizes) {
            benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(entry.name, entry.function)
                                                            ->Arg(size)
                                                            ->Unit(benchmark::kMillisecond)
                                                            ->Iterations(iterationsFor(size));
            if (!repetitionsFromCommandLine) benchmark->Repetitions(repetitionsFor(size));
        }
    }
}

// Keeps the median CPU time of each benchmark (on a shared machine a long run is preempted more
// often than a short one, so wall-clock time would grow with the input for that reason alone; the
// work measured is single-threaded, so its CPU time is its cost) and the medians of its figures
// per element.
class ScalingReporter : public bench::MedianReporter {
public:
    ScalingReporter() : MedianReporter(Clock::Cpu) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        MedianReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            for (const auto& counter : run.counters) figures[run.run_name.str()][counter.first] = counter.second.value;
        }
    }

    std::map<std::string, std::map<std::string, double>> figures;
};

// The full name of the benchmark `name` at `size` as the reporter keys it.
std::string runName(const ScalingReporter& reporter, const std::string& name, int size) {
    const std::string prefix = name + "/" + std::to_string(size) + "/";
    for (const auto& entry : reporter.times) {
        if (entry.first.compare(0, prefix.size(), prefix) == 0) return entry.first;
    }
    return std::string();
}

// The median CPU time of one pass of `name` over `size` elements, or a negative value.
double timeOf(const ScalingReporter& reporter, const std::string& name, int size) {
    const std::string run = runName(reporter, name, size);
    return run.empty() ? -1.0 : reporter.time(run);
}

// The median of a figure per element of `name` at `size`, or a negative value.
double figureOf(const ScalingReporter& reporter, const std::string& name, int size, const std::string& figure) {
    const auto found = reporter.figures.find(runName(reporter, name, size));
    if (found == reporter.figures.end()) return -1.0;
    const auto value = found->second.find(figure);
    return value == found->second.end() ? -1.0 : value->second;
}

double growthOf(const ScalingReporter& reporter, const std::string& name, std::size_t step) {
    const double small = timeOf(reporter, name, kSizes[step]);
    const double large = timeOf(reporter, name, kSizes[step + 1]);
    return small > 0.0 && large >= 0.0 ? large / small : -1.0;
}

// "a -> b" of a figure per element over one step, or "not counted".
std::string figureStep(const ScalingReporter& reporter, const std::string& name, std::size_t step,
                       const std::string& figure) {
    const double small = figureOf(reporter, name, kSizes[step], figure);
    const double large = figureOf(reporter, name, kSizes[step + 1], figure);
    if (small < 0.0 || large < 0.0) return "not counted (no hardware counter)";
    char text[96];
    if (small > 0.0) {
        std::snprintf(text, sizeof text, "%.4g -> %.4g (%.2fx)", small, large, large / small);
    } else {
        std::snprintf(text, sizeof text, "%.4g -> %.4g", small, large);
    }
    return text;
}

struct Tally {
    int steps = 0;
    int missed = 0;
    int missedWithBaseline = 0;  // of the missed steps, those whose baseline grew over the target too
};

// For each step of ten along one axis:
//   figure growth <ours> <n> -> <10n>: <g>x the CPU time for 10x the input (target <= 15): met|MISSED
//   figure   baseline <baseline> <b>x (ours <g/b>x the baseline's growth)
//   figure   per element <ours>: page faults <a> -> <b>, instructions <a> -> <b>
// The target is the time's growth alone; the baseline and the figures per element say what sets a
// missed step: a baseline that grows as much shows the machine's memory, flat instructions per
// element show that the work per element did not grow.
void printGrowth(const ScalingReporter& reporter, const std::string& ours, const std::string& baseline,
                 Tally& tally) {
    for (std::size_t step = 0; step + 1 < std::size(kSizes); ++step) {
        const double growth = growthOf(reporter, ours, step);
        if (growth < 0.0) continue;
        const bool met = growth <= kTargetGrowth;
        ++tally.steps;
        std::printf("figure growth %s %d -> %d: %.1fx the CPU time for 10x the input (target <= %.0f): %s\n",
                    ours.c_str(), kSizes[step], kSizes[step + 1], growth, kTargetGrowth, met ? "met" : "MISSED");
        const double reference = growthOf(reporter, baseline, step);
        if (reference > 0.0) {
            std::printf("figure   baseline %s %.1fx the CPU time (ours %.2fx the baseline's growth)\n", baseline.c_str(),
                        reference, growth / reference);
        }
        std::printf("figure   per element %s: page faults %s, instructions %s\n", ours.c_str(),
                    figureStep(reporter, ours, step, "faults").c_str(),
                    figureStep(reporter, ours, step, "instructions").c_str());
        if (!met) {
            ++tally.missed;
            if (reference > kTargetGrowth) ++tally.missedWithBaseline;
        }
    }
}

void printRatios(const ScalingReporter& reporter, const std::string& ours, const std::string& baseline) {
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
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv, repetitionsFor(kSizes[0]));
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    registerBenchmarks(repetitionsGiven(argc, argv));
    ScalingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Tally tally;
    for (const auto& axis : kAxes) printGrowth(reporter, axis.first, axis.second, tally);
    for (const auto& axis : kAxes) printRatios(reporter, axis.first, axis.second);
    if (!InstructionCounter().available()) {
        std::printf("figure instructions per element: not counted, the kernel offers no hardware counter here\n");
    }
    if (tally.missed == 0) {
        std::printf("figure linear growth on every axis (<= %.0fx the time for 10x the input): met in all %d steps\n",
                    kTargetGrowth, tally.steps);
    } else {
        std::printf("figure linear growth on every axis (<= %.0fx the time for 10x the input): MISSED in %d of %d "
                    "steps (in %d of them the baseline grew over %.0fx as well)\n",
                    kTargetGrowth, tally.missed, tally.steps, tally.missedWithBaseline, kTargetGrowth);
    }
    benchmark::Shutdown();
    return 0;
}
