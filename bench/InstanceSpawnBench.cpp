// Spawning many instances of one template: the example ship (examples/assets/ship.model, template
// "ship": a dotScene, an XODE and a dotLink file) made with the model manager at a pose of its own
// each, against making the same world objects directly through the two backends (the scene-graph
// world and the ODE world): 4 scene nodes, 2 entities, a spot light, a camera aimed at the hull, a
// dynamic actor with its box mass, box shape and velocity, a material, and a slot on the graphics
// update that copies the actor's pose to the hull node in place of the link.
//
// Each iteration makes instances 1-500 untimed and times instances 501-1,000 (and, for comparison,
// times instances 1-500 of a fresh pair of worlds); the times are for 500 instances. Both sides
// interleaved in one run; the ratio is of the medians. The dotLink reader's standard-error lines
// are turned off (its creation-context parameter), as a host spawning a fleet would. Heap: the bytes in use (malloc, ODE's
// included) that instances 501-1,000 add, per instance.
// Target: the manager's instance <= 3x the direct one (the work is not done above 5x).
//
// A third side is the same host having switched off the check of the kept files
// (setFileCacheChecksFiles(false): no look, no hot reload); it prints a figure line, not the ratio.
// The default side checks them for hot reload with one read per instance (the manager watches
// their folder) where it made a stat per file and instance before.
//
// What stands in the way (callgrind, instructions per instance 501-1,000: about 61,000 with the
// manager against 17,000 direct, and about 113 allocations against 29; the wall-clock ratio is
// higher than the instruction ratio): first the one read per instance that checks the kept files
// for hot reload. On its own, in a loop, it takes half a microsecond here, but in this sandboxed
// machine a system call leaves the code after it to run cold: one getppid() per instance added
// to the unchecked side made it as slow as the checked one (about 5 us per instance). The
// unchecked side shows the rest. Then the listeners' work per record,
// which the direct side does not do: names built and kept in name tables, the objects kept for
// destroyModel, user data, the world-transform and name checks, a second connection per
// component to each world's end and to the physics step (about 27,500 for the dotScene
// component and 20,000 for the XODE one, of which some 9,000 are ODE's own work on both sides);
// the dotLink component (about 8,500: finding the two movables, making the link and the model's
// one subscription to the graphics update, which the direct side's slot does more cheaply); and
// the model's own scaffolding (about 4,500: the model, its component and
// link arrays, the name table of models). Of the heap per instance (about 10 KB against 4 KB),
// the name tables take a few hundred bytes each.
#include "BenchSupport.h"

#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/base/Pose.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ovra::Color;
using ovra::Pose;
using ovra::Quaternion;
using ovra::Vector3;

constexpr int kBatch = 500;  // instances per timed batch

const std::string kModelFile = std::string(OVRA_BENCH_EXAMPLE_DIR) + "/ship.model";

// Instance i stands on a grid 8 m apart, turned a little more than the one before.
Pose poseOf(int i) {
    return Pose(Vector3(8.0f * float(i % 40), 0.0f, 8.0f * float(i / 40)),
                Quaternion::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.01f * float(i)));
}

std::string instanceName(int i) { return "ship_" + std::to_string(i); }

// The heap bytes in use: what malloc handed out, including ODE's own allocations.
long long heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// ---- ours: the model manager

struct ManagerSide {
    ManagerSide() {
        manager.setCreationContext_GraphicalWorld(&graphics);
        manager.setCreationContext_PhysicalWorld(&physics);
        manager.setCreationContext_CentralController(&controller);
        // A host spawning a fleet turns off the dotLink reader's two standard-error lines per link.
        manager.setCreationContext_NamedParameter(ovra::model::LinkFromDotLinkCreator::kStderrParameter, false);
        if (!manager.loadTemplatesFromDotModel(kModelFile)) std::abort();
    }
    // Makes instance i; false when the manager made none.
    bool spawn(int i) { return static_cast<bool>(manager.createModelFromTemplate(instanceName(i), "ship", poseOf(i))); }

    ovra::graphics::scenegraph::World graphics;
    ovra::physics::ode::World physics;
    ovra::model::CentralControllerBase controller;
    ovra::model::ModelManager manager;  // last: its models go before the worlds
};

// The same host, having switched off the look at each kept file (no hot reload, no stat).
struct UncheckedManagerSide : ManagerSide {
    UncheckedManagerSide() { manager.setFileCacheChecksFiles(false); }
};

