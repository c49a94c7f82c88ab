#include <ovra/model/graphics/DotSceneListener.h>

#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/base/TextCopy.h>
#include <ovra/model/detail/Plausibility.h>
#include <ovra/model/graphics/Graphical.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ovra {
namespace model {

using data::parser::dotscene::DotSceneParser;

namespace {

const char* const kDomain = "model";

__attribute__((always_inline)) inline bool progressWanted() { return logging::logger::instance().accepts(6); }

void progress(const std::string& text) { logging::logger::instance().log(6, kDomain, text); }

// The smallest rotation taking the unit vector `from` onto the unit vector `to`.
Quaternion rotationBetween(const Vector3& from, const Vector3& to) {
    const float d = from.dot(to);
    if (d >= 1.0f - 1e-6f) return Quaternion::kIdentity;
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3(1.0f, 0.0f, 0.0f).cross(from);
        if (axis.length() < 1e-6f) axis = Vector3(0.0f, 1.0f, 0.0f).cross(from);
        return Quaternion::fromAxisAngle(axis.normalisedCopy(), Math::fPi);
    }
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const Vector3 c = from.cross(to) / s;
    return Quaternion(s * 0.5f, c.x, c.y, c.z).normalisedCopy();
}

// Turns `node` by the smallest rotation that points its local `direction` at `point` (world
// space). False when the point is where the node is, or not a number.
bool turnToward(graphics::ISceneNode& node, const Vector3& point, const Vector3& direction) {
    const Vector3 offset = point - node.getDerivedPosition();
    const float distance = offset.length();
    if (!(distance > 1e-6f) || !std::isfinite(distance)) return false;
    const Quaternion current = node.getDerivedOrientation();
    const Vector3 facing = (current * direction.normalisedCopy()).normalisedCopy();
    const Quaternion turned = (rotationBetween(facing, offset / distance) * current).normalisedCopy();
    const graphics::ISceneNode* parent = node.getParent();
    const Quaternion parentOrientation = parent == nullptr ? Quaternion::kIdentity : parent->getDerivedOrientation();
    node.setOrientation((parentOrientation.conjugate() * turned).normalisedCopy());
    return true;
}

// The world-space point a look target without a node names; the file's world is the frame the
// instance's pose places.
Vector3 lookPoint(const graphics::ISceneNode& node, const DotSceneParser::LookTarget& target, const Pose& pose) {
    using Space = DotSceneParser::LookTarget::Space;
    switch (target.relativeTo) {
        case Space::World:
            return pose.transformPoint(target.position);
        case Space::Local:
            return node.getDerivedPosition() + node.getDerivedOrientation() * (node.getDerivedScale() * target.position);
        case Space::Parent:
            break;
    }
    const graphics::ISceneNode* parent = node.getParent();
    if (parent == nullptr) return pose.transformPoint(target.position);
    return parent->getDerivedPosition() + parent->getDerivedOrientation() * (parent->getDerivedScale() * target.position);
}

// Whether two names are equal. Inline and without a call for the short names of a file (4 to 16
// bytes: two loads from each end, which may overlap): a record's parent is mostly compared with
// the node made last before it is looked up.
inline bool sameName(const std::string& a, const std::string& b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto equalAt = [x, y](std::size_t at, auto word) {
        decltype(word) left;
        decltype(word) right;
        std::memcpy(&left, x + at, sizeof left);
        std::memcpy(&right, y + at, sizeof right);
        return left == right;
    };
    if (size >= 8 && size <= 16) return equalAt(0, std::uint64_t()) && equalAt(size - 8, std::uint64_t());
    if (size >= 4 && size < 8) return equalAt(0, std::uint32_t()) && equalAt(size - 4, std::uint32_t());
    return std::memcmp(x, y, size) == 0;
}

// A name the file gives a second object of one kind; the creator places it at the record's element.
void warnRepeatedName(const char* function, const char* kind, const std::string& name, const char* rest) {
    if (!logging::logger::instance().accepts(logging::kWarning)) return;
    logging::report(logging::kWarning, kDomain, std::string("DotSceneListener::") + function,
                    std::string(kind) + " name '" + name + "' is used again; " + rest);
}

void warnLookTarget(const std::string& node, const std::string& why) {
    if (!logging::logger::instance().accepts(logging::kWarning)) return;
    logging::report(logging::kWarning, kDomain, "DotSceneListener::processSceneNode",
                    "node '" + node + "' is not turned toward its look target: " + why);
}

// Records the user data of an object the Graphical recorded under `name`: a later object of a
// taken name gives none, so that the user data stays with what the name finds.
template <class T>
void recordUserData(Graphical::UserDataTable& table, const Graphical::Table<T>& objects, const std::string& name,
                    const T* object, const Graphical::UserData& userData) {
    if (userData.empty()) return;
    const auto* recorded = objects.find(name);
    if (recorded != nullptr && recorded->first == object) table.insert(name, userData);
}

}  // namespace

