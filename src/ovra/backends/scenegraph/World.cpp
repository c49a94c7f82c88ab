#include <ovra/backends/scenegraph/World.h>

#include <ovra/base/Math.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <cmath>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ovra {
namespace graphics {
namespace scenegraph {
namespace {

// Rounding noise such as -1.2e-08 prints as 0.
float clean(float value) { return std::fabs(value) < 1e-6f ? 0.0f : value; }

void printVector(std::ostream& out, const Vector3& v) {
    out << '(' << clean(v.x) << ", " << clean(v.y) << ", " << clean(v.z) << ')';
}

// Two spaces a level up to kMaxIndentDepth; deeper lines add their depth as "[depth] " instead, so
// that a deep hierarchy prints lines of bounded width (the output stays linear in its size).
constexpr std::size_t kMaxIndentDepth = 16;

void printIndent(std::ostream& out, std::size_t depth) {
    for (std::size_t i = 0; i < std::min(depth, kMaxIndentDepth); ++i) out << "  ";
    if (depth > kMaxIndentDepth) out << '[' << depth << "] ";
}

void printNodeLine(std::ostream& out, const SceneNode& node) {
    out << "node \"" << node.getName() << "\" position ";
    printVector(out, node.getPosition());
    const Quaternion q = node.getOrientation();
    if (q != Quaternion::kIdentity) {
        out << " orientation (" << clean(q.w) << ", " << clean(q.x) << ", " << clean(q.y) << ", " << clean(q.z) << ')';
    }
    if (node.getScale() != Vector3::kUnitScale) {
        out << " scale ";
        printVector(out, node.getScale());
    }
    out << " world ";
    printVector(out, node.getDerivedPosition());
    out << '\n';
}

void printEntityLine(std::ostream& out, const IEntity& entity) {
    out << "entity \"" << entity.getMeshName() << '"';
    if (!entity.getCastShadows()) out << " no shadows";
    out << '\n';
}

void printCameraLine(std::ostream& out, const ICamera& camera) {
    out << "camera \"" << camera.getName() << "\" "
        << (camera.getProjectionType() == ICamera::PT_ORTHOGRAPHIC ? "orthographic" : "perspective") << " fov "
        << clean(camera.getFOV() * Math::fRad2Deg) << " deg near " << camera.getNearClipDistance() << " far "
        << camera.getFarClipDistance() << " direction ";
    printVector(out, camera.getDerivedDirection());
    out << '\n';
}

void printLightLine(std::ostream& out, const ILight& light) {
    const Color c = light.getDiffuseColour();
    out << "light \"" << light.getName() << "\" " << ILight::typeName(light.getType()) << " diffuse (" << c.r << ", "
        << c.g << ", " << c.b << ')';
    if (light.getType() != ILight::LT_POINT) {
        out << " direction ";
        printVector(out, light.getDerivedDirection());
    }
    out << '\n';
}

// Room for one more item, growing by half again when full (a reserve of size() + 1 would copy
// the whole vector at every block): taken before the item is made, so that adding it cannot fail.
template <class Items>
void reserveOneMore(Items& items) {
    if (items.size() == items.capacity()) items.reserve(items.size() + items.size() / 2 + 8);
}

// The heap memory an object frees as it goes, fetched ahead of its destructor: a name longer than
// the string keeps in place, with the allocator's word before it.
void prefetchText(const std::string& text) {
    if (text.capacity() > 15) __builtin_prefetch(text.data() - sizeof(std::size_t), 1);
}
void prefetchHeld(const SceneNode& node) { prefetchText(node.getName()); }
void prefetchHeld(const Entity& entity) { prefetchText(entity.getMeshName()); }
void prefetchHeld(const Camera& camera) { prefetchText(camera.getName()); }
void prefetchHeld(const Light& light) { prefetchText(light.getName()); }

template <class T>
T* objectAt(const std::vector<T*>& objects, std::size_t index) {
    return index < objects.size() ? objects[index] : nullptr;
}

}  // namespace

template <class T>
void World::Pool<T>::addBlock() {
    reserveOneMore(blocks);
    reserveOneMore(byAddress);
    blocks.push_back(new Slot<T>[kBlock]);
    const Block block{blocks.back(), blocks.size() - 1};
    const auto at = std::upper_bound(byAddress.begin(), byAddress.end(), block, [](const Block& a, const Block& b) {
        return std::less<const Slot<T>*>()(a.slots, b.slots);
    });
    byAddress.insert(at, block);
}

template <class T>
inline std::uint32_t World::Pool<T>::takeNewSlot() {
    if (slotCount == blocks.size() * kBlock) addBlock();
    return static_cast<std::uint32_t>(slotCount++);
}

template <class T>
inline std::uint32_t World::Pool<T>::takeSlot() {
    if (!free.empty()) {
        const std::uint32_t number = free.back();
        free.pop_back();
        aliveAt[number] = static_cast<std::uint32_t>(alive.size());
        return number;
    }
    const std::uint32_t number = takeNewSlot();
    aliveAt.push_back(static_cast<std::uint32_t>(alive.size()));
    return number;
}

template <class T>
void World::Pool<T>::keepAliveLists() {
    list();  // `alive` made for every slot
    aliveAt.resize(slotCount);
    for (std::uint32_t n = 0; n < slotCount; ++n) aliveAt[n] = n;
    dense = false;
}

template <class T>
template <class... Args>
inline T* World::Pool<T>::make(Args&&... args) {
    if (!dense) return makeInFreedOrNew(std::forward<Args>(args)...);
    const std::uint32_t number = takeNewSlot();
    try {
        return new (&slotAt(number)->object) T(std::forward<Args>(args)...);
    } catch (...) {
        --slotCount;  // the slot was never used: the next object takes it
        throw;
    }
}

template <class T>
template <class... Args>
T* World::Pool<T>::makeInFreedOrNew(Args&&... args) {
    const std::uint32_t number = takeSlot();
    T* object = nullptr;
    try {
        object = new (&slotAt(number)->object) T(std::forward<Args>(args)...);
    } catch (...) {
        aliveAt[number] = kNotAlive;
        free.push_back(number);
        throw;
    }
    alive.push_back(object);
    return object;
}

template <class T>
std::uint32_t World::Pool<T>::slotNumberOf(const void* address) const {
    const auto* slot = static_cast<const Slot<T>*>(address);
    // The last block that starts at or before the address.
    const auto after = std::upper_bound(byAddress.begin(), byAddress.end(), slot, [](const Slot<T>* a, const Block& b) {
        return std::less<const Slot<T>*>()(a, b.slots);
    });
    if (after == byAddress.begin()) return kNotAlive;
    const Block& block = *std::prev(after);
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(block.slots);
    if (offset >= kBlock * sizeof(Slot<T>) || offset % sizeof(Slot<T>) != 0) return kNotAlive;
    return static_cast<std::uint32_t>(block.index * kBlock + offset / sizeof(Slot<T>));
}

template <class T>
template <class Interface>
T* World::Pool<T>::find(const Interface* object) const {
    if (object == nullptr) return nullptr;
    const std::uint32_t number = slotNumberOf(object);
    if (number == kNotAlive || number >= slotCount || !isAlive(number)) return nullptr;
    T* candidate = &slotAt(number)->object;
    return static_cast<const Interface*>(candidate) == object ? candidate : nullptr;
}

template <class T>
void World::Pool<T>::destroy(T* object) {
    if (dense) keepAliveLists();
    const std::uint32_t number = slotNumberOf(object);
    alive[aliveAt[number]] = nullptr;
    aliveAt[number] = kNotAlive;
    ++holes;
    object->~T();
    free.push_back(number);
}

template <class T>
const std::vector<T*>& World::Pool<T>::list() const {
    if (dense) {
        // Brought up to the objects made since it was last read.
        for (std::size_t n = alive.size(); n < slotCount; ++n) alive.push_back(&slotAt(std::uint32_t(n))->object);
        return alive;
    }
    if (holes == 0) return alive;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < alive.size(); ++i) {
        if (alive[i] == nullptr) continue;
        alive[kept] = alive[i];
        aliveAt[slotNumberOf(alive[kept])] = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    alive.resize(kept);
    holes = 0;
    return alive;
}

// A world's end goes block by block: the objects of a block, then the block. What the objects
// free (a node's name) is then given back to the allocator while it is still in the cache, before
// the block's free has it merge its free chunks (it did so over the whole heap at the first block,
// after every object of the world was gone, reading it all back from memory). Each object and what
// it holds are fetched a few slots ahead of the walk.
template <class T>
World::Pool<T>::Pool::~Pool() {
    constexpr std::size_t kObjectAhead = 8;
    constexpr std::size_t kHeldAhead = 4;
    if (std::is_same<T, Entity>::value && owningMemory == 0) {
        for (Slot<T>* block : blocks) delete[] block;
        return;
    }
    // Read once: an object's end may call out (to free its name), which could otherwise change it.
    const bool allAlive = dense;
    const std::uint32_t* const alivePlaces = aliveAt.data();
    const auto isLive = [&](std::size_t number) { return allAlive || alivePlaces[number] != kNotAlive; };
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        Slot<T>* const slots = blocks[b];
        const std::size_t first = b * kBlock;
        const std::size_t count = first < slotCount ? std::min(slotCount - first, kBlock) : 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kObjectAhead < count) {
                const char* ahead = reinterpret_cast<const char*>(&slots[i + kObjectAhead].object);
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(ahead + 64, 1);
                __builtin_prefetch(ahead + 128, 1);
            }
            if (i + kHeldAhead < count && isLive(first + i + kHeldAhead)) prefetchHeld(slots[i + kHeldAhead].object);
            if (isLive(first + i)) slots[i].object.~T();
        }
        delete[] blocks[b];
    }
}

