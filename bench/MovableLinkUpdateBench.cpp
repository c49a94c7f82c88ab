// Cost of one graphics update of many movable links driven by the controller, against a plain loop
// that calls each link's update directly, for sources at rest and for moving sources with one
// target each. For comparison it also measures one controller slot per link. Prints the ratios
// and the allocations per update after the run.
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelMovableLink.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

std::atomic<long long> gAllocations{0};

}  // namespace

// Counts every allocation of the program. Kept out of line so the compiler pairs new with delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using ovra::Movable;
using ovra::Quaternion;
using ovra::Vector3;
using ovra::model::CentralControllerBase;
using ovra::model::Model;
using ovra::model::ModelMovableLink;

constexpr int kLinks = 100000;

// A source that is at rest, or that moves on every frame when `frame` is set.
class BenchMovable : public Movable {
public:
    const unsigned int* frame = nullptr;
    void setPosition(const Vector3& p) override { position_ = p; }
    void setOrientation(const Quaternion& q) override { orientation_ = q; }
    Vector3 getPosition() const override {
        return frame ? Vector3(static_cast<float>(*frame), position_.y, position_.z) : position_;
    }
    Quaternion getOrientation() const override { return orientation_; }
    Vector3 getDerivedPosition() const override { return getPosition(); }
    Quaternion getDerivedOrientation() const override { return orientation_; }

private:
    Vector3 position_{1.0f, 2.0f, 3.0f};
    Quaternion orientation_;
};

// kLinks links of one model, each from its own source to its own target, made through the model.
// The three paths update the very same links, so they read the same memory: the model's links
// are subscribed to one controller, and each link has a slot of its own on another.
struct Scene {
    explicit Scene(bool moving) : sources(kLinks), targets(kLinks) {
        links.reserve(kLinks);
        for (int i = 0; i < kLinks; ++i) {
            if (moving) sources[i].frame = &frame;
            links.push_back(model.createDirectLink(&sources[i], &targets[i]));
        }
        for (ModelMovableLink* link : links) {
            model.subscribeLinkToGraphicsUpdate(link, modelController);
            slotController.subscribeToGraphicsUpdate([link](unsigned int f, float t) { link->update(f, t); });
            link->update(frame, 0.0f);  // settle the first change
        }
    }

    static Scene& get(bool moving) {
        static Scene atRest(false);
        static Scene inMotion(true);
        return moving ? inMotion : atRest;
    }

    unsigned int frame = 0;
    std::vector<BenchMovable> sources;
    std::vector<BenchMovable> targets;
    CentralControllerBase modelController;
    CentralControllerBase slotController;
    Model model;
    std::vector<ModelMovableLink*> links;
};

void setAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/update"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

void PlainLoop(benchmark::State& state, bool moving) {
    Scene& scene = Scene::get(moving);
    const long long before = gAllocations.load();
    for (auto _ : state) {
        ++scene.frame;
        for (ModelMovableLink* link : scene.links) link->update(scene.frame, 0.016f);
    }
    setAllocations(state, before);
}

void ModelSubscription(benchmark::State& state, bool moving) {
    Scene& scene = Scene::get(moving);
    const long long before = gAllocations.load();
    for (auto _ : state) {
        ++scene.frame;
        scene.modelController.triggerGraphicsUpdateSignal(scene.frame, 0.016f);
    }
    setAllocations(state, before);
}

void SlotPerLink(benchmark::State& state, bool moving) {
    Scene& scene = Scene::get(moving);
    const long long before = gAllocations.load();
    for (auto _ : state) {
        ++scene.frame;
        scene.slotController.triggerGraphicsUpdateSignal(scene.frame, 0.016f);
    }
    setAllocations(state, before);
}

// Keeps the median real time per update of every benchmark, by name, to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    using Path = void (*)(benchmark::State&, bool);
    const std::pair<const char*, Path> paths[]{
        {"PlainLoop", PlainLoop}, {"ModelSubscription", ModelSubscription}, {"SlotPerLink", SlotPerLink}};
    for (const bool moving : {false, true}) {
        for (const auto& path : paths) {
            const std::string name = std::string(path.first) + (moving ? "/moving" : "/at_rest");
            benchmark::RegisterBenchmark(name.c_str(), path.second, moving)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly();
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* path, const char* kind) {
        const auto ours = reporter.times.find(std::string(path) + "/" + kind);
        const auto base = reporter.times.find(std::string("PlainLoop/") + kind);
        if (ours == reporter.times.end() || base == reporter.times.end() || base->second <= 0.0) return;
        std::printf("%-18s %-8s %6.2fx the plain loop (%d links)\n", path, kind, ours->second / base->second, kLinks);
    };
    for (const char* kind : {"at_rest", "moving"}) {
        ratio("ModelSubscription", kind);
        ratio("SlotPerLink", kind);
    }
    benchmark::Shutdown();
    return 0;
}
