// One physics step of 1,000 bodies resting on a floor, each pushed every step by a model's
// affector: through ovra::physics::ode::World (step signal -> Physical::updateAffectors ->
// IBodyAffector -> IBody, then collision with materials and the quick step), against raw ODE calls
// doing the same work (add the forces, collide, make the same contacts, quick step).
// Prints the ratio of the medians; the target is at most 1.05.
#include <ovra/backends/ode.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/physics/Physical.h>

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kBodies = 1000;
const int kGridSide = 32;
const float kRadius = 0.2f;
// Wider than a sphere's diameter of 0.4, so neighbours start 0.1 apart and the contacts are with
// the floor, not between balls.
const float kSpacing = 0.5f;
const float kDt = 1.0f / 60.0f;
const float kGravity = -9.81f;
const int kWarmUpSteps = 60;
const int kMaxContacts = 4;
// The affector carries half of each body's weight, so the bodies stay on the floor.
const float kLift = 0.5f * 1.0f * -kGravity;

float gridX(int i) { return float(i % kGridSide) * kSpacing; }
// The integer division comes before the cast, so that a whole row shares one z: body 33 sits at x
// = 0.5, z = 0.5.
float gridZ(int i) { return float(i / kGridSide) * kSpacing; }

// ---- our path

struct Lift : ovra::physics::IBodyAffector {
    void applyTo(const ovra::physics::BodyGroup& bodies, float) override {
        for (ovra::physics::IBody* body : bodies) body->addForce({0.0f, kLift, 0.0f});
    }
};

void BM_OvraWorldStep(benchmark::State& state) {
    using namespace ovra;
    // Declared before the manager and the model, so that it is destroyed after both, which use it.
    physics::ode::World world;
    model::ModelManager manager;
    manager.setCreationContext_PhysicalWorld(&world);
    model::ModelComponent::Desc desc;
    desc.name = "physics";
    desc.type = "physics/empty";
    desc.params["name"] = "physics";
    SharedPtr<model::Model> swarm = manager.createModel("swarm", std::deque<model::ModelComponent::Desc>{desc});
    auto& physical = *static_cast<model::Physical*>(swarm->getComponentByTag("physics"));

    physics::IActor* ground = world.createActor(physics::ActorType::Static);
    ground->createShape(physics::IShape::PlaneDesc(), 0.0f, 0);
    auto* lift = new Lift;
    physical.addAffector(lift, "lift");
    physics::IShape::SphereDesc sphere;
    sphere.radius = kRadius;
    for (int i = 0; i < kBodies; ++i) {
        physics::IActor* actor = world.createActor(physics::ActorType::Dynamic);
        // kLift is half the weight of exactly this mass; change the two together, and the raw
        // scene's mass with them.
        actor->getBodyPointer()->setMass(1.0f);
        actor->setPosition({gridX(i), kRadius, gridZ(i)});
        actor->createShape(sphere, 0.0f, 0);
        const std::string name = "ball" + std::to_string(i);
        physical.addActor(actor, name);
        physical.addAffectorTargetActor(lift, name);
    }
    // As the "physics/dotXODE" creator does: the component keeps its step subscription.
    physical.keepStepConnection(world.subscribeToStepSignal([&physical](float dt) { physical.updateAffectors(dt); }));

    // Sixty steps of 1/60 s let the bodies settle for one simulated second outside the timed loop.
    // The timed steps carry on from that state.
    for (int i = 0; i < kWarmUpSteps; ++i) world.step(kDt);
    for (auto _ : state) world.step(kDt);
    // Read after the last step, for comparison with the same two counters of BM_RawOdeStep:
    // clearly different values would mean that the two sides simulate different scenes.
    state.counters["contacts"] = double(world.getContactCount());
    state.counters["y0"] = physical.getActor("ball0")->getPosition().y;
}

// ---- raw ODE

struct RawScene {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
    std::vector<dBodyID> bodies;
    // One buffer serves every pair, since dJointCreateContact copies the contact into the joint.
    dContact buffer[kMaxContacts];
    std::size_t contactCount = 0;
};

