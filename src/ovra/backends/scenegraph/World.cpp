#include <ovra/backends/scenegraph/World.h>

#include <ovra/base/Math.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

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

template <class Objects>
auto* objectAt(const Objects& objects, std::size_t index) {
    using T = typename Objects::value_type;
    return index < objects.size() ? const_cast<T*>(&objects[index]) : static_cast<T*>(nullptr);
}

}  // namespace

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

ILight* World::createLight() {
    lights_.emplace_back(*this, nextSerial_++);
    return &lights_.back();
}

ICamera* World::createCamera() {
    cameras_.emplace_back(*this, nextSerial_++);
    return &cameras_.back();
}

ISceneNode* World::createSceneNode(const std::string& name) {
    nodes_.emplace_back(*this, nextSerial_++);
    SceneNode* node = &nodes_.back();
    node->setName(name);
    return node;
}

IEntity* World::createEntity(const std::string& meshName) {
    entities_.emplace_back(*this, meshName, nextSerial_++);
    return &entities_.back();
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
T* World::lookUp(LazyIndex<T>& index, const Store<T>& objects, const std::string& name) {
    if (!index.built) {
        index.built = true;
        // In the order of making, so each name's list starts with its first-made object.
        for (const T& object : objects) {
            if (!object.getName().empty()) index.byName[object.getName()].push_back(const_cast<T*>(&object));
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

SceneNode* World::sceneNodeAt(std::size_t index) const { return objectAt(nodes_, index); }
Entity* World::entityAt(std::size_t index) const { return objectAt(entities_, index); }
Camera* World::cameraAt(std::size_t index) const { return objectAt(cameras_, index); }
Light* World::lightAt(std::size_t index) const { return objectAt(lights_, index); }

std::vector<SceneNode*> World::getTopLevelSceneNodes() const {
    std::vector<SceneNode*> result;
    for (const SceneNode& node : nodes_) {
        if (node.getParentNode() == nullptr) result.push_back(const_cast<SceneNode*>(&node));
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
    for (const Entity& entity : entities_) {
        if (entity.getParentNode() == nullptr) printEntityLine(out, entity);
    }
    for (const Camera& camera : cameras_) {
        if (camera.getParentNode() == nullptr) printCameraLine(out, camera);
    }
    for (const Light& light : lights_) {
        if (light.getParentNode() == nullptr) printLightLine(out, light);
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