DotSceneListener::DotSceneListener(Graphical& graphical, const std::string& name)
    : graphical_(&graphical), name_(name), graphicsName_(name) {}

// The remembered entries of the other listener's tables are not the copy's.
DotSceneListener::DotSceneListener(const DotSceneListener& other)
    : trackingRecords_(other.trackingRecords_),
      pendingLooks_(other.pendingLooks_),
      sceneNodes_(other.sceneNodes_),
      entities_(other.entities_),
      cameras_(other.cameras_),
      lights_(other.lights_),
      world_(other.world_),
      pose_(other.pose_),
      graphical_(other.graphical_),
      name_(other.name_),
      graphicsName_(other.name_) {}

DotSceneListener& DotSceneListener::operator=(const DotSceneListener& other) {
    if (this == &other) return *this;
    trackingRecords_ = other.trackingRecords_;
    pendingLooks_ = other.pendingLooks_;
    sceneNodes_ = other.sceneNodes_;
    entities_ = other.entities_;
    cameras_ = other.cameras_;
    lights_ = other.lights_;
    world_ = other.world_;
    pose_ = other.pose_;
    graphical_ = other.graphical_;
    name_ = other.name_;
    graphicsName_ = other.name_;
    lineage_.clear();
    return *this;
}

DotSceneListener::~DotSceneListener() = default;

void DotSceneListener::reset(graphics::IWorld* world) {
    pendingLooks_.clear();  // they wait for nodes of the earlier load
    sceneNodes_.clear();
    entities_.clear();
    cameras_.clear();
    lights_.clear();
    lineage_.clear();
    world_ = world;
}

void DotSceneListener::reserve(std::size_t nodes, std::size_t entities, std::size_t cameras, std::size_t lights) {
    sceneNodes_.reserve(sceneNodes_.size() + nodes);
    entities_.reserve(entities_.size() + entities);
    cameras_.reserve(cameras_.size() + cameras);
    lights_.reserve(lights_.size() + lights);
    graphical_->reserveMade(nodes, entities, cameras, lights);
}

namespace {

void reportNoWorld(const char* function) {
    logging::report(logging::kError, kDomain, std::string("DotSceneListener::") + function,
                    "no graphics world; call reset() first");
}

}  // namespace

// Inline up to the report.
inline bool DotSceneListener::hasWorld(const char* function) const {
    if (world_ != nullptr) return true;
    reportNoWorld(function);
    return false;
}

namespace {

// Whether `entry` is a node's entry under `name`.
inline bool isNodeEntry(const DotSceneListener::SceneNodeTable::value_type* entry, const std::string& name) {
    return entry != nullptr && entry->second != nullptr && sameName(entry->first, name);
}

}  // namespace

// How many of the nearest remembered entries are tried before a lookup: a file nests its nodes a
// few levels deep.
constexpr std::size_t kLineageTried = 8;

// Inline up to the remembered entries, in each process operation: most records hang from one of
// them.
__attribute__((always_inline)) inline graphics::ISceneNode* DotSceneListener::findParent(const Parser::ObjectDesc& desc, const char* function,
                                                          const char* kind, std::size_t& kept) const {
    kept = 0;
    if (desc.parentNodeName == Parser::ROOT_NODE_NAME) return nullptr;
    const std::size_t nearest = lineage_.size();
    const std::size_t furthest = nearest > kLineageTried ? nearest - kLineageTried : 0;
    for (std::size_t at = nearest; at > furthest; --at) {
        const SceneNodeTable::value_type* entry = lineage_[at - 1].entry;
        if (isNodeEntry(entry, desc.parentNodeName)) {
            kept = at;
            return entry->second;
        }
    }
    return lookUpParent(desc, function, kind, kept);
}

