// The scene graph's share of a dotScene load: n placed nodes shaped as an exporter writes them
// (groups of 25 three levels deep), each checked for a finite world transform, nine in ten with an
// entity and one in ten with a light, then all freed again, by the world's end (World_Build) or
// one by one, what hangs from a node first and the newest first, as a model gives them back
// (World_BuildDestroyEach). The baseline does the same work by the most direct means: vectors of
// plain structs reserved for n, a parent index per node and the same transform arithmetic.
// World_Teardown times the world's end alone, against the baseline's vectors freed, each after a
// pass over memory larger than the caches (a load's teardown comes after the reading of a file).
#include "BenchSupport.h"

#include <ovra/backends/scenegraph.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace sg = ovra::graphics::scenegraph;
using ovra::Quaternion;
using ovra::Vector3;

const int kSizes[] = {1000, 10000, 100000};

// Names as the dotScene listener gives them to the world (the model's prefix, then the file's).
const std::vector<std::string>& namesOf(int count) {
    static std::vector<std::string> names;
    while (names.size() < static_cast<std::size_t>(count)) names.push_back("model:bench/Prop_" + std::to_string(names.size()));
    return names;
}

const std::vector<std::string>& meshes() {
    static std::vector<std::string> names;
    if (names.empty()) {
        for (int i = 0; i < 40; ++i) names.push_back("Prop" + std::to_string(i) + ".mesh");
    }
    return names;
}

// The parent of node i in the exporter's shape: a root every 25, four groups of five under each.
int parentOf(int i) {
    const int inGroup = i % 25;
    if (inGroup == 0) return -1;
    const int root = i - inGroup;
    const int group = (inGroup - 1) / 6;  // 0..3: each group is its head and five props
    const int head = root + 1 + group * 6;
    return i == head ? root : head;
}

Vector3 positionOf(int i) { return {(i % 97) * 1.5f, (i % 13) * 0.25f, -float(i % 31)}; }
const Quaternion kTurn(0.923880f, 0.0f, 0.382683f, 0.0f);

// Builds the scene into `world`; returns the nodes made, in order, and fills `entities`/`lights`.
std::vector<ovra::graphics::ISceneNode*> build(sg::World& world, int count,
                                               std::vector<ovra::graphics::IEntity*>& entities,
                                               std::vector<ovra::graphics::ILight*>& lights) {
    const std::vector<std::string>& names = namesOf(count);
    std::vector<ovra::graphics::ISceneNode*> nodes;
    for (int i = 0; i < count; ++i) {
        const int parent = parentOf(i);
        ovra::graphics::ISceneNode* node = world.createPlacedSceneNode(
            names[std::size_t(i)], parent < 0 ? nullptr : nodes[std::size_t(parent)], positionOf(i), kTurn,
            Vector3::kUnitScale);
        nodes.push_back(node);
        benchmark::DoNotOptimize(node->hasFiniteWorldTransform());
        if (i % 10 == 7) {
            ovra::graphics::ILight* light = world.createLight();
            node->attachLight(light);
            light->setName(names[std::size_t(i)]);
            lights.push_back(light);
        } else {
            ovra::graphics::IEntity* entity = world.createEntity(meshes()[std::size_t(i % 40)]);
            node->attachEntity(entity);
            entity->setCastShadows(true);
            entities.push_back(entity);
        }
    }
    return nodes;
}

template <class T>
void destroyNewestFirst(sg::World& world, std::vector<T*>& objects, void (sg::World::*destroy)(T*)) {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) (world.*destroy)(*it);
}

void World_Build(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        sg::World world;
        std::vector<ovra::graphics::IEntity*> entities;
        std::vector<ovra::graphics::ILight*> lights;
        benchmark::DoNotOptimize(build(world, count, entities, lights).size());
    }
}

void World_BuildDestroyEach(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        sg::World world;
        std::vector<ovra::graphics::IEntity*> entities;
        std::vector<ovra::graphics::ILight*> lights;
        std::vector<ovra::graphics::ISceneNode*> nodes = build(world, count, entities, lights);
        destroyNewestFirst(world, lights, &sg::World::destroyLight);
        destroyNewestFirst(world, entities, &sg::World::destroyEntity);
        destroyNewestFirst(world, nodes, &sg::World::destroySceneNode);
    }
}

// Reads 64 MB, more than the caches hold, so that what a teardown reads comes from memory.
void evictCaches() {
    static std::vector<char> junk(std::size_t(64) << 20, 1);
    long sum = 0;
    for (std::size_t i = 0; i < junk.size(); i += 64) sum += junk[i];
    benchmark::DoNotOptimize(sum);
}

