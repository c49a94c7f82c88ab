#include <ovra/model/graphics/Graphical.h>

#include <ovra/base/Logger.h>

#include <algorithm>

namespace ovra {
namespace model {
namespace {

void logAdd(const char* operation, const std::string& name) {
    auto& log = logging::logger::instance();
    if (!log.accepts(6)) return;
    log.log(6, "model", std::string("Graphical::") + operation + "(" + name + ")");
}

template <class T>
T* lookUp(const Graphical::Table<T>& table, const std::string& name) {
    const auto* entry = table.find(name);
    return entry == nullptr ? nullptr : entry->first;
}

}  // namespace

Graphical::Graphical() = default;
Graphical::~Graphical() = default;

void Graphical::setWorld(graphics::IWorld* world) {
    worldConnection_.disconnect();
    world_ = world;
    if (world) worldConnection_ = world->subscribeToDestroyedSignal([this]() { worldDestroyed(); });
}

std::vector<const Movable*> Graphical::getMovables() const {
    std::vector<const Movable*> movables;
    movables.reserve(sceneNodes.size());
    for (const auto& entry : sceneNodes) {
        if (entry.second.first != nullptr) movables.push_back(entry.second.first);
    }
    std::sort(movables.begin(), movables.end());
    movables.erase(std::unique(movables.begin(), movables.end()), movables.end());
    return movables;
}

void Graphical::worldDestroyed() {
    if (!announceObjectsLost()) {
        logging::logger::instance().log(3, "model",
                                        "Graphical: the graphics world is going away before the component; its "
                                        "objects are forgotten");
    }
    sceneNodes.clear();
    entities.clear();
    lights.clear();
    made_.erase(std::remove_if(made_.begin(), made_.end(), [this](const Made& made) { return made.world == world_; }),
                made_.end());
    world_ = nullptr;
    worldConnection_.disconnect();
}

void Graphical::addSceneNode(graphics::ISceneNode* node, const std::string& name, bool topLevel) {
    logAdd("addSceneNode", name);
    sceneNodes.insert(name, std::make_pair(node, topLevel));
}

void Graphical::addEntity(graphics::IEntity* entity, const std::string& name, bool topLevel) {
    logAdd("addEntity", name);
    entities.insert(name, std::make_pair(entity, topLevel));
}

void Graphical::addLight(graphics::ILight* light, const std::string& name, bool topLevel) {
    logAdd("addLight", name);
    lights.insert(name, std::make_pair(light, topLevel));
}

graphics::ISceneNode* Graphical::getSceneNode(const std::string& name) const { return lookUp(sceneNodes, name); }

graphics::IEntity* Graphical::getEntity(const std::string& name) const { return lookUp(entities, name); }

graphics::ILight* Graphical::getLight(const std::string& name) const { return lookUp(lights, name); }

namespace {

const Graphical::UserData* userDataOf(const Graphical::UserDataTable& table, const std::string& name) {
    return table.find(name);
}

}  // namespace

const Graphical::UserData* Graphical::getSceneNodeUserData(const std::string& name) const {
    return userDataOf(sceneNodeUserData, name);
}

const Graphical::UserData* Graphical::getEntityUserData(const std::string& name) const {
    return userDataOf(entityUserData, name);
}

const Graphical::UserData* Graphical::getLightUserData(const std::string& name) const {
    return userDataOf(lightUserData, name);
}

const Graphical::UserData* Graphical::getCameraUserData(const std::string& name) const {
    return userDataOf(cameraUserData, name);
}

const std::string* Graphical::getSceneNodeProperty(const std::string& node, const std::string& property) const {
    const UserData* userData = getSceneNodeUserData(node);
    const UserProperty* found = userData == nullptr ? nullptr : data::parser::dotscene::findProperty(*userData, property);
    return found == nullptr ? nullptr : &found->value;
}

void Graphical::translate(const Vector3& offset) {
    for (const auto& entry : sceneNodes) {
        graphics::ISceneNode* node = entry.second.first;
        // A null pointer may be recorded like any other; there is nothing to move.
        if (node != nullptr && node->getParent() == nullptr) node->translate(offset, graphics::TransformSpace::Parent);
    }
}

}  // namespace model
}  // namespace ovra

namespace ovra {
namespace model {

// The objects are forgotten when their world announces its end: a first object tells the component
// which world to watch, when nobody has.
void Graphical::keep(graphics::IWorld& world, const Made& made) {
    if (world_ == nullptr) setWorld(&world);
    // A model's file mostly makes a handful of objects: room for them in one allocation.
    if (made_.empty()) made_.reserve(16);
    made_.push_back(made);
}

void Graphical::keepMade(graphics::IWorld& world, graphics::ISceneNode* node) {
    if (node == nullptr) return;
    Made made{&world, {}, Made::Kind::Node};
    made.node = node;
    keep(world, made);
}
void Graphical::keepMade(graphics::IWorld& world, graphics::IEntity* entity) {
    if (entity == nullptr) return;
    Made made{&world, {}, Made::Kind::Entity};
    made.entity = entity;
    keep(world, made);
}
void Graphical::keepMade(graphics::IWorld& world, graphics::ICamera* camera) {
    if (camera == nullptr) return;
    Made made{&world, {}, Made::Kind::Camera};
    made.camera = camera;
    keep(world, made);
}
void Graphical::keepMade(graphics::IWorld& world, graphics::ILight* light) {
    if (light == nullptr) return;
    Made made{&world, {}, Made::Kind::Light};
    made.light = light;
    keep(world, made);
}

void Graphical::destroyMade(Made::Kind kind) {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        if (it->kind != kind) continue;
        switch (kind) {
            case Made::Kind::Node:
                it->world->destroySceneNode(it->node);
                break;
            case Made::Kind::Entity:
                it->world->destroyEntity(it->entity);
                break;
            case Made::Kind::Camera:
                it->world->destroyCamera(it->camera);
                break;
            case Made::Kind::Light:
                it->world->destroyLight(it->light);
                break;
        }
    }
}

void Graphical::destroyWorldObjects() {
    sceneNodes.clear();
    entities.clear();
    lights.clear();
    // What hangs from a node goes before the node, so no object is left attached to a freed one.
    destroyMade(Made::Kind::Light);
    destroyMade(Made::Kind::Camera);
    destroyMade(Made::Kind::Entity);
    destroyMade(Made::Kind::Node);
    made_.clear();
}

std::size_t Graphical::numMade() const { return made_.size(); }

}  // namespace model
}  // namespace ovra