// A parent found here starts the remembered entries again: the records after this one mostly hang
// from it too.
__attribute__((noinline)) graphics::ISceneNode* DotSceneListener::lookUpParent(const Parser::ObjectDesc& desc, const char* function,
                                                     const char* kind, std::size_t& kept) const {
    const HashedName name(desc.parentNodeName);
    const SceneNodeTable::value_type* found = sceneNodes_.findEntry(name);
    if (found != nullptr && found->second != nullptr) {
        lineage_.assign(1, KnownNode{found, name.hash()});
        kept = 1;
        return found->second;
    }
    if (logging::logger::instance().accepts(logging::kWarning)) {
        logging::report(logging::kWarning, kDomain, std::string("DotSceneListener::") + function,
                        "parent node '" + desc.parentNodeName + "' of " + kind + " '" + desc.name + "' is unknown; the " +
                            kind + " is attached to no node");
    }
    return nullptr;
}

void DotSceneListener::processSceneNode(const Parser::NodeDesc& d) {
    if (!hasWorld("processSceneNode")) return;
    const HashedName name(d.name);
    sceneNodes_.prefetch(name);  // recorded at the end, past the world's work
    // Exporters mostly name a node's entity as the node, and write it first among the node's
    // children: its slot is on its way when the entity comes (a wasted load otherwise).
    entities_.prefetch(name);
    // Built in a buffer kept from one node to the next, which starts with the prefix: the world
    // copies the name anyway.
    // Its end is copied over the last node's when both are as long (names one after another
    // mostly are).
    std::string& graphicsName = graphicsName_;
    const std::string& own = d.graphicalName;
    if (graphicsName.size() == name_.size() + own.size()) {
        copyText(&graphicsName[name_.size()], own.data(), own.size());
    } else {
        graphicsName.resize(name_.size());
        graphicsName.append(own);
    }
    if (progressWanted()) {
        progress("Processing scene node " + d.name + " (" + graphicsName + ") with parent node " + d.parentNodeName +
                 " (" + name_ + d.parentNodeName + ")");
    }
    std::size_t kept = 0;
    graphics::ISceneNode* parent = findParent(d, "processSceneNode", "node", kept);
    // A child follows its parent; only what hangs from the root is placed by the pose.
    graphics::ISceneNode* node =
        parent != nullptr ? world_->createPlacedSceneNode(graphicsName, parent, d.position, d.orientation, d.scale)
                          : world_->createPlacedSceneNode(graphicsName, nullptr, pose_.transformPoint(d.position),
                                                          pose_.transformOrientation(d.orientation), d.scale);
    graphical_->keepMade(*world_, node);
    detail::checkName("DotSceneListener::processSceneNode", "scene node", d.name);
    detail::checkWorldTransform("DotSceneListener::processSceneNode", d.name, *node);
    // A name used again (the parser warns where the file repeats it): what names it as parent from
    // now on hangs from the later node.
    const auto recorded = sceneNodes_.assign(name, node);
    lineage_.resize(kept);
    lineage_.push_back(KnownNode{recorded.first, name.hash()});
    if (!recorded.second) {
        warnRepeatedName("processSceneNode", "node", d.name,
                         "Graphical::getSceneNode finds the first, and what names it as parent from now on hangs "
                         "from this one");
    }
    graphical_->addSceneNode(node, d.graphicalName, parent == nullptr);
    recordUserData(graphical_->sceneNodeUserData, graphical_->sceneNodes, d.graphicalName, node, d.userData);
    if (d.lookTarget.given) applyLookTarget(node, d);
    if (!pendingLooks_.empty()) resolvePendingLooks(d.name, node);

    // The first waiting camera, by name, that tracks this node. A record whose camera has gone
    // (a listener reused after reset()) is dropped and does not count.
    for (auto record = trackingRecords_.begin(); record != trackingRecords_.end();) {
        if (record->second != d.name) {
            ++record;
            continue;
        }
        const auto* camera = cameras_.find(record->first);
        if (camera == nullptr || camera->first == nullptr) {
            if (logging::logger::instance().accepts(logging::kWarning)) {
                logging::report(logging::kWarning, kDomain, "DotSceneListener::processSceneNode",
                                "camera '" + record->first + "' tracking node '" + d.name +
                                    "' no longer exists; its tracking record is dropped");
            }
            record = trackingRecords_.erase(record);
            continue;
        }
        aimCamera(record->first, camera->first, node);
        trackingRecords_.erase(record);
        break;
    }
}