void rawNearCallback(void* data, dGeomID a, dGeomID b) {
    auto& scene = *static_cast<RawScene*>(data);
    const dBodyID bodyA = dGeomGetBody(a);
    const dBodyID bodyB = dGeomGetBody(b);
    if (bodyA == bodyB) return;
    // The null checks come first because the floor has no body and dAreConnectedExcluding needs
    // two.
    if (bodyA != nullptr && bodyB != nullptr && dAreConnectedExcluding(bodyA, bodyB, dJointTypeContact)) return;
    // The stride of a whole dContact makes ODE write result i into buffer[i].geom, leaving the
    // surface data between the results alone.
    const int count = dCollide(a, b, kMaxContacts, &scene.buffer[0].geom, sizeof(dContact));
    for (int i = 0; i < count; ++i) {
        scene.buffer[i].surface = dSurfaceParameters{};
        // In this mode mu is a coefficient that scales with the normal force; without it mu would
        // be a fixed limit on the friction force.
        scene.buffer[i].surface.mode = dContactApprox1;
        scene.buffer[i].surface.mu = 1.0;
        dJointID joint = dJointCreateContact(scene.world, scene.contacts, &scene.buffer[i]);
        dJointAttach(joint, bodyA, bodyB);
    }
    scene.contactCount += std::size_t(count > 0 ? count : 0);
}

// The order matters: the quick step works on the forces and contact joints made before it. ODE
// then clears the forces itself, so they are added anew each step, but the joints stay until their
// group is emptied and would otherwise pile up from step to step.
void rawStep(RawScene& scene) {
    for (dBodyID body : scene.bodies) dBodyAddForce(body, 0.0, kLift, 0.0);
    scene.contactCount = 0;
    dSpaceCollide(scene.space, &scene, &rawNearCallback);
    dWorldQuickStep(scene.world, kDt);
    dJointGroupEmpty(scene.contacts);
}

void BM_RawOdeStep(benchmark::State& state) {
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    RawScene scene;
    scene.world = dWorldCreate();
    scene.space = dHashSpaceCreate(nullptr);
    scene.contacts = dJointGroupCreate(0);
    // Gravity and the solver settings below must equal those of ovra's World, which
    // BM_OvraWorldStep leaves as they are; otherwise the ratio compares different work.
    dWorldSetGravity(scene.world, 0.0, kGravity, 0.0);
    dWorldSetERP(scene.world, 0.2);
    dWorldSetCFM(scene.world, 1e-5);
    dWorldSetQuickStepNumIterations(scene.world, 20);
    dCreatePlane(scene.space, 0.0, 1.0, 0.0, 0.0);
    std::vector<dGeomID> geoms;
    for (int i = 0; i < kBodies; ++i) {
        dBodyID body = dBodyCreate(scene.world);
        dMass mass;
        dMassSetParameters(&mass, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, gridX(i), kRadius, gridZ(i));
        dGeomID geom = dCreateSphere(scene.space, kRadius);
        dGeomSetBody(geom, body);
        scene.bodies.push_back(body);
        geoms.push_back(geom);
    }

    for (int i = 0; i < kWarmUpSteps; ++i) rawStep(scene);
    for (auto _ : state) rawStep(scene);
    state.counters["contacts"] = double(scene.contactCount);
    state.counters["y0"] = dBodyGetPosition(scene.bodies[0])[1];

    // The floor is not in this list: it goes with the space, as the bodies go with the world.
    for (dGeomID geom : geoms) dGeomDestroy(geom);
    dJointGroupDestroy(scene.contacts);
    dSpaceDestroy(scene.space);
    dWorldDestroy(scene.world);
    dCloseODE();
}

// The repetitions produce the median aggregate that RatioReporter picks out.
BENCHMARK(BM_OvraWorldStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(1.0);
BENCHMARK(BM_RawOdeStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->MinTime(1.0);

// Keeps the median of each benchmark's repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            // function_name carries no suffix for repetitions or minimum time, so main can look
            // the medians up by the plain name.
            medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.medians.find("BM_OvraWorldStep");
    const auto baseline = reporter.medians.find("BM_RawOdeStep");
    // A benchmark that was filtered out or failed leaves no median, and then no ratio is printed.
    // Medians of 1,050 and 1,000 us would print 1.050 and just meet the target; the exit code is 0
    // either way.
    if (ours != reporter.medians.end() && baseline != reporter.medians.end() && baseline->second > 0.0) {
        std::printf("ratio BM_OvraWorldStep / BM_RawOdeStep = %.3f (target <= 1.05)\n", ours->second / baseline->second);
    }
    return 0;
}
