/*
 * Walks one component's nodes in the scene-graph world and flattens them, with what hangs from
 * them, into a list whose entries refer to their parent by index. collectScene() finds the
 * top-level nodes by name prefix and hands each to a Collector, then adds the recorded entities
 * and lights that have no parent node, and takes the finished report. The entries hold plain
 * pointers to the objects and their user data, so the world and the Graphical must stay alive
 * while the report is read.
 */
#include "SceneReport.h"

#include <map>
#include <utility>

namespace ovra {
namespace tool {

namespace {

using graphics::ICamera;
using graphics::IEntity;
using graphics::ILight;
using graphics::ISceneNode;

class Collector {
public:
    Collector(const model::Graphical& graphical, const graphics::scenegraph::World& world, std::string prefix)
        : graphical_(graphical), world_(world), prefix_(std::move(prefix)) {
        // Turns the map round so that an entity can be looked up by address. If two names record
        // the same entity, the one visited later stays.
        for (const auto& entry : graphical.entities) entityNames_[entry.second.first] = entry.first;
    }

    void addTree(const ISceneNode& root) {
        // Each item pairs a node with its parent's index in the report; -1 marks a root.
        std::vector<std::pair<const ISceneNode*, int>> pending{{&root, -1}};
        while (!pending.empty()) {
            // Copied, not referenced, because pop_back() destroys the element.
            const auto [node, parent] = pending.back();
            pending.pop_back();
            // The node is listed before anything below it, so a parent's index is smaller than
            // those of its children.
            const int index = addNode(*node, parent);
            const int depth = report_.entries[std::size_t(index)].depth + 1;
            for (std::size_t i = 0; i < node->numAttachedEntities(); ++i) addEntity(*node->getAttachedEntity(i), index, depth);
            for (std::size_t i = 0; i < node->numAttachedCameras(); ++i) addCamera(*node->getAttachedCamera(i), index, depth);
            for (std::size_t i = 0; i < node->numAttachedLights(); ++i) addLight(*node->getAttachedLight(i), index, depth);
            // Pushed last to first, so the first child is popped next and its whole subtree is
            // listed before the second child.
            for (std::size_t i = node->numChildren(); i-- > 0;) pending.emplace_back(node->getChild(i), index);
        }
    }

    int addNode(const ISceneNode& node, int parent) {
        SceneEntry entry = make(SceneEntry::Kind::Node, parent);
        entry.node = &node;
        const std::string& graphicsName = node.getName();
        // With the prefix "model:robot/arm/" the node "model:robot/arm/hand" is listed as "hand";
        // a node in the tree without the prefix keeps its full name.
        entry.name = graphicsName.compare(0, prefix_.size(), prefix_) == 0 ? graphicsName.substr(prefix_.size())
                                                                            : graphicsName;
        // Comparing addresses, not just asking whether the name is known, is what marks a second
        // node of a taken name. Its user data stays null, since a lookup by that name would give
        // the other node's.
        entry.reachable = graphical_.getSceneNode(entry.name) == &node;
        if (entry.reachable) entry.userData = graphical_.getSceneNodeUserData(entry.name);
        ++report_.nodes;
        return push(entry);
    }

    void addEntity(const IEntity& entity, int parent, int depth) {
        SceneEntry entry = make(SceneEntry::Kind::Entity, parent, depth);
        entry.entity = &entity;
        const auto known = entityNames_.find(&entity);
        entry.reachable = known != entityNames_.end();
        if (entry.reachable) {
            entry.name = known->second;
            entry.userData = graphical_.getEntityUserData(entry.name);
        }
        ++report_.entities;
        push(entry);
    }

    void addCamera(const ICamera& camera, int parent, int depth) {
        SceneEntry entry = make(SceneEntry::Kind::Camera, parent, depth);
        entry.camera = &camera;
        entry.name = camera.getName();
        // Cameras are not recorded in the Graphical: the world finds the first of a name.
        entry.reachable = world_.findCamera(entry.name) == &camera;
        if (entry.reachable) entry.userData = graphical_.getCameraUserData(entry.name);
        ++report_.cameras;
        push(entry);
    }

    void addLight(const ILight& light, int parent, int depth) {
        SceneEntry entry = make(SceneEntry::Kind::Light, parent, depth);
        entry.light = &light;
        entry.name = light.getName();
        entry.reachable = graphical_.getLight(entry.name) == &light;
        if (entry.reachable) entry.userData = graphical_.getLightUserData(entry.name);
        ++report_.lights;
        push(entry);
    }

    SceneReport take() { return std::move(report_); }

private:
    SceneEntry make(SceneEntry::Kind kind, int parent, int depth = -1) const {
        SceneEntry entry;
        entry.kind = kind;
        entry.parent = parent;
        // A given depth wins; otherwise it is 0 without a parent and one more than the parent's
        // with one.
        entry.depth = depth >= 0 ? depth : parent < 0 ? 0 : report_.entries[std::size_t(parent)].depth + 1;
        return entry;
    }

    int push(const SceneEntry& entry) {
        if (!entry.reachable) ++report_.unreachable;
        report_.entries.push_back(entry);
        return int(report_.entries.size()) - 1;
    }

    const model::Graphical& graphical_;
    const graphics::scenegraph::World& world_;
    std::string prefix_;
    std::map<const IEntity*, std::string> entityNames_;
    SceneReport report_;
};

}  // namespace

const char* SceneEntry::kindName() const {
    switch (kind) {
        case Kind::Node: return "node";
        case Kind::Entity: return "entity";
        case Kind::Camera: return "camera";
        case Kind::Light: return "light";
    }
    return "unknown";
}

SceneReport collectScene(const model::Graphical& graphical, const std::string& modelName, const std::string& tag,
                         const graphics::scenegraph::World& world) {
    // The closing slash keeps component "arm" from also taking the nodes of "arm2".
    const std::string prefix = "model:" + modelName + "/" + tag + "/";
    Collector collector(graphical, world, prefix);
    // Top-level nodes in the order the file made them.
    for (std::size_t i = 0; i < world.numSceneNodes(); ++i) {
        const ISceneNode* node = world.sceneNodeAt(i);
        // Child nodes are skipped here because addTree() reaches them from their parent; starting
        // from them as well would list them twice.
        if (node->getParent() == nullptr && node->getName().compare(0, prefix.size(), prefix) == 0) {
            collector.addTree(*node);
        }
    }
    // What the component recorded that hangs from no node (a parent the file did not have).
    for (const auto& entry : graphical.entities) {
        if (entry.second.first != nullptr && entry.second.first->getParentSceneNode() == nullptr) {
            collector.addEntity(*entry.second.first, -1, 0);
        }
    }
    for (const auto& entry : graphical.lights) {
        if (entry.second.first != nullptr && entry.second.first->getParentSceneNode() == nullptr) {
            collector.addLight(*entry.second.first, -1, 0);
        }
    }
    return collector.take();
}

}  // namespace tool
}  // namespace ovra
