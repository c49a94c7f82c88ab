// First load of a dotScene file into the scene graph and of an XODE file into the ODE world, each
// through its creator into a model, against pugixml parsing the same file and nothing else, at
// 1,000, 10,000 and 100,000 objects. Times are medians of interleaved repetitions; peak memory is
// measured in fresh processes (this program run again with --peak-memory): the peak resident size
// less the size before the load. Each line is followed by the same with the program's code and
// constants made resident before the load in both processes, which leaves out the code a load runs
// for the first time (a fixed amount, most of the 1,000-node figure).
// The dotScene family (its loads and their pugixml baselines) and the XODE family (its loads, their
// pugixml baselines and the raw ODE calls) each run in a process of their own (this program run
// again with --family), so that one family's heap does not weigh on the other's figures: tearing
// down 100,000 XODE boxes gives some 175 MB back to the system, and whatever ran next in the same
// process paid for it again in page faults (6,000 to 13,000 of them for a dotScene 100k load). Both
// sides of each ratio still run interleaved in one process. A --benchmark_filter given on the command
// line runs what it selects in this process, as before.
// Targets: dotScene <= 2x pugixml's parse at 10k and 100k, XODE <= 3x, peak memory <= 1.5x.
#include "BenchSupport.h"

#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>
#include <ovra/model/physics/PhysicalFromXODECreator.h>

#include <benchmark/benchmark.h>
#include <ode/ode.h>
#include <pugixml.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

const int kSizes[] = {1000, 10000, 100000};

// An exporter-shaped scene: groups of 25 props three levels deep, every tenth node with a light,
// the others with an entity; position, rotation and scale on every node.
std::string makeDotScene(int count) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene formatVersion=\"1.1\">\n  <nodes>\n";
    int made = 0;
    auto open = [&](int depth) {
        const int i = made++;
        const std::string indent(2 * depth + 4, ' ');
        out << indent << "<node name=\"Prop_" << i << "\">\n"
            << indent << "  <position x=\"" << (i % 97) * 1.5 << "\" y=\"" << (i % 13) * 0.25 << "\" z=\"" << -(i % 31)
            << ".000000\"/>\n"
            << indent << "  <rotation qx=\"0.000000\" qy=\"0.382683\" qz=\"0.000000\" qw=\"0.923880\"/>\n"
            << indent << "  <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n";
        if (i % 10 == 7) {
            out << indent << "  <light name=\"Lamp_" << i << "\" type=\"point\">\n"
                << indent << "    <colourDiffuse r=\"1.0\" g=\"0.9\" b=\"0.8\"/>\n"
                << indent << "  </light>\n";
        } else {
            out << indent << "  <entity name=\"Prop_" << i << "\" meshFile=\"Prop" << i % 40 << ".mesh\"/>\n";
        }
    };
    auto close = [&](int depth) { out << std::string(2 * depth + 4, ' ') << "</node>\n"; };
    while (made < count) {
        open(0);
        for (int a = 0; a < 4 && made < count; ++a) {
            open(1);
            for (int p = 0; p < 5 && made < count; ++p) {
                open(2);
                close(2);
            }
            close(1);
        }
        close(0);
    }
    out << "  </nodes>\n</scene>\n";
    return out.str();
}

// Boxes with a mass on a grid above a ground plane, as a level's loose props would be.
std::string makeXode(int count) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xode version=\"1.0r23\" name=\"bench\">\n"
           "  <world name=\"w\">\n    <space name=\"s\">\n"
           "      <geom name=\"ground\"><plane a=\"0\" b=\"1\" c=\"0\" d=\"0\"/></geom>\n";
    for (int i = 0; i < count; ++i) {
        out << "      <body name=\"box_" << i << "\">\n"
            << "        <transform><position x=\"" << (i % 100) * 2 << "\" y=\"" << 1 + i / 10000 << "\" z=\""
            << (i / 100) % 100 * 2 << "\"/></transform>\n"
            << "        <mass><mass_shape density=\"100\"><box sizex=\"1\" sizey=\"1\" sizez=\"1\"/></mass_shape></mass>\n"
            << "        <geom name=\"box_" << i << "_shape\"><box sizex=\"1\" sizey=\"1\" sizez=\"1\"/></geom>\n"
            << "      </body>\n";
    }
    out << "    </space>\n  </world>\n</xode>\n";
    return out.str();
}