void DotSceneListener::applyLookTarget(graphics::ISceneNode* node, const Parser::NodeDesc& d) {
    const Parser::LookTarget& target = d.lookTarget;
    if (target.nodeName.empty()) {
        if (!turnToward(*node, lookPoint(*node, target, pose_), target.localDirection)) {
            warnLookTarget(d.name, "the point is where the node is");
        }
        return;
    }
    const SceneNodeTable::value_type* found = sceneNodes_.findEntry(target.nodeName);
    if (found == nullptr || found->second == nullptr) {
        pendingLooks_.emplace(target.nodeName, PendingLook{node, d.name, target});
        return;
    }
    if (!turnToward(*node, found->second->getDerivedPosition(), target.localDirection)) {
        warnLookTarget(d.name, "node '" + target.nodeName + "' is where it is");
    }
}

void DotSceneListener::resolvePendingLooks(const std::string& name, graphics::ISceneNode* target) {
    const auto waiting = pendingLooks_.equal_range(name);
    for (auto look = waiting.first; look != waiting.second; ++look) {
        if (!turnToward(*look->second.node, target->getDerivedPosition(), look->second.target.localDirection)) {
            warnLookTarget(look->second.nodeName, "node '" + name + "' is where it is");
        }
    }
    pendingLooks_.erase(waiting.first, waiting.second);
}

void DotSceneListener::aimCamera(const std::string& cameraName, graphics::ICamera* camera, graphics::ISceneNode* target) {
    const bool wanted = progressWanted();
    if (wanted) {
        progress("Setting track target for camera " + cameraName + " ...");
        progress("Camera info found. Acquiring camera...");
        progress("Got camera. Setting orientation...");
    }
    camera->lookAt(target->getPosition(graphics::TransformSpace::World));
    if (wanted) progress("Orientation was set up...");
}

void DotSceneListener::processEntity(const Parser::EntityDesc& d) {
    if (!hasWorld("processEntity")) return;
    // Mostly the name of the node made last, hashed already.
    const HashedName name = !lineage_.empty() && sameName(lineage_.back().entry->first, d.name)
                                ? HashedName(d.name, lineage_.back().hash)
                                : HashedName(d.name);
    entities_.prefetch(name);  // recorded at the end, past the world's work
    if (progressWanted()) {
        progress("Processing entity " + d.name + " (" + name_ + d.name + ") with parent node " + d.parentNodeName +
                 " (" + name_ + d.parentNodeName + ")");
    }
    graphics::IEntity* entity = world_->createEntity(d.meshName);
    graphical_->keepMade(*world_, entity);
    std::size_t kept = 0;
    graphics::ISceneNode* parent = findParent(d, "processEntity", "entity", kept);
    if (parent != nullptr) parent->attachEntity(entity);
    entity->setCastShadows(d.castShadows);
    if (!d.visible) entity->setVisible(false);
    if (!d.materialName.empty()) entity->setMaterialName(d.materialName);
    for (const Parser::SubEntityDesc& sub : d.subEntities) entity->setSubEntityMaterialName(sub.index, sub.materialName);
    graphical_->addEntity(entity, d.graphicalName, parent == nullptr);
    recordUserData(graphical_->entityUserData, graphical_->entities, d.graphicalName, entity, d.userData);
    if (!entities_.assignMade(name, entity, d.parentNodeName).second) {
        warnRepeatedName("processEntity", "entity", d.name, "Graphical::getEntity finds the first");
    }
}

