// ovra-model view FILE.model TEMPLATE: builds N instances of a template side by side, optionally
// runs them the way `simulate` does while recording every pose, and writes one self-contained
// HTML page that draws the scene nodes, entities, lights, cameras, collision shapes, joints and
// links in 3D and replays the recording.
#include <ovra/base/Pose.h>

#include "CommandSupport.h"
#include "FrameSchedule.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Format.h"
#include "TemplateSetUp.h"
#include "TextTable.h"
#include "ViewPage.h"
#include "ViewScene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

namespace ovra {
namespace tool {

namespace {

// At most this many frames are recorded; longer runs keep every k-th step.
constexpr std::size_t kMaxFrames = 1800;

std::vector<physics::IJoint*> jointsAddedSince(const std::vector<physics::IJoint*>& before,
                                               const std::vector<physics::IJoint*>& now) {
    std::vector<physics::IJoint*> added;
    for (physics::IJoint* joint : now) {
        if (std::find(before.begin(), before.end(), joint) == before.end()) added.push_back(joint);
    }
    return added;
}

// Runs the workspace as `simulate` does, for `options.seconds`: one graphics frame per physics
// step, or with --fps frames at a rate of their own. Records frame 0, every stride-th frame and
// the last. Returns the physics steps taken.
std::size_t runAndRecord(ModelWorkspace& workspace, ViewScene& scene, const ViewOptions& options) {
    workspace.controller().triggerGraphicsUpdateSignal(0, 0.0f);
    scene.record(0.0);
    FrameSchedule schedule(options.seconds, options.dt, options.fps);
    const std::size_t frames = schedule.frames();
    const std::size_t stride = std::max<std::size_t>(1, (frames + kMaxFrames - 1) / kMaxFrames);
    for (std::size_t frame = 1; frame <= frames; ++frame) {
        const double time = schedule.runFrame(workspace, frame);
        if (frame % stride == 0 || frame == frames) scene.record(time);
    }
    return schedule.stepsTaken();
}

}  // namespace

int runView(const GlobalOptions& global, const ViewOptions& options, std::ostream& out, std::ostream& err) {
    TemplateSetUp setUp(global, options.modelFile, options.templateName, err);
    if (!setUp.ready()) return kExitFailure;
    const TemplateEntry& entry = setUp.entry();
    const std::string outFile = options.outFile.empty() ? entry.name + ".html" : options.outFile;
    if (!checkOutputFile(outFile, err)) return kExitFailure;  // before the run, not after it
    ProblemCollector& collector = setUp.collector();
    ModelWorkspace& workspace = setUp.workspace();
    TemplateBuilder& builder = setUp.builder();

    ViewScene scene;
    for (const std::string& name : options.scenery) {
        const std::vector<physics::IJoint*> jointsBefore = workspace.physicsWorld().getJoints();
        const TemplateSetUp::Scenery& scenery = setUp.buildScenery(name, err);
        if (!scenery.model) {
            printDiagnostics(err, collector);
            return kExitFailure;
        }
        ViewScene::InstanceParts parts{scenery.actors,
                                       jointsAddedSince(jointsBefore, workspace.physicsWorld().getJoints()),
                                       scenery.links};
        scene.addInstance(*scenery.model, *scenery.entry, parts);
    }
    std::vector<SharedPtr<model::Model>> instances;
    for (unsigned int i = 0; i < options.count; ++i) {
        const std::vector<physics::IJoint*> jointsBefore = workspace.physicsWorld().getJoints();
        // Each instance is made at its place, so that joints anchored to the world or between its
        // bodies are set up where the bodies are.
        const double slot = double(i) - (options.count - 1) / 2.0;
        const Pose pose(Vector3(float(slot * options.spacing), 0.0f, 0.0f), Quaternion::kIdentity);
        SharedPtr<model::Model> model = builder.build(entry.name + "_" + std::to_string(i + 1), pose);
        if (!model) break;
        ViewScene::InstanceParts parts{
            builder.newActors(), jointsAddedSince(jointsBefore, workspace.physicsWorld().getJoints()), builder.links()};
        scene.addInstance(*model, entry, parts);
        instances.push_back(model);
    }
    const std::size_t printed = printDiagnostics(err, collector);
    if (instances.size() != options.count) return kExitFailure;

    const std::size_t steps = runAndRecord(workspace, scene, options);
    printDiagnostics(err, collector, printed);  // what the run itself reported

    const double simulated = double(steps) * options.dt;
    std::string title = entry.name + ": " + counted(instances.size(), "instance");
    if (steps > 0) title += ", " + formatFixed(simulated, 3) + " s";
    {
        std::ofstream page(outFile, std::ios::binary);
        page << makeViewPage(scene.toJson(title, options.modelFile + ", template '" + entry.name + "'"));
        page.close();
        if (!page) {
            err << "ovra-model: error: cannot write " << outFile << '\n';
            return kExitFailure;
        }
    }
    out << "wrote " << outFile << ": " << counted(instances.size(), "instance") << " of '" << entry.name << "', "
        << counted(scene.numNodes(), "scene node") << ", " << counted(scene.numActors(), "actor") << ", "
        << counted(scene.numJoints(), "joint") << ", " << counted(scene.numLinks(), "link");
    if (steps > 0) {
        out << "; " << counted(scene.numFrames(), "frame") << " over " << formatFixed(simulated, 3) << " s (" << steps
            << " steps of " << formatFixed(options.dt, 6) << " s";
        if (options.fps > 0.0) out << ", " << formatFixed(options.fps, 1) << " frames per second";
        out << ")";
    }
    out << "\nopen it in a web browser\n";
    return collector.errorCount() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace tool
}  // namespace ovra