// The process that wrote the input files (a family's process reads its parent's).
pid_t filesOwner = ::getpid();

std::string fileFor(const char* kind, int count) {
    return "/tmp/ovra_bench_" + std::to_string(filesOwner) + "_" + kind + "_" + std::to_string(count) +
           (std::strcmp(kind, "scene") == 0 ? ".scene" : ".xode");
}

void writeFiles() {
    for (const int count : kSizes) {
        std::ofstream(fileFor("scene", count)) << makeDotScene(count);
        std::ofstream(fileFor("xode", count)) << makeXode(count);
    }
}

void removeFiles() {
    for (const int count : kSizes) {
        std::remove(fileFor("scene", count).c_str());
        std::remove(fileFor("xode", count).c_str());
    }
}

// ---- the sides

bool pugixmlParse(const std::string& file) {
    pugi::xml_document document;
    return static_cast<bool>(document.load_file(file.c_str()));
}

// Loads the file through the "graphics/dotScene" creator into a fresh world and model, both freed
// again: teardown is part of a load's cost. Returns the number of scene nodes made.
std::size_t dotSceneIntoModel(const std::string& file) {
    static ovra::model::GraphicalFromDotSceneCreator creator;
    ovra::graphics::scenegraph::World world;
    ovra::model::Model model;
    model.setName("bench");
    ovra::model::ModelCreationContext context;
    context.model = &model;
    context.graphicalWorld = &world;
    creator.create(ovra::model::ComponentCreationContext(context, "scene"), {{"file", file}});
    return model.getComponentByTag("scene") == nullptr ? 0 : world.numSceneNodes();
}

// The same for the "physics/dotXODE" creator into an ODE world; returns the number of actors made.
std::size_t xodeIntoModel(const std::string& file) {
    static ovra::model::PhysicalFromXODECreator creator;
    ovra::physics::ode::World world;
    std::size_t actors = 0;
    {
        ovra::model::Model model;
        model.setName("bench");
        ovra::model::ModelCreationContext context;
        context.model = &model;
        context.physicalWorld = &world;
        creator.create(ovra::model::ComponentCreationContext(context, "physics"), {{"file", file}});
        actors = model.getComponentByTag("physics") == nullptr ? 0 : world.getActors().size();
    }
    return actors;
}

void PugixmlParse_DotScene(benchmark::State& state) {
    const std::string file = fileFor("scene", int(state.range(0)));
    for (auto _ : state) {
        if (!pugixmlParse(file)) state.SkipWithError("pugixml could not parse the file");
    }
}

void Model_DotScene(benchmark::State& state) {
    const std::string file = fileFor("scene", int(state.range(0)));
    for (auto _ : state) {
        if (dotSceneIntoModel(file) == 0) state.SkipWithError("the creator did not load the file");
    }
}

void PugixmlParse_Xode(benchmark::State& state) {
    const std::string file = fileFor("xode", int(state.range(0)));
    for (auto _ : state) {
        if (!pugixmlParse(file)) state.SkipWithError("pugixml could not parse the file");
    }
}

void Model_Xode(benchmark::State& state) {
    const std::string file = fileFor("xode", int(state.range(0)));
    for (auto _ : state) {
        if (xodeIntoModel(file) == 0) state.SkipWithError("the creator did not load the file");
    }
}

// What the ODE calls alone cost for the same boxes (no file): a body with a box mass and a box
// geom per box, a ground plane, all destroyed again. Shown beside the XODE figures because it
// bounds how close to the parse the XODE path can come.
void RawOde_Xode(benchmark::State& state) {
    const int count = int(state.range(0));
    dInitODE2(0);
    for (auto _ : state) {
        dWorldID world = dWorldCreate();
        dSpaceID space = dHashSpaceCreate(nullptr);
        dCreatePlane(space, 0, 1, 0, 0);
        for (int i = 0; i < count; ++i) {
            dBodyID body = dBodyCreate(world);
            dBodySetPosition(body, (i % 100) * 2, 1 + i / 10000, (i / 100) % 100 * 2);
            dMass mass;
            dMassSetBox(&mass, 100, 1, 1, 1);
            dBodySetMass(body, &mass);
            dGeomID box = dCreateBox(space, 1, 1, 1);
            dGeomSetBody(box, body);
        }
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }
    dCloseODE();
}

