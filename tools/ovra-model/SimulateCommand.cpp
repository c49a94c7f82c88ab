// ovra-model simulate FILE.model TEMPLATE: builds N instances of a template side by side in one
// pair of default worlds and runs them the way a host's main loop would (a physics step, then
// the controller's physics and graphics updates, every frame). Records the world-space path of
// every linked scene node and actor, writes them as CSV and as an SVG plot on request, and ends
// with a summary: where everything ended up, and how far each linked node strayed from its source.
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "CommandSupport.h"
#include "Commands.h"
#include "ExitCode.h"
#include "FrameSchedule.h"
#include "Format.h"
#include "ProgressBar.h"
#include "SvgPlot.h"
#include "TemplateSetUp.h"
#include "TextTable.h"
#include "Trajectory.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

namespace ovra {
namespace tool {

namespace {

// At most this many samples are kept per trajectory; longer runs keep every k-th step.
constexpr std::size_t kMaxSamples = 20000;

// The trajectories and watches hold plain pointers to movables, and speedOf() still reads through
// them in the final summary, so the instances, which hold the models by shared pointer, have to
// stay in place until that summary is printed.
struct Instance {
    SharedPtr<model::Model> model;
    std::vector<ResolvedLink> links;
};

// A resolved link of one instance and the largest world-space distance seen between its target
// and its source, after each frame's graphics update.
struct LinkWatch {
    std::string sourceLabel;
    std::string targetLabel;
    std::string type;
    const Movable* source;
    const Movable* target;
    double largest = 0.0;
    double last = 0.0;

