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
#include "ToolJson.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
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

// Two spaces per level: depth 3 gives 6 spaces, depth 16 gives 32, and depth 20 gives the same 32
// followed by "[20] ".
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

// Gives a shape as one line: the kind first, then its measures, then the offset and material where
// there are any. writeActorJson() takes the text up to the first space as the shape's kind, so
// each branch must start with a single word that names it.
std::string describeShape(const IShape& shape) {
    const IShape::Desc& desc = shape.getDesc();
    std::string text;
    switch (desc.getKind()) {
        case IShape::Kind::Box: {
            // The casts in this switch rely on getKind() matching the real type of the descriptor;
            // a static_cast does not check that.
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
            // Returns at once, so a plane does not get the position suffix: its normal and
            // distance already place it.
            return "plane normal " + formatVector(p.normal) + " distance " + formatFixed(p.distance, 3) +
                   (shape.getMaterial() ? ", material " + shape.getMaterial()->getName() : "");
        }
        case IShape::Kind::TriMesh: {
            // Three indices make a triangle, so 36 indices are shown as 12 triangles.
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

// Continues the line on which printSceneEntry() has already written the name, and leaves the line
// break to it. The direction is the derived one, in keeping with the derived node positions that
// the heading calls world positions.
void printCamera(std::ostream& out, const ICamera& camera) {
    out << (camera.getProjectionType() == ICamera::PT_ORTHOGRAPHIC ? "orthographic" : "perspective") << ", fov "
        << formatDegrees(camera.getFOV()) << ", near " << formatFixed(camera.getNearClipDistance(), 2) << ", far "
        << formatFixed(camera.getFarClipDistance(), 1) << ", looking along " << formatVector(camera.getDerivedDirection());
}

// The cone is printed for a spotlight only. A point light shines in all directions, so it is the
// one type printed without a direction.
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
    // Sub-entity materials are read from the scene-graph's own Entity class, hence the cast; for
    // another implementation of IEntity they are simply left out.
    if (const auto* own = dynamic_cast<const graphics::scenegraph::Entity*>(&entity)) {
        for (std::size_t index : own->getSubEntitiesWithMaterial()) {
            out << ", sub-entity " << index << " material " << own->getSubEntityMaterialName(index);
        }
    }
}

// "name=value (type), ..."; a text of its own is quoted.
std::string formatUserData(const model::Graphical::UserData& userData) {
    // Properties are joined in their stored order. One of type "text" shows its value but not its
    // name, so two properties might read: speed=3 (int), text "left arm".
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

// Prints one object of the report: indentation, kind, details by kind and marks, then its user
// data on a second line one level deeper. The kind decides which of the entry's object pointers is
// set, so each branch may use only its own.
void printSceneEntry(std::ostream& out, const SceneEntry& entry, const std::string& tag, const Names& names) {
    // One level more than the report's depth, because these lines stand below the component's
    // heading, which is not indented: a root node gets 2 spaces.
    const int depth = entry.depth + 1;
    out << indent(depth) << entry.kindName() << ' ';
    switch (entry.kind) {
        case SceneEntry::Kind::Node:
            out << tag << '/' << entry.name << "  at " << formatVector(entry.node->getDerivedPosition())
                << (names.linked.count(entry.node) ? "  (follows a link)" : "");
            break;
        case SceneEntry::Kind::Entity:
            printEntity(out, *entry.entity);
            // The name is shown only when it tells more than the mesh name already printed; an
            // entity that no name reaches has an empty one.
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

// Lists the template's descriptions, not the components built from them, so two descriptions that
// led to one component still give two rows.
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

// The counts come from the report, so they include the objects that no name reaches; the heading
// adds how many those are. The entries follow in list order, which puts each object below its
// node.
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
    // Nothing is printed when ambient light and background are opaque black and there is no fog.
    // The colours are compared exactly, so a file that sets just these values looks the same as
    // one that sets none. The JSON form writes the environment in either case.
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

// Writes the actor's line and then one line per shape, one level deeper. The caller supplies the
// name: "component/name" from Names, or "(unnamed)" for an actor that no component records.
void printActor(std::ostream& out, const IActor& actor, const std::string& name, int depth) {
    const physics::IBody& body = actor.getBodyReference();
    out << indent(depth) << "actor " << name << "  " << actorTypeName(actor.getType());
    if (actor.getType() != physics::ActorType::Static) out << ", mass " << formatFixed(body.getMass(), 3) << " kg";
    out << ", at " << formatVector(actor.getPosition());
    if (body.getFiniteRotationMode()) {
        const Vector3 axis = body.getFiniteRotationAxis();
        // With a zero axis only the mode is named, as there is no direction to print.
        out << ", finite rotation" << (axis == Vector3::kZero ? std::string() : " about " + formatVector(axis));
    }
    out << '\n';
    for (const IShape* shape : actor.getShapes()) out << indent(depth + 1) << "shape " << describeShape(*shape) << '\n';
}

// Prints the actors of one Physical in the order of the world's list, not in that of the
// component's own container. The set picks this component's actors out of the world's.
void printPhysical(std::ostream& out, const std::string& tag, const model::Physical& physical,
                   const std::vector<IActor*>& creationOrder, const Names& names) {
    out << "\nphysical '" << tag << "': " << counted(physical.getActors().size(), "actor") << '\n';
    std::set<const IActor*> mine;
    for (const auto& actor : physical.getActors()) mine.insert(actor.second);
    for (const IActor* actor : creationOrder) {
        // at() finds each of them, because collectNames() has entered the actors of every tagged
        // Physical; for a component that did not go through it, this would throw.
        if (mine.count(actor)) printActor(out, *actor, names.actors.at(actor), 1);
    }
}

void printWorldLeftovers(std::ostream& out, const std::vector<IActor*>& newActors, physics::ode::World& world,
                         const Names& names) {
    std::vector<const IActor*> unrecorded;
    // An actor counts as recorded when any tagged component names it. The joints are not filtered
    // in this way: all joints of the world are listed.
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
        // A slider and a fixed joint are printed without an anchor; the JSON form writes the
        // anchor for every kind.
        if (joint->getKind() != IJoint::Kind::Slider && joint->getKind() != IJoint::Kind::Fixed) {
            out << ", anchor " << formatVector(joint->getAnchor());
        }
        if (!joint->getDesc().group.empty()) out << ", group " << joint->getDesc().group;
        out << '\n';
    }
}

// The first line gives the count of links the model holds, while the table has a row for each link
// in the builder's list, including those marked UNRESOLVED, so the two numbers can differ.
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
            // Names need to be unique only within a component; the tag in front tells "left/base"
            // from "right/base".
            for (const auto& actor : physical->getActors()) names.actors[actor.second] = tag + "/" + actor.first;
        }
    }
    for (const ResolvedLink& link : links) {
        // The target end is the one that follows a link, so a node that is only a source is not
        // marked, and neither is the target of an unresolved link.
        if (link.resolved() && endpointKind(link.targetEnd) == "node") {
            names.linked.insert(dynamic_cast<const ISceneNode*>(link.target));
        }
    }
    return names;
}


// ---- --format json

void writeSceneEntryJson(JsonWriter& json, const SceneEntry& entry, const Names& names) {
    json.beginObject();
    json.key("kind").value(entry.kindName());
    json.key("name").value(entry.name);
    json.key("reachable").value(entry.reachable);
    // The parent is an index into the "objects" array that writeGraphicalJson() fills. It holds
    // because that array takes every entry of the report in order; leaving entries out there would
    // make the indices wrong. Null stands for -1.
    json.key("parent");
    if (entry.parent < 0) {
        json.null();
    } else {
        json.value(entry.parent);
    }
    json.key("depth").value(entry.depth);
    // From here the keys depend on the kind, so a reader of the document must look at "kind"
    // first. The keys before the switch and "userData" after it are written for each object.
    switch (entry.kind) {
        case SceneEntry::Kind::Node:
            json.key("position");
            writeJson(json, entry.node->getDerivedPosition());
            json.key("followsLink").value(names.linked.count(entry.node) != 0);
            break;
        case SceneEntry::Kind::Entity: {
            const IEntity& entity = *entry.entity;
            json.key("mesh").value(entity.getMeshName());
            json.key("material").value(entity.getMaterialName());
            // The array is written even when it is empty, also for an entity that is not of the
            // scene-graph's own class, so an entity always has this key.
            json.key("subEntityMaterials").beginArray();
            if (const auto* own = dynamic_cast<const graphics::scenegraph::Entity*>(&entity)) {
                for (std::size_t index : own->getSubEntitiesWithMaterial()) {
                    json.beginObject().key("index").value(index);
                    json.key("material").value(own->getSubEntityMaterialName(index)).endObject();
                }
            }
            json.endArray();
            json.key("visible").value(entity.isVisible());
            json.key("castShadows").value(entity.getCastShadows());
            break;
        }
        case SceneEntry::Kind::Camera: {
            const ICamera& camera = *entry.camera;
            json.key("projection").value(camera.getProjectionType() == ICamera::PT_ORTHOGRAPHIC ? "orthographic"
                                                                                               : "perspective");
            json.key("fov").value(double(camera.getFOV()));
            json.key("near").value(double(camera.getNearClipDistance()));
            json.key("far").value(double(camera.getFarClipDistance()));
            json.key("position");
            writeJson(json, camera.getDerivedPosition());
            json.key("direction");
            writeJson(json, camera.getDerivedDirection());
            break;
        }
        case SceneEntry::Kind::Light: {
            const ILight& light = *entry.light;
            json.key("type").value(ILight::typeName(light.getType()));
            json.key("diffuse");
            writeJson(json, light.getDiffuseColour());
            json.key("range").value(double(light.getAttenuationRange()));
            json.key("position");
            writeJson(json, light.getDerivedPosition());
            // Written for point lights too, which the text form prints without a direction.
            json.key("direction");
            writeJson(json, light.getDerivedDirection());
            json.key("visible").value(light.isVisible());
            json.key("castShadows").value(light.getCastShadows());
            break;
        }
    }
    json.key("userData");
    writeJson(json, entry.userData != nullptr ? *entry.userData : model::Graphical::UserData());
    json.endObject();
}

void writeGraphicalJson(JsonWriter& json, const std::string& tag, const model::Graphical& graphical,
                        const SceneReport& report, const Names& names) {
    json.beginObject();
    json.key("component").value(tag);
    json.key("counts").beginObject();
    json.key("sceneNodes").value(report.nodes);
    json.key("entities").value(report.entities);
    json.key("cameras").value(report.cameras);
    json.key("lights").value(report.lights);
    json.key("unreachable").value(report.unreachable);
    json.endObject();
    json.key("externals").beginArray();
    for (const auto& external : graphical.externals) {
        json.beginObject().key("type").value(external.type).key("file").value(external.file).endObject();
    }
    json.endArray();
    json.key("userData");
    writeJson(json, graphical.sceneUserData);
    json.key("objects").beginArray();
    for (const SceneEntry& entry : report.entries) writeSceneEntryJson(json, entry, names);
    json.endArray();
    json.endObject();
}

// `name` is null for an actor that no component records, and the document then has null where the
// text prints "(unnamed)". The mass is null for a static actor, which keeps it apart from a mass
// of 0.
void writeActorJson(JsonWriter& json, const IActor& actor, const std::string* name) {
    const physics::IBody& body = actor.getBodyReference();
    json.beginObject();
    json.key("name");
    if (name == nullptr) {
        json.null();
    } else {
        json.value(*name);
    }
    json.key("type").value(actorTypeName(actor.getType()));
    json.key("mass");
    if (actor.getType() == physics::ActorType::Static) {
        json.null();
    } else {
        json.value(double(body.getMass()));
    }
    json.key("position");
    writeJson(json, actor.getPosition());
    json.key("finiteRotation").value(body.getFiniteRotationMode());
    json.key("shapes").beginArray();
    for (const IShape* shape : actor.getShapes()) {
        const std::string description = describeShape(*shape);
        json.beginObject();
        // The kind is the description's first word: "sphere radius 0.500" gives "sphere". Changing
        // the wording in describeShape() therefore changes this value.
        json.key("kind").value(description.substr(0, description.find(' ')));
        json.key("description").value(description);
        json.key("material");
        if (shape->getMaterial() == nullptr) {
            json.null();
        } else {
            json.value(shape->getMaterial()->getName());
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// Describes what belongs to the worlds rather than to a component: the environment, the new actors
// that no component records, and the joints. The keys are written even when nothing was set or an
// array is empty, whereas the text form leaves such sections out.
void writeWorldJson(JsonWriter& json, const ModelWorkspace& workspace, const std::vector<IActor*>& newActors,
                    const Names& names) {
    const graphics::IWorld& graphicsWorld = const_cast<ModelWorkspace&>(workspace).graphicsWorld();
    physics::ode::World& physicsWorld = const_cast<ModelWorkspace&>(workspace).physicsWorld();
    json.beginObject();
    json.key("environment").beginObject();
    json.key("ambient");
    writeJson(json, graphicsWorld.getAmbientLight());
    json.key("background");
    writeJson(json, graphicsWorld.getBackgroundColour());
    const graphics::Fog fog = graphicsWorld.getFog();
    json.key("fog").beginObject();
    json.key("mode").value(graphics::Fog::modeName(fog.mode));
    json.key("colour");
    writeJson(json, fog.colour);
    json.key("density").value(double(fog.density));
    json.key("start").value(double(fog.start));
    json.key("end").value(double(fog.end));
    json.endObject();
    json.endObject();
    json.key("actors").beginArray();
    for (const IActor* actor : newActors) {
        if (!names.actors.count(actor)) writeActorJson(json, *actor, nullptr);
    }
    json.endArray();
    json.key("joints").beginArray();
    const auto actorName = [&](const IActor* actor) -> std::string {
        if (actor == nullptr) return "the environment";
        const auto found = names.actors.find(actor);
        return found == names.actors.end() ? "a static actor" : found->second;
    };
    for (const IJoint* joint : physicsWorld.getJoints()) {
        json.beginObject();
        json.key("kind").value(IJoint::kindName(joint->getKind()));
        json.key("actor0").value(actorName(joint->getActor0()));
        json.key("actor1").value(actorName(joint->getActor1()));
        json.key("anchor");
        writeJson(json, joint->getAnchor());
        json.key("group").value(joint->getDesc().group);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// Unresolved links are written too, with "resolved" false; "line" is that of the target end, as in
// the last column of the text table.
void writeLinksJson(JsonWriter& json, const std::vector<ResolvedLink>& links) {
    json.beginArray();
    for (const ResolvedLink& link : links) {
        json.beginObject();
        json.key("type").value(link.type);
        json.key("source").value(link.sourceEnd.label());
        json.key("sourceKind").value(endpointKind(link.sourceEnd));
        json.key("target").value(link.targetEnd.label());
        json.key("targetKind").value(endpointKind(link.targetEnd));
        json.key("resolved").value(link.resolved());
        json.key("file").value(link.file);
        json.key("line").value(std::size_t(link.targetEnd.line));
        json.endObject();
    }
    json.endArray();
}

// The problems `TemplateSetUp` wrote as text ("ovra-model: error: ..."), as diagnostics of the file.
std::vector<logging::Diagnostic> setUpProblems(const std::string& text, const std::string& file) {
    // The text is taken apart line by line: "ovra-model: error: no such template" becomes the
    // message "no such template". A line without the prefix is passed over, so a message broken
    // over two lines would keep only its first. The prefix must stay equal to the one in the text,
    // or those errors vanish from the document.
    std::vector<logging::Diagnostic> problems;
    std::istringstream lines(text);
    const std::string prefix = "ovra-model: error: ";
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        logging::Diagnostic d;
        d.file = file;
        d.message = line.substr(prefix.size());
        problems.push_back(d);
    }
    return problems;
}

using TaggedComponents = std::vector<std::pair<std::string, const model::ModelComponent*>>;

// {"format", "command": "show", "file", "model", "template", "graphicals", "physicals", "world",
// "links", "diagnostics", "ok"}; "model" and "template" are null when no model was built.
int printShowJson(std::ostream& out, const ShowOptions& options, TemplateSetUp& setUp, const SharedPtr<model::Model>& model,
                  const TaggedComponents& tagged, const Names& names, const std::vector<logging::Diagnostic>& problems) {
    // The document is built whole in this string and written by printJson() at the end, so nothing
    // reaches `out` before all parts are complete.
    std::string document;
    JsonWriter json(document);
    beginJsonDocument(json, "show");
    json.key("file").value(options.modelFile);
    json.key("model");
    // Three cases come through here: the set-up failed (no template, no model), the build failed
    // (a template, no model), or both succeeded. The workspace and the builder are touched only
    // when there is a model, which runShow() passes only after a successful set-up.
    if (model) {
        json.value(model->getName());
    } else {
        json.null();
    }
    json.key("template");
    if (setUp.ready()) {
        writeJson(json, setUp.entry());
    } else {
        json.null();
    }
    // Without a model "graphicals", "physicals" and "links" are empty arrays, while "world" is
    // null.
    json.key("graphicals").beginArray();
    if (model) {
        for (const auto& [tag, component] : tagged) {
            if (const auto* graphical = dynamic_cast<const model::Graphical*>(component)) {
                writeGraphicalJson(json, tag, *graphical,
                                   collectScene(*graphical, model->getName(), tag, setUp.workspace().graphicsWorld()), names);
            }
        }
    }
    json.endArray();
    json.key("physicals").beginArray();
    if (model) {
        // The world's list fixes the order of the actors, as in printPhysical(); it is fetched
        // once for all components.
        const std::vector<IActor*> order = setUp.workspace().physicsWorld().getActors();
        for (const auto& [tag, component] : tagged) {
            const auto* physical = dynamic_cast<const model::Physical*>(component);
            if (physical == nullptr) continue;
            json.beginObject().key("component").value(tag).key("actors").beginArray();
            std::set<const IActor*> mine;
            for (const auto& actor : physical->getActors()) mine.insert(actor.second);
            for (const IActor* actor : order) {
                if (mine.count(actor)) writeActorJson(json, *actor, &names.actors.at(actor));
            }
            json.endArray().endObject();
        }
    }
    json.endArray();
    json.key("world");
    if (model) {
        writeWorldJson(json, setUp.workspace(), setUp.builder().newActors(), names);
    } else {
        json.null();
    }
    json.key("links");
    if (model) {
        writeLinksJson(json, setUp.builder().links());
    } else {
        json.beginArray().endArray();
    }
    // Lower severity numbers are graver, so kError and anything below it spoil the result, while
    // warnings alone do not. A missing model fails even with no problem listed. The same value
    // goes into the document and the exit code, so the two cannot disagree.
    const bool ok = model && std::none_of(problems.begin(), problems.end(),
                                         [](const logging::Diagnostic& d) { return d.severity <= logging::kError; });
    endJsonDocument(json, problems, ok);
    printJson(out, document);
    return ok ? kExitSuccess : kExitFailure;
}

// The components of the model, by the first tag of each, in template order.
TaggedComponents tagComponents(const model::Model& model, const TemplateEntry& entry) {
    TaggedComponents tagged;
    for (const ComponentEntry& component : entry.components) {
        // Several descriptions can lead to the same component. If "body" and "extra" both find one
        // component, only "body" is kept for it, so it is not printed twice under different tags.
        // A tag that finds no component is left out.
        const model::ModelComponent* made = model.getComponentByTag(component.desc.name);
        const bool seen = std::any_of(tagged.begin(), tagged.end(), [&](const auto& t) { return t.second == made; });
        if (made != nullptr && !seen) tagged.emplace_back(component.desc.name, made);
    }
    return tagged;
}

}  // namespace

// Works in a fixed order: set up, build, tag the components, collect the names, then print. The
// names must be complete before printing starts, because actor names and link marks are looked up
// in them. A failed set-up or build returns kExitFailure in both forms, but with JSON a document
// is still written.
int runShow(const GlobalOptions& global, const ShowOptions& options, std::ostream& out, std::ostream& err) {
    // In JSON the set-up's problems go into the document, not to standard error.
    std::ostringstream setUpErrors;
    TemplateSetUp setUp(global, options.modelFile, options.templateName, options.json ? setUpErrors : err);
    if (!setUp.ready()) {
        if (!options.json) return kExitFailure;
        // The reason for the failure may be in the collector or only in the text, so both go into
        // the document, the collector's problems first.
        std::vector<logging::Diagnostic> problems = setUp.collector().diagnostics();
        for (const logging::Diagnostic& d : setUpProblems(setUpErrors.str(), options.modelFile)) problems.push_back(d);
        return printShowJson(out, options, setUp, nullptr, {}, Names(), problems);
    }
    const DotModelIndex& index = setUp.index();
    const TemplateEntry& entry = setUp.entry();
    ModelWorkspace& workspace = setUp.workspace();
    TemplateBuilder& builder = setUp.builder();
    ProblemCollector& collector = setUp.collector();
    // Declared after setUp, so this handle is released before setUp is destroyed. A null model
    // does not end the run here: the diagnostics of the build still have to be reported below.
    const SharedPtr<model::Model> model = builder.build(entry.name);
    const TaggedComponents tagged = model ? tagComponents(*model, entry) : TaggedComponents();
    const Names names = collectNames(tagged, builder.links());
    // Leaves before the null check, because printShowJson() handles a missing model itself.
    if (options.json) return printShowJson(out, options, setUp, model, tagged, names, collector.diagnostics());
    // Problems go to `err` before the first line about the model, and also when the build failed.
    printDiagnostics(err, collector);
    if (!model) return kExitFailure;

    const model::ModelComponentContainer& components = model->getComponents();
    // The two numbers can differ, since several descriptions may share one component: say, 1
    // component from 3 descriptions.
    out << "model " << model->getName() << "  (template '" << entry.name << "' of " << index.file << ": "
        << counted(components.numComponents(), "component") << " made from "
        << counted(entry.components.size(), "description") << ")\n";
    printComponents(out, entry);
    // Goes in template order. A component that is neither a Graphical nor a Physical gets no
    // section here, only its row in the components table.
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
    // The model may have been printed in full and the run still fail: one recorded error is
    // enough, a warning is not.
    return collector.errorCount() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace tool
}  // namespace ovra