BENCHMARK(PugixmlParse_DotScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Model_DotScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlParse_Xode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Model_Xode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawOde_Xode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- peak memory, in fresh processes

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

// Reads a byte of every page of the program's files mapped readable (its code and constants, and
// those of the libraries it uses), so that they are resident before a load is measured. Otherwise a
// load's figure counts the code it runs for the first time: about 600 kB for a dotScene load (the
// system maps 64 kB around each page of code first run), 70 kB for pugixml's parse, whatever the
// size of the file.
void pageInMappedFiles() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const long page = ::sysconf(_SC_PAGESIZE);
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (path.empty() || path[0] != '/' || permissions[0] != 'r') continue;
        const std::uintptr_t begin = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        for (std::uintptr_t at = begin; at < end; at += static_cast<std::uintptr_t>(page)) {
            static_cast<void>(*reinterpret_cast<const volatile char*>(at));
        }
    }
}

// The child's side: loads one file one way and prints the growth of its peak resident size in kB;
// with `codeResident`, the program's mapped files are made resident first (pageInMappedFiles()).
int measurePeakInThisProcess(const std::string& how, const std::string& file, bool codeResident) {
    if (codeResident) pageInMappedFiles();
    const long before = statusKilobytes("VmRSS");
    bool loaded = false;
    if (how == "pugixml") loaded = pugixmlParse(file);
    if (how == "scene") loaded = dotSceneIntoModel(file) > 0;
    if (how == "xode") loaded = xodeIntoModel(file) > 0;
    std::printf("%ld\n", loaded ? statusKilobytes("VmHWM") - before : -1L);
    return loaded ? 0 : 1;
}