// ---- the baseline: the same objects through the backends

struct DirectSide {
    DirectSide() {
        box->size = Vector3(4.0f, 1.0f, 1.6f);
        mass.shape = box;
        mass.density = 250.0f;
        oak.friction = 0.3f;
        oak.bounce = 0.05f;
    }

    ovra::graphics::ISceneNode* node(const std::string& prefix, const char* name, const Pose& place,
                                     const Quaternion& orientation, ovra::graphics::ISceneNode* parent) {
        ovra::graphics::ISceneNode* made = graphics.createSceneNode(prefix + name);
        if (parent != nullptr) parent->addChildNode(made);
        made->setPosition(place.position);
        made->setOrientation(place.orientation * orientation);
        made->setScale(Vector3(1.0f, 1.0f, 1.0f));
        return made;
    }

    // Makes instance i as ship.scene, ship.xode and ship.link describe it.
    bool spawn(int i) {
        using ovra::graphics::ICamera;
        using ovra::graphics::ILight;
        const Pose pose = poseOf(i);
        const std::string prefix = instanceName(i) + "/";
        const Quaternion none = Quaternion::kIdentity;

        ovra::graphics::ISceneNode* rig = node(prefix, "camera_rig", Pose(pose.transformPoint(Vector3(-6, 5, 12)), pose.orientation), none, nullptr);
        ovra::graphics::ISceneNode* hull =
            node(prefix, "hull", Pose(pose.transformPoint(Vector3(0, 3, 0)), pose.orientation), Quaternion(0.999048f, 0, 0, 0.043619f), nullptr);
        ovra::graphics::ISceneNode* mast = node(prefix, "mast", Pose(Vector3(0.4f, 2, 0), none), none, hull);
        ovra::graphics::ISceneNode* lamp =
            node(prefix, "mast_light", Pose(Vector3(0, 1.5f, 0), none), Quaternion(0.965926f, -0.258819f, 0, 0), mast);

        ovra::graphics::IEntity* hullMesh = graphics.createEntity("hull.mesh");
        hullMesh->setCastShadows(true);
        hull->attachEntity(hullMesh);
        ovra::graphics::IEntity* mastMesh = graphics.createEntity("mast.mesh");
        mastMesh->setCastShadows(true);
        mast->attachEntity(mastMesh);

        ILight* light = graphics.createLight();
        lamp->attachLight(light);
        light->setName("mast_light");
        light->setType(ILight::LT_SPOTLIGHT);
        light->setCastShadows(true);
        light->setDiffuseColour(Color(1.0f, 0.9f, 0.7f, 1.0f));
        light->setSpecularColour(Color(1.0f, 1.0f, 1.0f, 1.0f));
        light->setAttenuation(80.0f, 1.0f, 0.045f, 0.0075f);
        light->setSpotlightRange(0.436332f, 0.698132f, 1.0f);
        light->setDirection(Vector3(0, 0, -1));

        ICamera* camera = graphics.createCamera();
        rig->attachCamera(camera);
        camera->setName("deck_camera");
        camera->setProjectionType(ICamera::PT_PERSPECTIVE);
        camera->setFOV(0.872665f);
        camera->setNearClipDistance(0.1f);
        camera->setFarClipDistance(500.0f);
        camera->lookAt(hull->getPosition(ovra::graphics::TransformSpace::World));
        graphics.setAmbientLight(Color(0.2f, 0.22f, 0.25f, 1.0f));
        graphics.setBackgroundColour(Color(0.39f, 0.58f, 0.93f, 1.0f));

        ovra::physics::IActor* actor = physics.createActor(ovra::physics::ActorType::Dynamic);
        actor->setPosition(pose.transformPoint(Vector3(0, 3, 0)));
        actor->setOrientation(pose.orientation * Quaternion::fromAxisAngle(Vector3(0, 0, 1), 5.0f * 0.0174533f));
        ovra::physics::IBody& body = actor->getBodyReference();
        body.setLinearVelocity(pose.transformDirection(Vector3(3, 0, 0.8f)));
        body.replaceMass(mass);
        ovra::physics::IShape* shape = actor->createShape(*box, 0.0f, 0);
        shape->setMaterial(physics.createMaterial(oak, "oak"));

        // The link: the hull node follows the actor on every graphics update.
        links.push_back(controller.subscribeToGraphicsUpdate([actor, hull](unsigned int, float) {
            hull->setPosition(actor->getPosition());
            hull->setOrientation(actor->getOrientation());
        }));
        return true;
    }

