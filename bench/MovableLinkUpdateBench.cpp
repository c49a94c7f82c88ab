// Movable links at scale: 100,000 graphical-to-graphical links read from one dotLink file into a
// model whose scene nodes come from a dotScene file, updated through the central controller.
//
// Update, for sources at rest and for sources that move on every frame, against a plain loop that
// copies each source's position and orientation to its target (at rest: compares them with the
// values it copied last and copies nothing). Moving the sources costs the same on both sides; it is
// also measured alone, and the ratio is printed with and without it.
//
// Build: the "model/dotLink" component of 100,000 links, with the reader's two standard-error lines
// per link silenced and with them on, against pugixml parsing the same file and pairing the names
// through a hash map. Also the whole model (dotScene and dotLink) once.
//
// Size: the heap bytes the links keep, per link, after the dotLink component is made.
#include <ovra/backends/scenegraph.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>
#include <ovra/model/graphics/Graphical.h>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::atomic<long long> gAllocations{0};
std::atomic<long long> gLiveBytes{0};

}  // namespace

// Counts every allocation of the program and the bytes held (as the allocator hands them out).
// Kept out of line so the compiler pairs new with delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (p) gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using ovra::Movable;
using ovra::Quaternion;
using ovra::Vector3;
using ovra::model::CentralControllerBase;
using ovra::model::Graphical;
using ovra::model::Model;

constexpr int kLinks = 100000;

std::string sourceName(int i) { return "s" + std::to_string(i); }
std::string targetName(int i) { return "t" + std::to_string(i); }

