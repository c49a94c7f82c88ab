// ovra-model show FILE.model TEMPLATE: builds one model in fresh default worlds and prints what
// it is made of: components, scene nodes with world positions and what hangs from them, actors
// with shapes and masses, what the files left in the physics world, and the links.
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "CommandSupport.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Format.h"
#include "SceneReport.h"
#include "TemplateSetUp.h"
#include "TextTable.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace tool {

namespace {

using graphics::ICamera;
using graphics::IEntity;
using graphics::ILight;
using graphics::ISceneNode;
using physics::IActor;
using physics::IJoint;
using physics::IShape;

// Indentation stops growing at this depth; deeper lines show their depth as a number instead, so
// that a scene nested thousands of levels deep prints lines of bounded width.
constexpr int kMaxIndentDepth = 16;

std::string indent(int depth) {
    const int shown = std::min(depth, kMaxIndentDepth);
    std::string text(static_cast<std::size_t>(shown) * 2, ' ');
    if (depth > kMaxIndentDepth) text += "[" + std::to_string(depth) + "] ";
    return text;
}

const char* actorTypeName(physics::ActorType type) {
    switch (type) {
        case physics::ActorType::Static:
            return "static";
        case physics::ActorType::Kinematic:
            return "kinematic";
        case physics::ActorType::Dynamic:
            return "dynamic";
    }
    return "unknown";
}

std::string describeShape(const IShape& shape) {
    const IShape::Desc& desc = shape.getDesc();
    std::string text;
    switch (desc.getKind()) {
        case IShape::Kind::Box: {
            const Vector3& s = static_cast<const IShape::BoxDesc&>(desc).size;
            text = "box " + formatFixed(s.x, 3) + " x " + formatFixed(s.y, 3) + " x " + formatFixed(s.z, 3);
            break;
        }
        case IShape::Kind::Sphere:
            text = "sphere radius " + formatFixed(static_cast<const IShape::SphereDesc&>(desc).radius, 3);
            break;
        case IShape::Kind::Capsule: {
            const auto& c = static_cast<const IShape::CapsuleDesc&>(desc);
            text = "capsule radius " + formatFixed(c.radius, 3) + " length " + formatFixed(c.length, 3);
            break;
        }
        case IShape::Kind::Cylinder: {
            const auto& c = static_cast<const IShape::CylinderDesc&>(desc);
            text = "cylinder radius " + formatFixed(c.radius, 3) + " length " + formatFixed(c.length, 3);
            break;
        }
        case IShape::Kind::Plane: {
            const auto& p = static_cast<const IShape::PlaneDesc&>(desc);
            return "plane normal " + formatVector(p.normal) + " distance " + formatFixed(p.distance, 3) +
                   (shape.getMaterial() ? ", material " + shape.getMaterial()->getName() : "");
        }
        case IShape::Kind::TriMesh: {
            const auto& m = static_cast<const IShape::TriMeshDesc&>(desc);
            text = "trimesh " + std::to_string(m.vertices.size()) + " vertices, " +
                   std::to_string(m.indices.size() / 3) + " triangles";
            break;
        }
    }
    if (desc.position != Vector3::kZero) text += " at " + formatVector(desc.position);
    if (shape.getMaterial() != nullptr) text += ", material " + shape.getMaterial()->getName();
    return text;
}

// Names for the objects the model's components recorded, to print instead of graphics names.
struct Names {
    std::map<const ISceneNode*, std::string> nodes;  // "component/name"
    std::map<const IActor*, std::string> actors;
    std::set<const ISceneNode*> linked;
};

void printCamera(std::ostream& out, const ICamera& camera) {
    out << (camera.getProjectionType() == ICamera::PT_ORTHOGRAPHIC ? "orthographic" : "perspective") << ", fov "
        << formatDegrees(camera.getFOV()) << ", near " << formatFixed(camera.getNearClipDistance(), 2) << ", far "
        << formatFixed(camera.getFarClipDistance(), 1) << ", looking along " << formatVector(camera.getDerivedDirection());
}

void printLight(std::ostream& out, const ILight& light) {
    out << ILight::typeName(light.getType()) << ", diffuse " << formatColour(light.getDiffuseColour()) << ", range "
        << formatFixed(light.getAttenuationRange(), 1);
    if (light.getType() == ILight::LT_SPOTLIGHT) {
        out << ", cone " << formatDegrees(light.getSpotlightInnerAngle()) << " to "
            << formatDegrees(light.getSpotlightOuterAngle());
    }
    if (light.getType() != ILight::LT_POINT) out << ", shining along " << formatVector(light.getDerivedDirection());
    out << (light.getCastShadows() ? "" : ", no shadows") << (light.isVisible() ? "" : ", switched off");
}

void printEntity(std::ostream& out, const IEntity& entity) {
    out << entity.getMeshName() << (entity.getCastShadows() ? "" : ", no shadows")
        << (entity.isVisible() ? "" : ", hidden");
    if (!entity.getMaterialName().empty()) out << ", material " << entity.getMaterialName();
    if (const auto* own = dynamic_cast<const graphics::scenegraph::Entity*>(&entity)) {
        for (std::size_t index : own->getSubEntitiesWithMaterial()) {
            out << ", sub-entity " << index << " material " << own->getSubEntityMaterialName(index);
        }
    }
}

// "name=value (type), ..."; a text of its own is quoted.
std::string formatUserData(const model::Graphical::UserData& userData) {
    std::string text;
    for (const auto& property : userData) {
        if (!text.empty()) text += ", ";
        if (property.type == "text") {
            text += "text \"" + property.value + "\"";
        } else {
            text += property.name + "=" + property.value + " (" + property.type + ")";
        }
    }
    return text;
}

void printSceneEntry(std::ostream& out, const SceneEntry& entry, const std::string& tag, const Names& names) {
    const int depth = entry.depth + 1;
    out << indent(depth) << entry.kindName() << ' ';
    switch (entry.kind) {
        case SceneEntry::Kind::Node:
            out << tag << '/' << entry.name << "  at " << formatVector(entry.node->getDerivedPosition())
                << (names.linked.count(entry.node) ? "  (follows a link)" : "");
            break;
        case SceneEntry::Kind::Entity:
            printEntity(out, *entry.entity);
            if (!entry.name.empty() && entry.name != entry.entity->getMeshName()) out << "  (" << entry.name << ")";
            break;
        case SceneEntry::Kind::Camera:
            out << entry.name << "  ";
            printCamera(out, *entry.camera);
            break;
        case SceneEntry::Kind::Light:
            out << entry.name << "  ";
            printLight(out, *entry.light);
            break;
    }
    if (!entry.reachable) out << "  [no name reaches it]";
    out << '\n';
    if (entry.userData != nullptr) out << indent(depth + 1) << "user data " << formatUserData(*entry.userData) << '\n';
}

void printComponents(std::ostream& out, const TemplateEntry& entry) {
    out << "\ncomponents\n";
    if (entry.components.empty()) {
        out << "  (none)\n";
        return;
    }
    TextTable table;
    table.addColumn("name");
    table.addColumn("type");
    table.addColumn("parameters");
    for (const ComponentEntry& component : entry.components) {
        table.addRow({component.desc.name, component.desc.type, formatParameters(component.desc)});
    }
    table.print(out, 2);
}

void printGraphical(std::ostream& out, const std::string& tag, const model::Graphical& graphical,
                    const SceneReport& report, const Names& names) {
    out << "\ngraphical '" << tag << "': " << counted(report.nodes, "scene node") << ", "
        << counted(report.entities, "entity", "entities") << ", " << counted(report.cameras, "camera") << ", "
        << counted(report.lights, "light") << " (world positions";
    if (report.unreachable > 0) out << "; " << report.unreachable << " that no name reaches";
    out << ")\n";
    if (!graphical.externals.empty()) {
        out << "  externals:";
        for (const auto& external : graphical.externals) out << ' ' << external.type << ' ' << external.file << ';';
        out.seekp(-1, std::ios_base::cur);
        out << '\n';
    }
    if (!graphical.sceneUserData.empty()) out << "  scene user data " << formatUserData(graphical.sceneUserData) << '\n';
    for (const SceneEntry& entry : report.entries) printSceneEntry(out, entry, tag, names);
}

// The graphics world's environment, when the files set one.
void printEnvironment(std::ostream& out, const graphics::IWorld& world) {
    const graphics::Fog fog = world.getFog();
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    if (world.getAmbientLight() == black && world.getBackgroundColour() == black && fog.mode == graphics::Fog::Mode::None) {
        return;
    }
    out << "\ngraphics world: ambient light " << formatColour(world.getAmbientLight()) << ", background "
        << formatColour(world.getBackgroundColour()) << ", fog " << graphics::Fog::modeName(fog.mode);
    if (fog.mode == graphics::Fog::Mode::Linear) {
        out << " from " << formatFixed(fog.start, 1) << " to " << formatFixed(fog.end, 1);
    } else if (fog.mode != graphics::Fog::Mode::None) {
        out << " density " << formatFixed(fog.density, 4);
    }
    if (fog.mode != graphics::Fog::Mode::None) out << ", colour " << formatColour(fog.colour);
    out << '\n';
}

void printActor(std::ostream& out, const IActor& actor, const std::string& name, int depth) {
    const physics::IBody& body = actor.getBodyReference();
    out << indent(depth) << "actor " << name << "  " << actorTypeName(actor.getType());
    if (actor.getType() != physics::ActorType::Static) out << ", mass " << formatFixed(body.getMass(), 3) << " kg";
    out << ", at " << formatVector(actor.getPosition());
    if (body.getFiniteRotationMode()) {
        const Vector3 axis = body.getFiniteRotationAxis();
        out << ", finite rotation" << (axis == Vector3::kZero ? std::string() : " about " + formatVector(axis));
    }
    out << '\n';
    for (const IShape* shape : actor.getShapes()) out << indent(depth + 1) << "shape " << describeShape(*shape) << '\n';
}

void printPhysical(std::ostream& out, const std::string& tag, const model::Physical& physical,
                   const std::vector<IActor*>& creationOrder, const Names& names) {
    out << "\nphysical '" << tag << "': " << counted(physical.getActors().size(), "actor") << '\n';
    std::set<const IActor*> mine;
    for (const auto& actor : physical.getActors()) mine.insert(actor.second);
    for (const IActor* actor : creationOrder) {
        if (mine.count(actor)) printActor(out, *actor, names.actors.at(actor), 1);
    }
}

void printWorldLeftovers(std::ostream& out, const std::vector<IActor*>& newActors, physics::ode::World& world,
                         const Names& names) {
    std::vector<const IActor*> unrecorded;
    for (const IActor* actor : newActors) {
        if (!names.actors.count(actor)) unrecorded.push_back(actor);
    }
    const std::vector<IJoint*> joints = world.getJoints();
    if (unrecorded.empty() && joints.empty()) return;
    out << "\nphysics world: " << counted(unrecorded.size(), "actor") << " and " << counted(joints.size(), "joint")
        << " that the files made but no component records (they stay with the world)\n";
    for (const IActor* actor : unrecorded) printActor(out, *actor, "(unnamed)", 1);
    const auto actorName = [&](const IActor* actor) {
        if (actor == nullptr) return std::string("the environment");
        const auto found = names.actors.find(actor);
        return found == names.actors.end() ? std::string("a static actor") : found->second;
    };
    for (const IJoint* joint : joints) {
        out << "  joint " << IJoint::kindName(joint->getKind()) << " between " << actorName(joint->getActor0())
            << " and " << actorName(joint->getActor1());
        if (joint->getKind() != IJoint::Kind::Slider && joint->getKind() != IJoint::Kind::Fixed) {
            out << ", anchor " << formatVector(joint->getAnchor());
        }
        if (!joint->getDesc().group.empty()) out << ", group " << joint->getDesc().group;
        out << '\n';
    }
}

void printLinks(std::ostream& out, const std::vector<ResolvedLink>& links, const model::Model& model) {
    out << "\nlinks: " << model.getLinks().numModelLinks() << " made\n";  // the model's own count
    if (links.empty()) return;
    TextTable table;
    table.addColumn("type");
    table.addColumn("source");
    table.addColumn("target");
    table.addColumn("where");
    for (const ResolvedLink& link : links) {
        table.addRow({link.type, link.sourceEnd.label() + " (" + endpointKind(link.sourceEnd) + ")",
                      link.targetEnd.label() + " (" + endpointKind(link.targetEnd) + ")" +
                          (link.resolved() ? "" : "  UNRESOLVED"),
                      link.file + ":" + std::to_string(link.targetEnd.line)});
    }
    table.print(out, 2);
}

// The recorded names of the model's nodes and actors, and the nodes that links move.
Names collectNames(const std::vector<std::pair<std::string, const model::ModelComponent*>>& tagged,
                   const std::vector<ResolvedLink>& links) {
    Names names;
    for (const auto& [tag, component] : tagged) {
        if (const auto* graphical = dynamic_cast<const model::Graphical*>(component)) {
            for (const auto& node : graphical->sceneNodes) names.nodes[node.second.first] = tag + "/" + node.first;
        } else if (const auto* physical = dynamic_cast<const model::Physical*>(component)) {
            for (const auto& actor : physical->getActors()) names.actors[actor.second] = tag + "/" + actor.first;
        }
    }
    for (const ResolvedLink& link : links) {
        if (link.resolved() && endpointKind(link.targetEnd) == "node") {
            names.linked.insert(dynamic_cast<const ISceneNode*>(link.target));
        }
    }
    return names;
}

}  // namespace