    ovra::graphics::scenegraph::World graphics;
    ovra::physics::ode::World physics;
    ovra::model::CentralControllerBase controller;
    std::vector<ovra::Connection> links;  // one per instance, ended with the controller
    std::shared_ptr<ovra::physics::IShape::BoxDesc> box = std::make_shared<ovra::physics::IShape::BoxDesc>();
    ovra::physics::IBody::ShapeMassDesc mass;
    ovra::physics::IMaterial::Desc oak;
};

// Times instances first .. first + kBatch - 1 of a fresh side, the earlier ones made untimed.
template <class Side>
void spawnBatch(benchmark::State& state) {
    const int first = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto side = std::make_unique<Side>();
        for (int i = 1; i < first; ++i) side->spawn(i);
        state.ResumeTiming();
        for (int i = first; i < first + kBatch; ++i) {
            if (!side->spawn(i)) state.SkipWithError("no instance made");
        }
        state.PauseTiming();
        side.reset();
        state.ResumeTiming();
    }
}

void Manager_SpawnShips(benchmark::State& state) { spawnBatch<ManagerSide>(state); }
void Direct_SpawnShips(benchmark::State& state) { spawnBatch<DirectSide>(state); }
void ManagerUnchecked_SpawnShips(benchmark::State& state) { spawnBatch<UncheckedManagerSide>(state); }

BENCHMARK(Manager_SpawnShips)->Arg(1)->Arg(501)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerUnchecked_SpawnShips)->Arg(501)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_SpawnShips)->Arg(1)->Arg(501)->Unit(benchmark::kMillisecond);

// The heap bytes per instance that instances 501-1,000 add, on a fresh side.
template <class Side>
double heapPerExtraInstance() {
    auto side = std::make_unique<Side>();
    for (int i = 1; i <= kBatch; ++i) side->spawn(i);
    const long long before = heapInUse();
    for (int i = kBatch + 1; i <= 2 * kBatch; ++i) side->spawn(i);
    return double(heapInUse() - before) / double(kBatch);
}

void reportRatios(const bench::MedianReporter& reporter) {
    bench::printRatio(reporter, "Manager_SpawnShips/501", "Direct_SpawnShips/501", 3.0);
    for (const char* arg : {"/1", "/501"}) {
        const double ours = reporter.time(std::string("Manager_SpawnShips") + arg);
        const double direct = reporter.time(std::string("Direct_SpawnShips") + arg);
        if (ours <= 0.0 || direct <= 0.0) continue;
        std::printf("figure instances %s-%d: %.2f us per instance with the manager, %.2f us direct\n", arg + 1,
                    std::atoi(arg + 1) + kBatch - 1, 1000.0 * ours / kBatch, 1000.0 * direct / kBatch);
    }
    const double unchecked = reporter.time("ManagerUnchecked_SpawnShips/501");
    const double direct501 = reporter.time("Direct_SpawnShips/501");
    if (unchecked > 0.0 && direct501 > 0.0) {
        std::printf("figure instances 501-1000, kept files not looked at (no stat): %.2f us per instance, %.2f x direct\n",
                    1000.0 * unchecked / kBatch, unchecked / direct501);
    }
    const double ours = heapPerExtraInstance<ManagerSide>();
    const double direct = heapPerExtraInstance<DirectSide>();
    std::printf("figure heap bytes per extra instance (501-1,000): %.0f with the manager, %.0f direct (%.2f x)\n",
                ours, direct, direct > 0.0 ? ours / direct : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // "--spawn=manager|unchecked|direct:N" makes N instances one way and nothing else, for a profiler.
    if (argc == 2 && std::strncmp(argv[1], "--spawn=", 8) == 0) {
        const std::string what = argv[1] + 8;
        const int count = std::atoi(what.c_str() + what.find(':') + 1);
        if (what.compare(0, 7, "manager") == 0) {
            ManagerSide side;
            for (int i = 1; i <= count; ++i) side.spawn(i);
        } else if (what.compare(0, 9, "unchecked") == 0) {
            UncheckedManagerSide side;
            for (int i = 1; i <= count; ++i) side.spawn(i);
        } else {
            DirectSide side;
            for (int i = 1; i <= count; ++i) side.spawn(i);
        }
        return 0;
    }
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportRatios(reporter);
    return 0;
}