World::World() = default;

// The objects point at each other but own nothing: they can go in any order. Whoever records them
// is told first, while they all still exist.
World::~World() {
    destroyedSignal_();
    destroyedSignal_.disconnect_all_slots();
}

Connection World::subscribeToDestroyedSignal(const DestroyedSignal::slot_type& slot) {
    return destroyedSignal_.connect(slot);
}

ILight* World::createLight() { return lights_.make(*this, nextSerial_++); }

ICamera* World::createCamera() { return cameras_.make(*this, nextSerial_++); }

ISceneNode* World::createSceneNode(const std::string& name) {
    SceneNode* node = nodes_.make(*this, nextSerial_++, name);
    indexName(nodesByName_, node);
    return node;
}

ISceneNode* World::createPlacedSceneNode(const std::string& name, ISceneNode* parent, const Vector3& position,
                                         const Quaternion& orientation, const Vector3& scale) {
    SceneNode* ours = parent != nullptr && typeid(*parent) == typeid(SceneNode) ? static_cast<SceneNode*>(parent) : nullptr;
    if (parent != nullptr && (ours == nullptr || &ours->getWorld() != this)) {
        return IWorld::createPlacedSceneNode(name, parent, position, orientation, scale);
    }
    SceneNode* node = nodes_.make(*this, nextSerial_++, name, SceneNode::Placement{ours, position, orientation, scale});
    indexName(nodesByName_, node);
    return node;
}