int runShow(const GlobalOptions& global, const ShowOptions& options, std::ostream& out, std::ostream& err) {
    TemplateSetUp setUp(global, options.modelFile, options.templateName, err);
    if (!setUp.ready()) return kExitFailure;
    const DotModelIndex& index = setUp.index();
    const TemplateEntry& entry = setUp.entry();
    ModelWorkspace& workspace = setUp.workspace();
    TemplateBuilder& builder = setUp.builder();
    DiagnosticCollector& collector = setUp.collector();
    const SharedPtr<model::Model> model = builder.build(entry.name);
    printDiagnostics(err, collector);
    if (!model) return kExitFailure;

    const model::ModelComponentContainer& components = model->getComponents();
    std::vector<std::pair<std::string, const model::ModelComponent*>> tagged;
    for (const ComponentEntry& component : entry.components) {
        const model::ModelComponent* made = model->getComponentByTag(component.desc.name);
        const bool seen = std::any_of(tagged.begin(), tagged.end(), [&](const auto& t) { return t.second == made; });
        if (made != nullptr && !seen) tagged.emplace_back(component.desc.name, made);
    }
    const Names names = collectNames(tagged, builder.links());

    out << "model " << model->getName() << "  (template '" << entry.name << "' of " << index.file << ": "
        << counted(components.numComponents(), "component") << " made from "
        << counted(entry.components.size(), "description") << ")\n";
    printComponents(out, entry);
    for (const auto& [tag, component] : tagged) {
        if (const auto* graphical = dynamic_cast<const model::Graphical*>(component)) {
            printGraphical(out, tag, *graphical, collectScene(*graphical, model->getName(), tag, workspace.graphicsWorld()),
                           names);
        } else if (const auto* physical = dynamic_cast<const model::Physical*>(component)) {
            printPhysical(out, tag, *physical, workspace.physicsWorld().getActors(), names);
        }
    }
    printEnvironment(out, workspace.graphicsWorld());
    printWorldLeftovers(out, builder.newActors(), workspace.physicsWorld(), names);
    printLinks(out, builder.links(), *model);
    return collector.errorCount() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace tool
}  // namespace ovra