    // Called once for frame 0 and once after every later frame. The components are widened to
    // double before they are squared, so large distances don't overflow float; a difference of (3,
    // 0, 4) gives 5.
    void measure() {
        const Vector3 d = target->getDerivedPosition() - source->getDerivedPosition();
        last = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        // A comparison with NaN is false, so a NaN distance needs its own test. Once stored it
        // also stays, because no later distance compares greater than NaN, and the summary still
        // shows that the run broke down at some point.
        if (std::isnan(last) || last > largest) largest = last;
    }
};

// Keeps one trajectory per movable, compared by address. A source that drives three targets is
// therefore followed once, under the endpoint it was first seen with. The scan is linear, which is
// acceptable because it runs only during set-up.
void addTrajectory(std::vector<Trajectory>& trajectories, const std::string& modelName, const model::DotLinkEndpoint& end,
                   const Movable* movable) {
    const bool known = std::any_of(trajectories.begin(), trajectories.end(),
                                   [&](const Trajectory& t) { return t.movable == movable; });
    if (known) return;
    Trajectory trajectory;
    trajectory.model = modelName;
    trajectory.component = end.submodel;
    trajectory.kind = endpointKind(end);
    trajectory.name = end.element;
    trajectory.movable = movable;
    trajectories.push_back(trajectory);
}

// Without links, every actor and every top-level scene node of the model is followed instead.
void addAllMovables(std::vector<Trajectory>& trajectories, const model::Model& model, const TemplateEntry& entry) {
    for (const ComponentEntry& component : entry.components) {
        // If no component has this tag and the result is null, both casts below give null as well
        // and the entry is skipped.
        const model::ModelComponent* made = model.getComponentByTag(component.desc.name);
        const std::string& tag = component.desc.name;
        if (const auto* physical = dynamic_cast<const model::Physical*>(made)) {
            for (const auto& actor : physical->getActors()) {
                addTrajectory(trajectories, model.getName(), makeEndpoint("physical", tag, actor.first),
                              actor.second);
            }
        } else if (const auto* graphical = dynamic_cast<const model::Graphical*>(made)) {
            for (const auto& node : graphical->sceneNodes) {
                if (node.second.first->getParent() != nullptr) continue;
                addTrajectory(trajectories, model.getName(), makeEndpoint("graphical", tag, node.first),
                              node.second.first);
            }
        }
    }
}

// The choice between links and the fallback is made per instance: one resolved link is enough to
// leave out that instance's other actors and nodes. Watches are not merged the way trajectories
// are, so two links sharing a source give two watches but three trajectories.
void collectWatches(const std::vector<Instance>& instances, const TemplateEntry& entry,
                    std::vector<Trajectory>& trajectories, std::vector<LinkWatch>& watches) {
    for (const Instance& instance : instances) {
        const std::string& name = instance.model->getName();
        bool linked = false;
        for (const ResolvedLink& link : instance.links) {
            if (!link.resolved()) continue;
            linked = true;
            addTrajectory(trajectories, name, link.sourceEnd, link.source);
            addTrajectory(trajectories, name, link.targetEnd, link.target);
            // The braces fill the fields in declaration order, and both labels and both pointers
            // have matching types, so reordering LinkWatch would swap source and target without a
            // compile error. The two distances start at 0.0.
            watches.push_back({name + "/" + link.sourceEnd.label(), name + "/" + link.targetEnd.label(), link.type,
                               link.source, link.target});
        }
        if (!linked) addAllMovables(trajectories, *instance.model, entry);
    }
}

// Only actors have a velocity; for a scene node the cast fails and the table cell stays blank. The
// value is read at the moment of the call, so in the summary it is the speed after the last step.
std::string speedOf(const Movable* movable) {
    const auto* actor = dynamic_cast<const physics::IActor*>(movable);
    if (actor == nullptr) return "";
    return formatFixed(actor->getBodyReference().getLinearVelocity().length(), 3);
}

void printSummary(std::ostream& out, const std::vector<Trajectory>& trajectories,
                  const std::vector<LinkWatch>& watches) {
    if (trajectories.empty()) {
        out << "\nnothing to record: the model has no actors and no scene nodes\n";
        return;
    }
    out << "\nfinal positions (world, metres)\n";
    TextTable positions;
    positions.addColumn("object");
    positions.addColumn("kind");
    positions.addColumn("x", TextTable::Align::Right);
    positions.addColumn("y", TextTable::Align::Right);
    positions.addColumn("z", TextTable::Align::Right);
    positions.addColumn("moved", TextTable::Align::Right);
    positions.addColumn("speed", TextTable::Align::Right);
    for (const Trajectory& t : trajectories) {
        // Calling back() or front() on an empty vector is undefined, so a trajectory without
        // samples gets no row.
        if (t.samples.empty()) continue;
        const Vector3& end = t.samples.back().position;
        // The "moved" column is the straight distance from first to last sample, not the length of
        // the path: a body that swings out and returns to its start shows 0.000.
        positions.addRow({t.label(), t.kind, formatFixed(end.x, 3), formatFixed(end.y, 3), formatFixed(end.z, 3),
                          formatFixed((end - t.samples.front().position).length(), 3), speedOf(t.movable)});
    }
    positions.print(out, 2);
    // No watches means that no instance had a resolved link, so every row above came from
    // addAllMovables().
    if (watches.empty()) {
        out << "\nno links: the model's actors and top-level scene nodes were followed instead\n";
        return;
    }
    out << "\nlinks (distance between target and source after each frame's graphics update)\n";
    TextTable links;
    links.addColumn("source");
    links.addColumn("target");
    links.addColumn("type");
    links.addColumn("largest", TextTable::Align::Right);
    links.addColumn("final", TextTable::Align::Right);
    for (const LinkWatch& w : watches) {
        links.addRow({w.sourceLabel, w.targetLabel, w.type, formatFixed(w.largest, 3), formatFixed(w.last, 3)});
    }
    links.print(out, 2);
}

// An empty file name means that output was not asked for. The two files are independent: if the
// CSV fails, the SVG is still attempted, and the result is false if either failed.
bool writeOutputs(const SimulateOptions& options, const std::vector<Trajectory>& trajectories, const std::string& title,
                  std::ostream& out, std::ostream& err) {
    bool ok = true;
    if (!options.csvFile.empty()) {
        std::ofstream csv(options.csvFile);
        writeTrajectoryCsv(csv, trajectories);
        // Closing flushes the buffer, so the test below also catches late errors such as a full
        // disk, besides a failed open.
        csv.close();
        if (!csv) {
            err << "ovra-model: error: cannot write " << options.csvFile << '\n';
            ok = false;
        } else {
            std::size_t rows = 0;
            for (const Trajectory& t : trajectories) rows += t.samples.size();
            out << "wrote " << options.csvFile << " (" << rows << " rows)\n";
        }
    }
    if (!options.svgFile.empty()) {
        std::ofstream svg(options.svgFile);
        writeSvgPlot(svg, trajectories, title);
        svg.close();
        if (!svg) {
            err << "ovra-model: error: cannot write " << options.svgFile << '\n';
            ok = false;
        } else {
            out << "wrote " << options.svgFile << '\n';
        }
    }
    return ok;
}

}  // namespace

int runSimulate(const GlobalOptions& global, const SimulateOptions& options, std::ostream& out, std::ostream& err) {
    // Checked before the model is loaded, so that a bad output path fails at once and not after a
    // long simulation.
    for (const std::string* file : {&options.csvFile, &options.svgFile}) {
        if (!file->empty() && !checkOutputFile(*file, err)) return kExitFailure;
    }
    TemplateSetUp setUp(global, options.modelFile, options.templateName, err);
    if (!setUp.ready()) return kExitFailure;
    const TemplateEntry& entry = setUp.entry();
    ProblemCollector& collector = setUp.collector();
    ModelWorkspace& workspace = setUp.workspace();
    TemplateBuilder& builder = setUp.builder();
    // Scenery is built ahead of the instances and is not added to them, so it gets no trajectories
    // or watches of its own.
    for (const std::string& name : options.scenery) {
        if (!setUp.buildScenery(name, err).model) {
            printDiagnostics(err, collector);
            return kExitFailure;
        }
    }
    // Declared after setUp, so on return these model references are released before setUp is
    // destroyed.
    std::vector<Instance> instances;
    for (unsigned int i = 0; i < options.count; ++i) {
        // Each instance is made at its place, so joints pinned to the world or between bodies are
        // anchored where the bodies are.
        const double slot = double(i) - (options.count - 1) / 2.0;
        // The row is centred on x = 0: four instances with spacing 2 stand at -3, -1, 1 and 3. The
        // unsigned count - 1 can't wrap here, because the loop body runs only when count is at
        // least 1.
        const Pose pose(Vector3(float(slot * options.spacing), 0.0f, 0.0f), Quaternion::kIdentity);
        SharedPtr<model::Model> model = builder.build(entry.name + "_" + std::to_string(i + 1), pose);
        // Leaves the loop without returning, so the diagnostics are still printed before the size
        // check below turns the shortfall into a failure.
        if (!model) break;
        instances.push_back({model, builder.links()});
    }
    const std::size_t printed = printDiagnostics(err, collector);
    if (instances.size() != options.count) return kExitFailure;

    std::vector<Trajectory> trajectories;
    std::vector<LinkWatch> watches;
    collectWatches(instances, entry, trajectories, watches);

    FrameSchedule schedule(options.seconds, options.dt, options.fps);
    const std::size_t steps = schedule.steps();
    const bool ownFrames = schedule.ownFrames();
    const std::size_t frames = schedule.frames();
    // Division rounded up: 50000 frames give 69999 / 20000 = 3, so every third frame is kept. The
    // max() keeps the divisor at 1 when there are no frames.
    const std::size_t stride = std::max<std::size_t>(1, (frames + kMaxSamples - 1) / kMaxSamples);
    // Frame 0 shows the instances where they were placed, before any step.
    workspace.controller().triggerGraphicsUpdateSignal(0, 0.0f);
    // This sample at time 0 is the starting point for the "moved" column, and it gives every
    // trajectory at least one sample even when no frame follows.
    for (Trajectory& t : trajectories) t.record(0.0);
    for (LinkWatch& w : watches) w.measure();
    {
        // The enclosing block ends the bar's lifetime before the diagnostics and summary are
        // printed.
        ProgressBar bar(frames, "simulating " + entry.name, options.progress && frames >= 600);
        for (std::size_t frame = 1; frame <= frames; ++frame) {
            const double time = schedule.runFrame(workspace, frame);
            // Measured on every frame, including those the stride drops, so the largest distance
            // can't miss a peak between two kept samples.
            for (LinkWatch& w : watches) w.measure();
            // The last frame is kept even when it is no multiple of the stride, as with 50000
            // frames and stride 3; otherwise the final positions would be those of an earlier
            // frame.
            if (frame % stride == 0 || frame == frames) {
                for (Trajectory& t : trajectories) t.record(time);
            }
            bar.update(frame);
        }
    }
    printDiagnostics(err, collector, printed);  // what the run itself reported

    out << "simulated " << counted(instances.size(), "instance") << " of '" << entry.name << "' for "
        << formatFixed(double(steps) * options.dt, 3) << " s: " << schedule.stepsTaken() << " steps of "
        << formatFixed(options.dt, 6) << " s";
    if (ownFrames) out << ", " << frames << " frames at " << formatFixed(options.fps, 1) << " per second";
    out << "\n";
    const std::string title = "ovra-model simulate " + entry.name + ": " + std::to_string(instances.size()) + " x " +
                              formatFixed(double(steps) * options.dt, 2) + " s";
    // The result is held back until after the summary, so a failed file doesn't cost the user the
    // tables.
    const bool written = writeOutputs(options, trajectories, title, out, err);
    printSummary(out, trajectories, watches);
    // A run that finishes still returns failure if the collector holds any error, including one
    // reported while stepping.
    return written && collector.errorCount() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace tool
}  // namespace ovra