IEntity* World::createEntity(const std::string& meshName) { return entities_.make(*this, meshName, nextSerial_++); }

void World::destroySceneNode(ISceneNode* node) {
    SceneNode* ours = nodes_.find(node);
    if (ours == nullptr) return;
    ours->detachAll();
    unindexName(nodesByName_, ours, ours->getName());
    nodes_.destroy(ours);
}

void World::destroyEntity(IEntity* entity) {
    Entity* ours = entities_.find(entity);
    if (ours == nullptr) return;
    if (ours->getParentNode() != nullptr) ours->getParentNode()->detachEntity(ours);
    entities_.destroy(ours);
}

void World::destroyCamera(ICamera* camera) {
    Camera* ours = cameras_.find(camera);
    if (ours == nullptr) return;
    if (ours->getParentNode() != nullptr) ours->getParentNode()->detachCamera(ours);
    unindexName(camerasByName_, ours, ours->getName());
    cameras_.destroy(ours);
}

void World::destroyLight(ILight* light) {
    Light* ours = lights_.find(light);
    if (ours == nullptr) return;
    if (ours->getParentNode() != nullptr) ours->getParentNode()->detachLight(ours);
    unindexName(lightsByName_, ours, ours->getName());
    lights_.destroy(ours);
}

template <class T>
void World::indexName(LazyIndex<T>& index, T* object) {
    if (!index.built || object->getName().empty()) return;
    std::vector<T*>& named = index.byName[object->getName()];
    // Kept in the order of making, so that the first-made object of a name is found.
    const auto at = std::upper_bound(named.begin(), named.end(), object,
                                     [](const T* a, const T* b) { return a->getSerial() < b->getSerial(); });
    named.insert(at, object);
}

