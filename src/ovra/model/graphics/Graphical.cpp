/*
 * Keeps two separate records of a model's graphics objects: tables by name, which the lookups,
 * getMovables() and translate() read, and the made lists, whose entries carry their own world and
 * serve destroyWorldObjects(). The add methods fill the tables alone, so an object that was added
 * but not given to keepMade() is forgotten at the end, not destroyed. The subscription made in
 * setWorld() leads to worldDestroyed(), which drops pointers without asking the world to destroy
 * anything.
 */
#include <ovra/model/graphics/Graphical.h>

#include <ovra/base/Logger.h>

#include <algorithm>

namespace ovra {
namespace model {
namespace {

void writeAdd(const char* operation, const std::string& name) {
    logging::logger::instance().log(6, "model", std::string("Graphical::") + operation + "(" + name + ")");
}

// Inline up to the question whether anybody listens: the line is built in writeAdd() only.
inline void logAdd(const char* operation, const std::string& name) {
    if (logging::logger::instance().accepts(6)) writeAdd(operation, name);
}

// Null means either that the name is unknown or that a null pointer was recorded under it; the
// caller cannot tell which.
template <class T>
T* lookUp(const Graphical::Table<T>& table, const std::string& name) {
    const auto* entry = table.find(name);
    return entry == nullptr ? nullptr : entry->first;
}

// remove_if keeps the survivors in their order, which destroyAll() relies on to go newest first.
template <class T, class Belongs>
void forgetIf(std::vector<T>& made, Belongs belongs) {
    made.erase(std::remove_if(made.begin(), made.end(), belongs), made.end());
}

// Each object goes back through the world stored beside it, which need not be the watched one.
// Objects made as 1, 2, 3 are destroyed as 3, 2, 1.
template <class T, class Destroy>
void destroyAll(std::vector<T>& made, Destroy destroy) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) (it->world->*destroy)(it->object);
    made.clear();
}

}  // namespace

Graphical::Graphical() = default;
Graphical::~Graphical() = default;

void Graphical::setWorld(graphics::IWorld* world) {
    // The old subscription goes first, also when the new world is null. Objects already recorded
    // stay as they are.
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
    // unique() drops only neighbouring duplicates, hence the sort. A node recorded under two names
    // comes out once, and the result is in address order, not name order.
    std::sort(movables.begin(), movables.end());
    movables.erase(std::unique(movables.begin(), movables.end()), movables.end());
    return movables;
}

void Graphical::worldDestroyed() {
    // Announced while the tables are still filled, so the objects can still be looked up by name
    // during the announcement.
    if (!announceObjectsLost()) {
        logging::logger::instance().log(3, "model",
                                        "Graphical: the graphics world is going away before the component; its "
                                        "objects are forgotten");
    }
    // Table entries do not say which world they belong to, so all of them go; the made lists do,
    // and keep the objects of other worlds. User data stays.
    sceneNodes.clear();
    entities.clear();
    lights.clear();
    const auto ofThisWorld = [this](const auto& made) { return made.world == world_; };
    forgetIf(madeNodes_, ofThisWorld);
    forgetIf(madeEntities_, ofThisWorld);
    forgetIf(madeCameras_, ofThisWorld);
    forgetIf(madeLights_, ofThisWorld);
    // Only now, because ofThisWorld reads world_ through this: cleared earlier, it would match no
    // entry and leave pointers into the dead world. With null here, the next keepMade() starts
    // watching its world.
    world_ = nullptr;
    worldConnection_.disconnect();
}

void Graphical::addSceneNode(graphics::ISceneNode* node, const std::string& name, bool topLevel) {
    logAdd("addSceneNode", name);
    sceneNodes.append(name, std::make_pair(node, topLevel));
}

void Graphical::addEntity(graphics::IEntity* entity, const std::string& name, bool topLevel) {
    logAdd("addEntity", name);
    entities.append(name, std::make_pair(entity, topLevel));
}

void Graphical::addLight(graphics::ILight* light, const std::string& name, bool topLevel) {
    logAdd("addLight", name);
    lights.append(name, std::make_pair(light, topLevel));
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

// A node without user data and a node without this property both give null.
const std::string* Graphical::getSceneNodeProperty(const std::string& node, const std::string& property) const {
    const UserData* userData = getSceneNodeUserData(node);
    const UserProperty* found = userData == nullptr ? nullptr : data::parser::dotscene::findProperty(*userData, property);
    return found == nullptr ? nullptr : &found->value;
}

// A node with a parent is skipped even if that parent is not recorded here. Moving a child along
// with its recorded root by (1, 0, 0) would carry it by 2.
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

// The tables are emptied first, so no lookup can return an object already destroyed. The watched
// world stays watched, and a second call finds nothing to destroy.
void Graphical::destroyWorldObjects() {
    sceneNodes.clear();
    entities.clear();
    lights.clear();
    // What hangs from a node goes before the node, so no object is left attached to a freed one.
    destroyAll(madeLights_, &graphics::IWorld::destroyLight);
    destroyAll(madeCameras_, &graphics::IWorld::destroyCamera);
    destroyAll(madeEntities_, &graphics::IWorld::destroyEntity);
    destroyAll(madeNodes_, &graphics::IWorld::destroySceneNode);
}

// The counts come on top of what is kept: with 3 nodes kept, a nodeCount of 10 asks for room for
// 13.
void Graphical::reserveMade(std::size_t nodeCount, std::size_t entityCount, std::size_t cameraCount,
                            std::size_t lightCount) {
    madeNodes_.reserve(madeNodes_.size() + nodeCount);
    madeEntities_.reserve(madeEntities_.size() + entityCount);
    madeCameras_.reserve(madeCameras_.size() + cameraCount);
    madeLights_.reserve(madeLights_.size() + lightCount);
}

// Counts the made lists, not the tables: cameras are included, objects merely added by name are
// not.
std::size_t Graphical::numMade() const {
    return madeNodes_.size() + madeEntities_.size() + madeCameras_.size() + madeLights_.size();
}

}  // namespace model
}  // namespace ovra