void World_Teardown(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<sg::World>();
        std::vector<ovra::graphics::IEntity*> entities;
        std::vector<ovra::graphics::ILight*> lights;
        benchmark::DoNotOptimize(build(*world, count, entities, lights).size());
        evictCaches();
        state.ResumeTiming();
        world.reset();
    }
}

// ---- the baseline

struct PlainNode {
    std::string name;
    int parent;
    Vector3 position;
    Quaternion orientation;
    Vector3 scale;
    Vector3 derivedPosition;
    Quaternion derivedOrientation;
    Vector3 derivedScale;
};

struct PlainEntity {
    std::string mesh;
    int node;
    bool castShadows;
};

struct PlainLight {
    std::string name;
    int node;
};

struct PlainScene {
    std::vector<PlainNode> nodes;
    std::vector<PlainEntity> entities;
    std::vector<PlainLight> lights;
};

bool finite(const PlainNode& n) {
    return std::isfinite(n.derivedPosition.x) && std::isfinite(n.derivedPosition.y) &&
           std::isfinite(n.derivedPosition.z) && std::isfinite(n.derivedOrientation.w) &&
           std::isfinite(n.derivedOrientation.x) && std::isfinite(n.derivedOrientation.y) &&
           std::isfinite(n.derivedOrientation.z) && std::isfinite(n.derivedScale.x) &&
           std::isfinite(n.derivedScale.y) && std::isfinite(n.derivedScale.z);
}

void fillDirect(PlainScene& scene, int count) {
    const std::vector<std::string>& names = namesOf(count);
    std::vector<PlainNode>& nodes = scene.nodes;
    nodes.reserve(std::size_t(count));
    scene.entities.reserve(std::size_t(count));
    scene.lights.reserve(std::size_t(count / 10 + 1));
    for (int i = 0; i < count; ++i) {
        const int parent = parentOf(i);
        const Quaternion q = kTurn.normalisedCopy();
        PlainNode node{names[std::size_t(i)], parent, positionOf(i), q, Vector3::kUnitScale, {}, {}, {}};
        if (parent < 0) {
            node.derivedPosition = node.position;
            node.derivedOrientation = node.orientation;
            node.derivedScale = node.scale;
        } else {
            const PlainNode& p = nodes[std::size_t(parent)];
            node.derivedOrientation = p.derivedOrientation * node.orientation;
            node.derivedScale = p.derivedScale * node.scale;
            node.derivedPosition = p.derivedPosition + p.derivedOrientation * (p.derivedScale * node.position);
        }
        nodes.push_back(std::move(node));
        benchmark::DoNotOptimize(finite(nodes.back()));
        if (i % 10 == 7) {
            scene.lights.push_back({names[std::size_t(i)], i});
        } else {
            scene.entities.push_back({meshes()[std::size_t(i % 40)], i, true});
        }
    }
}

void Direct_Build(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        PlainScene scene;
        fillDirect(scene, count);
        benchmark::DoNotOptimize(scene.nodes.data());
    }
}

void Direct_Teardown(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<PlainScene>();
        fillDirect(*scene, count);
        evictCaches();
        state.ResumeTiming();
        scene.reset();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const int count : kSizes) b->Arg(count);
    b->Unit(benchmark::kMicrosecond);
}

// A teardown repetition is a fixed number of teardowns: each needs a build and a cache eviction
// outside the timing, so running until the timed part reaches the default minimum time would take
// tens of thousands of them at 1,000 objects.
void teardownSizes(benchmark::internal::Benchmark* b) {
    sizes(b);
    b->Iterations(30);
}

BENCHMARK(World_Build)->Apply(sizes);
BENCHMARK(World_BuildDestroyEach)->Apply(sizes);
BENCHMARK(Direct_Build)->Apply(sizes);
BENCHMARK(World_Teardown)->Apply(teardownSizes);
BENCHMARK(Direct_Teardown)->Apply(teardownSizes);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // The names are the loader's, made before the world is: not part of either side.
    namesOf(kSizes[2]);
    meshes();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int size : kSizes) {
        const std::string n = "/" + std::to_string(size);
        bench::printRatio(reporter, "World_Build" + n, "Direct_Build" + n, 2.0);
        bench::printRatio(reporter, "World_BuildDestroyEach" + n, "Direct_Build" + n, 2.0);
        bench::printRatio(reporter, "World_Teardown" + n, "Direct_Teardown" + n, 2.0);
    }
    benchmark::Shutdown();
    return 0;
}