void DotSceneListener::processCamera(const Parser::CameraDesc& d) {
    if (!hasWorld("processCamera")) return;
    const HashedName name(d.name);
    cameras_.prefetch(name);  // recorded at the end, past the world's work
    if (progressWanted()) progress("Processing camera " + d.name + " with parent node " + d.parentNodeName);
    detail::checkName("DotSceneListener::processCamera", "camera", d.name);
    detail::checkCamera("DotSceneListener::processCamera", d);
    graphics::ICamera* camera = world_->createCamera();
    graphical_->keepMade(*world_, camera);
    std::size_t kept = 0;
    graphics::ISceneNode* parent = findParent(d, "processCamera", "camera", kept);
    if (parent != nullptr) parent->attachCamera(camera);
    camera->setName(d.name);
    camera->setFOV(d.fov * Math::fDeg2Rad);
    camera->setAspectRatio(d.aspectRatio);
    camera->setProjectionType(d.projectionType);
    camera->setNearClipDistance(d.nearClipDistance);
    camera->setFarClipDistance(d.farClipDistance);
    Movable& movable = *camera;
    movable.setPosition(parent != nullptr ? Vector3(0.0f, 0.0f, 0.0f) : pose_.position);
    movable.setOrientation(parent != nullptr ? Quaternion::kIdentity : pose_.orientation);
    if (!d.trackTarget.empty()) {
        // Resolved only by a node processed from now on: a target that came earlier leaves the
        // camera as it is (the creator reports such records after the load).
        if (progressWanted()) progress("Saving tracking record for camera " + d.name + " ... ");
        trackingRecords_.emplace(d.name, d.trackTarget);
    }
    if (!cameras_.assignMade(name, camera, d.parentNodeName).second) {
        warnRepeatedName("processCamera", "camera", d.name, "the graphics world's findCamera finds the first");
    }
    // Cameras are not recorded in the Graphical: the first camera of a name keeps its user data.
    if (!d.userData.empty()) graphical_->cameraUserData.insert(d.graphicalName, d.userData);
}

void DotSceneListener::processLight(const Parser::LightDesc& d) {
    if (!hasWorld("processLight")) return;
    const HashedName name(d.name);
    lights_.prefetch(name);  // recorded at the end, past the world's work
    if (progressWanted()) {
        progress("Processing light " + d.name + " (" + name_ + d.name + ") with parent node " + d.parentNodeName +
                 " (" + name_ + d.parentNodeName + ")");
    }
    detail::checkName("DotSceneListener::processLight", "light", d.name);
    detail::checkLight("DotSceneListener::processLight", d);
    graphics::ILight* light = world_->createLight();
    graphical_->keepMade(*world_, light);
    std::size_t kept = 0;
    graphics::ISceneNode* parent = findParent(d, "processLight", "light", kept);
    if (parent != nullptr) parent->attachLight(light);
    graphical_->addLight(light, d.graphicalName, parent == nullptr);
    recordUserData(graphical_->lightUserData, graphical_->lights, d.graphicalName, light, d.userData);
    light->setName(d.name);
    light->setType(d.type);
    light->setCastShadows(d.castShadows);
    if (progressWanted()) progress(d.castShadows ? "  light casts shadows" : "  light doesn't cast shadows");
    light->setDiffuseColour(d.diffuseColour);
    light->setSpecularColour(d.specularColour);
    light->setAttenuation(d.attenuationRange, d.attenuationConstant, d.attenuationLinear, d.attenuationQuadratic);
    if (d.type == graphics::ILight::LT_SPOTLIGHT) {
        light->setSpotlightRange(d.spotInnerAngle, d.spotOuterAngle, d.spotFalloff);
    }
    if (d.type != graphics::ILight::LT_POINT) {
        light->setDirection(parent != nullptr ? d.direction : pose_.transformDirection(d.direction));
    }
    if (!d.visible) light->setVisible(false);
    if (!lights_.assignMade(name, light, d.parentNodeName).second) {
        warnRepeatedName("processLight", "light", d.name, "Graphical::getLight finds the first");
    }
}

void DotSceneListener::processScene(const Parser::SceneDesc& d) {
    if (!hasWorld("processScene")) return;
    if (d.ambientColour) world_->setAmbientLight(*d.ambientColour);
    if (d.backgroundColour) world_->setBackgroundColour(*d.backgroundColour);
    if (d.fog) world_->setFog(*d.fog);
    for (const Parser::ExternalDesc& external : d.externals) {
        graphical_->externals.push_back(Graphical::External{external.type, external.file});
    }
    graphical_->sceneUserData.insert(graphical_->sceneUserData.end(), d.userData.begin(), d.userData.end());
}

}  // namespace model
}  // namespace ovra
