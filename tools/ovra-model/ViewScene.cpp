/*
 * Collects the nodes, cameras, actors, joints and links of model instances and writes them with
 * their recorded poses as JSON. addInstance fills the lists and gives each object a position in
 * the shared tracks_, so a node that is both shown and linked has one track. record then adds a
 * pose to every track, and toJson writes the lists, whose "track" numbers are positions in the
 * "tracks" array. Add the instances before the first record: a track made later lacks the poses of
 * the earlier times.
 */
#include "ViewScene.h"

#include <ovra/engine/graphics/IEntity.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "JsonWriter.h"
#include "ViewGeometry.h"

#include <algorithm>
#include <set>
#include <vector>

namespace ovra {
namespace tool {

namespace {

using graphics::ICamera;
using graphics::ILight;
using graphics::ISceneNode;

constexpr const char* kPalette[] = {"#e6194b", "#3cb44b", "#4363d8", "#f58231", "#911eb4",
                                    "#42d4f4", "#f032e6", "#bfef45", "#469990", "#9a6324"};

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

void writeVector(JsonWriter& json, const char* name, const Vector3& v) {
    json.key(name).beginArray().value(double(v.x), 4).value(double(v.y), 4).value(double(v.z), 4).endArray();
}

// Keeps a colour channel within 0 to 1: 1.8 is written as 1 and -0.2 as 0, so brightness beyond 1
// is lost.
double clampUnit(float channel) { return std::clamp(double(channel), 0.0, 1.0); }

// writeNodes passes true for onNode, since it writes lights inside their node's entry; the
// direction must then be turned by the node's orientation to get the one in the world.
void writeLight(JsonWriter& json, const ILight& light, bool onNode) {
    const Color colour = light.getDiffuseColour();
    json.beginObject().key("name").value(light.getName()).key("kind").value(ILight::typeName(light.getType()));
    json.key("colour")
        .beginArray()
        .value(clampUnit(colour.r), 3)
        .value(clampUnit(colour.g), 3)
        .value(clampUnit(colour.b), 3)
        .endArray();
    // On a node the direction is in the node's frame; a light on no node is placed in the world.
    writeVector(json, "dir", onNode ? light.getDirection() : light.getDerivedDirection());
    json.key("range").value(double(light.getAttenuationRange()), 3);
    json.key("inner").value(double(light.getSpotlightInnerAngle()), 4);
    json.key("outer").value(double(light.getSpotlightOuterAngle()), 4);
    json.endObject();
}

}  // namespace

// The palette's length is taken from the array, so index 12 gives 12 % 10 = 2, the third colour.
std::string instanceColour(std::size_t index) { return kPalette[index % (sizeof kPalette / sizeof kPalette[0])]; }

// Gives the position of the movable's track, making the track on first use. Callers keep the
// position and not a reference, because tracks_ moves its elements as it grows.
std::size_t ViewScene::trackOf(const Movable* movable) {
    // The argument is already a Movable pointer when it becomes the untyped key, so an object gets
    // the same key whichever interface the caller held it by.
    const auto known = trackIndex_.find(movable);
    if (known != trackIndex_.end()) return known->second;
    // A track has either a movable or a joint. record takes the joint when the movable is null, so
    // a null movable must not come in here.
    tracks_.push_back(Track{movable, nullptr, PoseTrack()});
    trackIndex_[movable] = tracks_.size() - 1;
    return tracks_.size() - 1;
}

// Joints share trackIndex_ and the numbering with the movables, so their track numbers point into
// the same array.
std::size_t ViewScene::trackOfJoint(const physics::IJoint* joint) {
    const auto known = trackIndex_.find(joint);
    if (known != trackIndex_.end()) return known->second;
    tracks_.push_back(Track{nullptr, joint, PoseTrack()});
    trackIndex_[joint] = tracks_.size() - 1;
    return tracks_.size() - 1;
}

// Depth first in child order, without recursion: the file decides how deep the tree is.
void ViewScene::addNodeTree(std::size_t instance, const std::string& prefix, const ISceneNode& root,
                            const std::map<const ISceneNode*, std::string>& recorded) {
    std::vector<const ISceneNode*> pending{&root};
    while (!pending.empty()) {
        const ISceneNode& node = *pending.back();
        pending.pop_back();
        // A node already shown is skipped with all below it, as its children were queued on the
        // first visit. The set spans all instances, so a node belongs to the first instance that
        // reaches it.
        if (!shownNodes_.insert(&node).second) continue;
        const auto name = recorded.find(&node);
        // The name the component recorded for the node goes before the node's own name.
        const std::string own = name != recorded.end()   ? name->second
                                : node.getName().empty() ? "(unnamed node)"
                                                         : node.getName();
        nodes_.push_back(Node{instance, prefix + own, &node, trackOf(&node)});
        for (std::size_t i = 0; i < node.numAttachedCameras(); ++i) {
            const ICamera* camera = node.getAttachedCamera(i);
            cameras_.push_back(Camera{instance, prefix + camera->getName(), camera, trackOf(camera)});
        }
        // Children are pushed last to first because the stack returns the newest first: A, B, C go
        // in as C, B, A and come out as A, all below A, then B. The test comes before the
        // decrement, so a node without children ends the loop at once, though i is unsigned.
        for (std::size_t i = node.numChildren(); i-- > 0;) pending.push_back(node.getChild(i));
    }
}

// The components only supply names for actors and joints; which of them are shown is decided by
// parts. One that no Physical component names is therefore still listed, under a label made from
// its type or kind.
void ViewScene::addInstance(const model::Model& model, const TemplateEntry& entry, const InstanceParts& parts) {
    const std::size_t instance = instances_.size();
    instances_.push_back(model.getName());
    std::map<const physics::IActor*, std::string> actorNames;
    std::map<const physics::IJoint*, std::string> jointNames;
    std::set<const model::ModelComponent*> done;
    for (const ComponentEntry& component : entry.components) {
        const model::ModelComponent* made = model.getComponentByTag(component.desc.name);
        // Two entries with the same name find the same component, which must be handled once; a
        // tag the model does not have is skipped.
        if (made == nullptr || !done.insert(made).second) continue;
        const std::string prefix = model.getName() + "/" + component.desc.name + "/";
        if (const auto* graphical = dynamic_cast<const model::Graphical*>(made)) {
            std::map<const ISceneNode*, std::string> recorded;
            // Turns the component's map round, from node to name, for the lookup in addNodeTree.
            for (const auto& node : graphical->sceneNodes) recorded[node.second.first] = node.first;
            // Starts at the nodes without a parent, so that a tree is listed from its top.
            // Otherwise a recorded child met first would be listed ahead of its parent.
            for (const auto& node : graphical->sceneNodes) {
                if (node.second.first->getParent() == nullptr)
                    addNodeTree(instance, prefix, *node.second.first, recorded);
            }
            // Nodes recorded below a parent that is not recorded.
            for (const auto& node : graphical->sceneNodes) addNodeTree(instance, prefix, *node.second.first, recorded);
        } else if (const auto* physical = dynamic_cast<const model::Physical*>(made)) {
            for (const auto& actor : physical->getActors()) actorNames[actor.second] = prefix + actor.first;
            for (const auto& joint : physical->getJoints()) jointNames[joint.second] = prefix + joint.first;
        }
    }
    // Counts the unnamed actors of this instance across all types, from 1: a static one and then a
    // dynamic one become "(static actor 1)" and "(dynamic actor 2)".
    std::size_t unnamed = 0;
    for (const physics::IActor* actor : parts.actors) {
        const auto name = actorNames.find(actor);
        const std::string label = name != actorNames.end() ? name->second
                                                           : model.getName() + "/(" + actorTypeName(actor->getType()) +
                                                                 " actor " + std::to_string(++unnamed) + ")";
        // The index is the place the next line fills, so it must be taken before the push. emplace
        // keeps the first index if the actor is already known.
        actorIndex_.emplace(actor, static_cast<int>(actors_.size()));
        actors_.push_back(Actor{instance, label, actor, trackOf(actor)});
    }
    for (const physics::IJoint* joint : parts.joints) {
        const auto name = jointNames.find(joint);
        const std::string label =
            name != jointNames.end() ? name->second
                                     : model.getName() + "/(" + physics::IJoint::kindName(joint->getKind()) + " joint)";
        joints_.push_back(Joint{instance, label, joint, trackOfJoint(joint)});
    }
    for (const ResolvedLink& link : parts.links) {
        // Links that did not resolve are left out, so numLinks can be smaller than the number of
        // links in parts.
        if (!link.resolved()) continue;
        // trackOf finds the track of an end that is already shown and makes one for an end that is
        // not, so both ends have poses to draw the link between.
        links_.push_back(Link{instance, link.type, model.getName() + "/" + link.sourceEnd.label(),
                              model.getName() + "/" + link.targetEnd.label(), trackOf(link.source),
                              trackOf(link.target)});
        // Only a link's target marks its node as linked; the source does not.
        if (const auto* node = dynamic_cast<const ISceneNode*>(link.target)) linkedNodes_.insert(node);
    }
}

// Reads the present pose of each object, so call it once per frame, after the objects have moved.
// The objects must still exist.
void ViewScene::record(double time) {
    times_.push_back(time);
    for (Track& track : tracks_) {
        if (track.movable != nullptr) {
            track.poses.append(track.movable->getDerivedPosition(), track.movable->getDerivedOrientation());
        } else {
            // A joint gives only a point. The identity orientation fills the rest, so joint tracks
            // have the same seven numbers per pose as the others.
            track.poses.append(jointMarkerPosition(*track.joint), Quaternion::kIdentity);
        }
    }
}

int ViewScene::actorIndex(const physics::IActor* actor) const {
    const auto found = actorIndex_.find(actor);
    return found == actorIndex_.end() ? -1 : found->second;
}

void ViewScene::writeNodes(JsonWriter& json) const {
    json.key("nodes").beginArray();
    for (const Node& node : nodes_) {
        json.beginObject().key("name").value(node.name).key("instance").value(node.instance);
        json.key("track").value(node.track).key("linked").value(linkedNodes_.count(node.node) > 0);
        // Tracks hold no scale, so the scale at the time of writing stands for the whole replay.
        writeVector(json, "scale", node.node->getDerivedScale());
        json.key("entities").beginArray();
        for (std::size_t i = 0; i < node.node->numAttachedEntities(); ++i) {
            const graphics::IEntity& entity = *node.node->getAttachedEntity(i);
            json.beginObject().key("mesh").value(entity.getMeshName());
            json.key("material").value(entity.getMaterialName()).key("visible").value(entity.isVisible()).endObject();
        }
        json.endArray().key("lights").beginArray();
        for (std::size_t i = 0; i < node.node->numAttachedLights(); ++i) {
            writeLight(json, *node.node->getAttachedLight(i), true);
        }
        json.endArray().endObject();
    }
    json.endArray();
    // Cameras have tracks of their own and so form a separate list, while entities and lights are
    // written inside their node.
    json.key("cameras").beginArray();
    for (const Camera& camera : cameras_) {
        const ICamera& c = *camera.camera;
        json.beginObject().key("name").value(camera.name).key("instance").value(camera.instance);
        json.key("track").value(camera.track);
        json.key("ortho").value(c.getProjectionType() == ICamera::PT_ORTHOGRAPHIC);
        json.key("fov").value(double(c.getFOV()), 5).key("aspect").value(double(c.getAspectRatio()), 4);
        json.key("near").value(double(c.getNearClipDistance()), 4).key("far").value(double(c.getFarClipDistance()), 3);
        json.endObject();
    }
    json.endArray();
}

void ViewScene::writeActors(JsonWriter& json) const {
    json.key("actors").beginArray();
    for (const Actor& actor : actors_) {
        const physics::IActor& a = *actor.actor;
        json.beginObject().key("name").value(actor.name).key("instance").value(actor.instance);
        json.key("track").value(actor.track).key("type").value(actorTypeName(a.getType()));
        // The body is asked for only when the actor is not static, so the entry of a static actor
        // has no "mass" key.
        if (a.getType() != physics::ActorType::Static)
            json.key("mass").value(double(a.getBodyReference().getMass()), 4);
        json.key("geoms").beginArray();
        for (const physics::IShape* shape : a.getShapes()) writeShape(json, *shape);
        json.endArray().endObject();
    }
    json.endArray();
}

void ViewScene::writeJoints(JsonWriter& json) const {
    json.key("joints").beginArray();
    // Gives writeJointShape positions in the "actors" array, which writeActors fills from actors_
    // in the same order.
    const ActorIndex index = [this](const physics::IActor* actor) { return actorIndex(actor); };
    for (const Joint& joint : joints_) {
        json.beginObject().key("name").value(joint.name).key("instance").value(joint.instance);
        json.key("track").value(joint.track).key("shape");
        writeJointShape(json, *joint.joint, index);
        json.endObject();
    }
    json.endArray();
}

void ViewScene::writeLinks(JsonWriter& json) const {
    json.key("links").beginArray();
    for (const Link& link : links_) {
        json.beginObject().key("type").value(link.type).key("instance").value(link.instance);
        json.key("source").value(link.source).key("target").value(link.target);
        json.key("sourceTrack").value(link.sourceTrack).key("targetTrack").value(link.targetTrack).endObject();
    }
    json.endArray();
}

void ViewScene::writeTracks(JsonWriter& json) const {
    json.key("tracks").beginArray();
    for (const Track& track : tracks_) {
        // A track that never changed is written as its one pose.
        json.beginArray();
        const std::vector<float>& samples = track.poses.samples();
        // A pose is seven numbers, the position and then the orientation, so i % 7 tells which
        // part a sample is in. Sample 9 gives 2, the last of the second position, and is written
        // with 4; sample 10 gives 3, the first of the second orientation, and is written with 5.
        for (std::size_t i = 0; i < samples.size(); ++i) json.value(double(samples[i]), i % 7 < 3 ? 4 : 5);
        json.endArray();
    }
    json.endArray();
}

std::string ViewScene::toJson(const std::string& title, const std::string& source) const {
    std::string text;
    JsonWriter json(text);
    json.beginObject().key("title").value(title).key("source").value(source);
    json.key("times").beginArray();
    for (double time : times_) json.value(time, 4);
    json.endArray();
    // The other lists carry only an instance number, which is a position in this array; the name
    // and colour are found here.
    json.key("instances").beginArray();
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        json.beginObject().key("name").value(instances_[i]).key("colour").value(instanceColour(i)).endObject();
    }
    json.endArray();
    writeNodes(json);
    writeActors(json);
    writeJoints(json);
    writeLinks(json);
    writeTracks(json);
    json.endObject();
    return text;
}

}  // namespace tool
}  // namespace ovra