// Runs this program again to measure one load; returns the kB it reported, or -1.
long peakInFreshProcess(const std::string& how, const std::string& file, bool codeResident) {
    const std::string output = "/tmp/ovra_bench_peak_" + std::to_string(::getpid());
    const std::string mode = (codeResident ? "--peak-memory-resident-code=" : "--peak-memory=") + how;
    std::string self = "/proc/self/exe";
    char* argv[] = {&self[0], const_cast<char*>(mode.c_str()), const_cast<char*>(file.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    long kilobytes = -1;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream(output) >> kilobytes;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::remove(output.c_str());
    return kilobytes;
}

void reportPeakMemory() {
    for (const char* kind : {"scene", "xode"}) {
        for (const int count : kSizes) {
            const std::string file = fileFor(kind, count);
            const long ours = peakInFreshProcess(kind, file, false);
            const long baseline = peakInFreshProcess("pugixml", file, false);
            if (ours < 0 || baseline <= 0) continue;
            const double ratio = double(ours) / double(baseline);
            // The target is set for dotScene; the XODE figure is shown for comparison.
            const bool hasTarget = std::strcmp(kind, "scene") == 0;
            std::printf("peak memory %s %d: model %ld kB, pugixml %ld kB; ratio %.2f%s\n", kind, count, ours,
                        baseline, ratio, !hasTarget ? "" : ratio <= 1.5 ? " (target <= 1.50)" : " (target <= 1.50) MISSED");
            // The same without the code each side runs for the first time: what the load itself holds.
            const long oursData = peakInFreshProcess(kind, file, true);
            const long baselineData = peakInFreshProcess("pugixml", file, true);
            if (oursData < 0 || baselineData <= 0) continue;
            std::printf("figure peak memory %s %d with the program's code resident before: model %ld kB, pugixml %ld kB; "
                        "ratio %.2f\n",
                        kind, count, oursData, baselineData, double(oursData) / double(baselineData));
        }
    }
}

void reportRatios(const bench::MedianReporter& reporter) {
    for (const int count : kSizes) {
        const std::string n = "/" + std::to_string(count);
        bench::printRatio(reporter, "Model_DotScene" + n, "PugixmlParse_DotScene" + n, 2.0);
    }
    for (const int count : kSizes) {
        const std::string n = "/" + std::to_string(count);
        bench::printRatio(reporter, "Model_Xode" + n, "PugixmlParse_Xode" + n, 3.0);
    }
    for (const int count : kSizes) {
        const std::string n = "/" + std::to_string(count);
        const double parse = reporter.time("PugixmlParse_Xode" + n);
        const double ode = reporter.time("RawOde_Xode" + n);
        const double ours = reporter.time("Model_Xode" + n);
        if (parse <= 0.0 || ode <= 0.0 || ours <= 0.0) continue;
        std::printf("figure XODE %d: raw ODE calls alone %.2f x the parse; the model path %.2f x (parse + raw ODE)\n",
                    count, ode / parse, ours / (parse + ode));
    }
    // pugixml's own parse, for comparison: what a walk over a tree far beyond the caches costs it.
    const double parseSmall = reporter.time("PugixmlParse_DotScene/1000");
    const double parseLarge = reporter.time("PugixmlParse_DotScene/100000");
    if (parseSmall > 0.0 && parseLarge > 0.0) {
        std::printf("figure pugixml's per-node cost 100k / 1k = %.2f\n", parseLarge / 100.0 / parseSmall);
    }
    const double perNodeSmall = reporter.time("Model_DotScene/1000") / 1000.0;
    const double perNodeLarge = reporter.time("Model_DotScene/100000") / 100000.0;
    if (perNodeSmall > 0.0 && perNodeLarge > 0.0) {
        const double growth = perNodeLarge / perNodeSmall;
        std::printf("ratio dotScene per-node cost 100k / 1k = %.2f (target <= 1.10)%s\n", growth,
                    growth <= 1.10 ? "" : " MISSED");
    }
}


// One family's benchmarks in this process (all of them when `family` is null): untimed loads of
// its files first, so that both sides start from the same grown heap, then its runs interleaved,
// then its ratio lines.
int runBenchmarks(const char* family, std::vector<char*> args) {
    static std::string filter;
    if (family != nullptr) {
        filter = std::string("--benchmark_filter=") + (std::strcmp(family, "scene") == 0 ? "_DotScene/" : "_Xode/");
        args.push_back(&filter[0]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    for (const int size : kSizes) {
        if (family == nullptr || std::strcmp(family, "scene") == 0) dotSceneIntoModel(fileFor("scene", size));
        if (family == nullptr || std::strcmp(family, "xode") == 0) xodeIntoModel(fileFor("xode", size));
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportRatios(reporter);
    return 0;
}

// Runs this program again for one family ("--family=<name>:<pid of the files' writer>" before the
// caller's own arguments), its output going where this program's goes; true when it succeeded.
bool runFamilyInFreshProcess(const char* family, int argc, char** argv) {
    std::fflush(stdout);
    std::string self = "/proc/self/exe";
    std::string which = std::string("--family=") + family + ":" + std::to_string(filesOwner);
    std::vector<char*> args{&self[0], &which[0]};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    pid_t child = 0;
    int status = 1;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, args.data(), environ) != 0) return false;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool hasFilter(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // For profiling one load: "--write=scene|xode:<count> FILE" writes an input, and
    // "--peak-memory=scene|xode|pugixml FILE" loads it once ("--peak-memory-resident-code=..." after
    // making the program's code resident).
    if (argc == 3 && std::strncmp(argv[1], "--peak-memory=", 14) == 0) {
        return measurePeakInThisProcess(argv[1] + 14, argv[2], false);
    }
    if (argc == 3 && std::strncmp(argv[1], "--peak-memory-resident-code=", 28) == 0) {
        return measurePeakInThisProcess(argv[1] + 28, argv[2], true);
    }
    if (argc == 3 && std::strncmp(argv[1], "--write=", 8) == 0) {
        const std::string what = argv[1] + 8;
        const int count = std::atoi(what.c_str() + what.find(':') + 1);
        std::ofstream(argv[2]) << (what.compare(0, 5, "scene") == 0 ? makeDotScene(count) : makeXode(count));
        return 0;
    }
    if (argc >= 2 && std::strncmp(argv[1], "--family=", 9) == 0) {
        // A family's own process: its parent wrote the files and measures peak memory.
        const std::string which = argv[1] + 9;
        const std::string family = which.substr(0, which.find(':'));
        filesOwner = static_cast<pid_t>(std::atol(which.c_str() + which.find(':') + 1));
        return runBenchmarks(family.c_str(), bench::withInterleavingDefaults(argc - 1, argv + 1));
    }
    writeFiles();
    int status = 0;
    if (hasFilter(argc, argv)) {
        status = runBenchmarks(nullptr, bench::withInterleavingDefaults(argc, argv));
    } else {
        for (const char* family : {"scene", "xode"}) {
            if (!runFamilyInFreshProcess(family, argc, argv)) status = 1;
        }
    }
    if (status == 0) reportPeakMemory();
    removeFiles();
    return status;
}