template <class T>
void World::unindexName(LazyIndex<T>& index, T* object, const std::string& name) {
    if (!index.built) return;
    const auto found = index.byName.find(name);
    if (found == index.byName.end()) return;
    std::vector<T*>& named = found->second;
    named.erase(std::remove(named.begin(), named.end(), object), named.end());
    if (named.empty()) index.byName.erase(found);
}

template <class T>
T* World::lookUp(LazyIndex<T>& index, const Pool<T>& objects, const std::string& name) {
    if (!index.built) {
        index.built = true;
        // In the order of making, so each name's list starts with its first-made object.
        for (T* object : objects.list()) {
            if (!object->getName().empty()) index.byName[object->getName()].push_back(object);
        }
    }
    const auto found = index.byName.find(name);
    return found == index.byName.end() ? nullptr : found->second.front();
}

void World::renamed(SceneNode* node, const std::string& previous) {
    unindexName(nodesByName_, node, previous);
    indexName(nodesByName_, node);
}

void World::renamed(Camera* camera, const std::string& previous) {
    unindexName(camerasByName_, camera, previous);
    indexName(camerasByName_, camera);
}

void World::renamed(Light* light, const std::string& previous) {
    unindexName(lightsByName_, light, previous);
    indexName(lightsByName_, light);
}

ISceneNode* World::findSceneNode(const std::string& name) const { return lookUp(nodesByName_, nodes_, name); }
ICamera* World::findCamera(const std::string& name) const { return lookUp(camerasByName_, cameras_, name); }
ILight* World::findLight(const std::string& name) const { return lookUp(lightsByName_, lights_, name); }

SceneNode* World::sceneNodeAt(std::size_t index) const { return objectAt(nodes_.list(), index); }
Entity* World::entityAt(std::size_t index) const { return objectAt(entities_.list(), index); }
Camera* World::cameraAt(std::size_t index) const { return objectAt(cameras_.list(), index); }
Light* World::lightAt(std::size_t index) const { return objectAt(lights_.list(), index); }

std::vector<SceneNode*> World::getTopLevelSceneNodes() const {
    std::vector<SceneNode*> result;
    for (SceneNode* node : nodes_.list()) {
        if (node->getParentNode() == nullptr) result.push_back(node);
    }
    return result;
}

void World::print(std::ostream& out) const {
    // Depth-first with an explicit stack: hierarchies may be deeper than the call stack allows.
    struct Item {
        const SceneNode* node;
        std::size_t depth;
    };
    std::vector<Item> pending;
    const std::vector<SceneNode*> roots = getTopLevelSceneNodes();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) pending.push_back({*it, 0});
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        const SceneNode& node = *item.node;
        printIndent(out, item.depth);
        printNodeLine(out, node);
        for (std::size_t i = 0; i < node.numAttachedEntities(); ++i) {
            printIndent(out, item.depth + 1);
            printEntityLine(out, *node.getAttachedEntity(i));
        }
        for (std::size_t i = 0; i < node.numAttachedCameras(); ++i) {
            printIndent(out, item.depth + 1);
            printCameraLine(out, *node.getAttachedCamera(i));
        }
        for (std::size_t i = 0; i < node.numAttachedLights(); ++i) {
            printIndent(out, item.depth + 1);
            printLightLine(out, *node.getAttachedLight(i));
        }
        for (std::size_t i = node.numChildren(); i > 0; --i) {
            pending.push_back({static_cast<const SceneNode*>(node.getChild(i - 1)), item.depth + 1});
        }
    }
    for (const Entity* entity : entities_.list()) {
        if (entity->getParentNode() == nullptr) printEntityLine(out, *entity);
    }
    for (const Camera* camera : cameras_.list()) {
        if (camera->getParentNode() == nullptr) printCameraLine(out, *camera);
    }
    for (const Light* light : lights_.list()) {
        if (light->getParentNode() == nullptr) printLightLine(out, *light);
    }
}

std::string World::toString() const {
    std::ostringstream out;
    print(out);
    return out.str();
}

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