// A scene of 2 * kLinks top-level nodes, each source followed by its target, and a dotLink file
// that links each source to its target, written to a folder of the process's own.
struct Files {
    Files() {
        folder = std::filesystem::temp_directory_path() / ("ovra-link-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        scene = (folder / "links.scene").string();
        links = (folder / "links.link").string();
        std::ofstream sceneOut(scene);
        sceneOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene formatVersion=\"1.1\">\n  <nodes>\n";
        for (int i = 0; i < kLinks; ++i) {
            for (const std::string& name : {sourceName(i), targetName(i)}) {
                sceneOut << "    <node name=\"" << name << "\">\n      <position x=\"" << i % 100 << "\" y=\"1\" z=\""
                         << i / 100 << "\"/>\n    </node>\n";
            }
        }
        sceneOut << "  </nodes>\n</scene>\n";
        std::ofstream linkOut(links);
        linkOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<links>\n";
        for (int i = 0; i < kLinks; ++i) {
            linkOut << "  <link type=\"ovra.movable\">\n"
                    << "    <link_source type=\"graphical\" submodel=\"visual\" elementtype=\"graphics.scenenode\" "
                       "element=\""
                    << sourceName(i) << "\"/>\n"
                    << "    <link_target type=\"graphical\" submodel=\"visual\" elementtype=\"graphics.scenenode\" "
                       "element=\""
                    << targetName(i) << "\"/>\n  </link>\n";
        }
        linkOut << "</links>\n";
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static Files& get() {
        static Files files;
        return files;
    }
    std::filesystem::path folder;
    std::string scene;
    std::string links;
};

// One pair as the plain loop sees it: the two nodes and the pose it copied last.
struct Pair {
    Movable* source;
    Movable* target;
    Vector3 position;
    Quaternion orientation;
};

// The model of kLinks links, made once through the model manager, and the same pairs for the loop.
struct Scene {
    Scene() {
        manager.setCreationContext_NamedParameter(ovra::model::LinkFromDotLinkCreator::kStderrParameter, false);
        manager.setCreationContext_GraphicalWorld(&world);
        manager.setCreationContext_CentralController(&controller);
        const auto start = std::chrono::steady_clock::now();
        model = manager.createModel("links", "graphics/dotScene:name=visual;file=" + Files::get().scene +
                                                 "|model/dotLink:name=links;file=" + Files::get().links);
        wholeBuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        visual = dynamic_cast<Graphical*>(model->getComponentByTag("visual"));
        for (int i = 0; i < kLinks; ++i) {
            Movable* source = visual->getSceneNode(sourceName(i));
            Movable* target = visual->getSceneNode(targetName(i));
            pairs.push_back({source, target, source->getPosition(), source->getOrientation()});
        }
        controller.triggerGraphicsUpdateSignal(0, 0.0f);  // settle the first change
    }
    static Scene& get() {
        static Scene scene;
        return scene;
    }

    // Moves every source a little, position and orientation, differently on every frame.
    void moveSources() {
        ++frame;
        const float angle = 0.001f * static_cast<float>(frame % 1000);
        const Quaternion turn(std::cos(angle), 0.0f, std::sin(angle), 0.0f);
        for (Pair& pair : pairs) {
            Vector3 p = pair.source->getPosition();
            p.y = static_cast<float>(frame % 1000);
            pair.source->setPosition(p);
            pair.source->setOrientation(turn);
        }
    }

    ovra::graphics::scenegraph::World world;
    CentralControllerBase controller;
    ovra::model::ModelManager manager;
    ovra::SharedPtr<Model> model;
    Graphical* visual = nullptr;
    std::vector<Pair> pairs;
    unsigned int frame = 0;
    double wholeBuildSeconds = 0.0;
};

void copyPoses(std::vector<Pair>& pairs) {
    for (Pair& pair : pairs) {
        const Vector3 position = pair.source->getPosition();
        if (position.x != pair.position.x || position.y != pair.position.y || position.z != pair.position.z) {
            pair.target->setPosition(position);
            pair.position = position;
        }
        const Quaternion orientation = pair.source->getOrientation();
        if (pair.orientation != orientation) {
            pair.target->setOrientation(orientation);
            pair.orientation = orientation;
        }
    }
}

void setAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/update"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

void PlainLoop(benchmark::State& state, bool moving) {
    Scene& scene = Scene::get();
    const long long before = gAllocations.load();
    for (auto _ : state) {
        if (moving) scene.moveSources();
        copyPoses(scene.pairs);
    }
    setAllocations(state, before);
}

void Controller(benchmark::State& state, bool moving) {
    Scene& scene = Scene::get();
    const long long before = gAllocations.load();
    for (auto _ : state) {
        if (moving) scene.moveSources();
        scene.controller.triggerGraphicsUpdateSignal(scene.frame, 0.016f);
    }
    setAllocations(state, before);
}

void MoveOnly(benchmark::State& state, bool) {
    Scene& scene = Scene::get();
    for (auto _ : state) scene.moveSources();
    // Leave targets where their sources are for the paths measured next.
    copyPoses(scene.pairs);
}

// A model holding the scene's nodes under "visual", ready for a dotLink component.
std::unique_ptr<Model> modelWithNodes(const Scene& scene) {
    auto model = std::make_unique<Model>();
    auto* graphical = new Graphical();
    for (int i = 0; i < kLinks; ++i) {
        graphical->addSceneNode(scene.visual->getSceneNode(sourceName(i)), sourceName(i), true);
        graphical->addSceneNode(scene.visual->getSceneNode(targetName(i)), targetName(i), true);
    }
    model->addComponent(graphical, "visual");
    return model;
}

void makeLinks(Scene& scene, Model& model, bool stderrLines) {
    ovra::model::ModelCreationContext context;
    if (!stderrLines) context.namedParams[ovra::model::LinkFromDotLinkCreator::kStderrParameter] = false;
    context.model = &model;
    context.centralController = &scene.controller;
    const ovra::model::ComponentCreationContext componentContext(context, "links");
    ovra::model::LinkFromDotLinkCreator::Params params;
    params["file"] = Files::get().links;
    ovra::model::LinkFromDotLinkCreator().create(componentContext, params);
}

double gBytesPerLink = 0.0;

// The "model/dotLink" component of kLinks links, with or without its standard-error lines.
void BuildLinks(benchmark::State& state, bool stderrLines) {
    Scene& scene = Scene::get();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Model> model = modelWithNodes(scene);
        const long long before = gLiveBytes.load();
        state.ResumeTiming();
        makeLinks(scene, *model, stderrLines);
        state.PauseTiming();
        gBytesPerLink = static_cast<double>(gLiveBytes.load() - before) / kLinks;
        model.reset();
        state.ResumeTiming();
    }
    state.counters["heap bytes/link"] = gBytesPerLink;
}

// pugixml reads the same file, and each link's names are looked up in a hash map of the nodes.
void BuildLinksBaseline(benchmark::State& state, bool) {
    Scene& scene = Scene::get();
    std::unordered_map<std::string, Movable*> nodes;
    for (int i = 0; i < kLinks; ++i) {
        nodes[sourceName(i)] = scene.visual->getSceneNode(sourceName(i));
        nodes[targetName(i)] = scene.visual->getSceneNode(targetName(i));
    }
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_file(Files::get().links.c_str());
        std::vector<std::pair<Movable*, Movable*>> made;
        for (pugi::xml_node link : document.document_element().children()) {
            Movable* source = nodes[link.child("link_source").attribute("element").value()];
            for (pugi::xml_node target : link.children("link_target")) {
                made.emplace_back(source, nodes[target.attribute("element").value()]);
            }
        }
        benchmark::DoNotOptimize(made.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    using Path = void (*)(benchmark::State&, bool);
    for (const bool moving : {false, true}) {
        const char* kind = moving ? "/moving" : "/at_rest";
        for (const auto& path : {std::pair<const char*, Path>{"PlainLoop", PlainLoop}, {"Controller", Controller}}) {
            benchmark::RegisterBenchmark((std::string(path.first) + kind).c_str(), path.second, moving)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("MoveOnly/moving", MoveOnly, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BuildLinksBaseline/pugixml", BuildLinksBaseline, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("BuildLinks/silenced", BuildLinks, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("BuildLinks/stderr_lines", BuildLinks, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Scene::get();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const char* kind : {"at_rest", "moving"}) {
        const double ours = reporter.time(std::string("Controller/") + kind);
        const double base = reporter.time(std::string("PlainLoop/") + kind);
        if (ours < 0.0 || base <= 0.0) continue;
        std::printf("figure update %s: %.1f ns/link through the controller, %.1f ns/link plain loop\n", kind,
                    ours * 1000.0 / kLinks, base * 1000.0 / kLinks);
        bench::printRatio(reporter, std::string("Controller/") + kind, std::string("PlainLoop/") + kind,
                          std::string(kind) == "moving" ? 2.0 : 1.5);
    }
    // Moving the sources is the same work on both sides; without it the ratio is the links' own.
    const double move = reporter.time("MoveOnly/moving");
    const double ours = reporter.time("Controller/moving");
    const double base = reporter.time("PlainLoop/moving");
    if (move > 0.0 && ours > 0.0 && base > move) {
        std::printf("figure update moving without moving the sources (%.1f ns/link): %.2fx the plain loop\n",
                    move * 1000.0 / kLinks, (ours - move) / (base - move));
    }
    const double build = reporter.time("BuildLinks/silenced/iterations:2");
    if (build > 0.0) {
        std::printf(
            "figure build %d links: %.1f ms silenced (target <= 100 ms), %.1f ms with the standard-error "
            "lines, pugixml and a hash map %.1f ms; whole model with its dotScene %.0f ms\n",
            kLinks, build, reporter.time("BuildLinks/stderr_lines/iterations:1"),
            reporter.time("BuildLinksBaseline/pugixml/iterations:2"), Scene::get().wholeBuildSeconds * 1000.0);
        std::printf("figure size %.0f heap bytes per link (target <= 256)\n", gBytesPerLink);
    }
    benchmark::Shutdown();
    return 0;
}
