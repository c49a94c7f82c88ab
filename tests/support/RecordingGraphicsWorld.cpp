/*
 * Turns calls on a fake graphics world into text lines and keeps just enough state for the getters
 * to answer. A create call logs itself, then builds an object that holds a reference back to the
 * world; the object's setters log through record() with their label in front and then store the
 * value. Labels are fixed at creation, so the log stays traceable after a rename. Nodes, entities,
 * cameras and lights are owned by the world's vectors, while parent and child links between them
 * are plain pointers.
 */
#include "support/RecordingGraphicsWorld.h"

#include <algorithm>
#include <sstream>

namespace ovra {
namespace test {
namespace {

std::string text(const Vector3& v) {
    std::ostringstream out;
    out << v.x << ", " << v.y << ", " << v.z;
    return out.str();
}

// Writes w first, then x, y, z, so an expected call in a test must list the components in that
// order.
std::string text(const Quaternion& q) {
    std::ostringstream out;
    out << q.w << ", " << q.x << ", " << q.y << ", " << q.z;
    return out.str();
}

std::string text(const Color& c) {
    std::ostringstream out;
    out << c.r << ", " << c.g << ", " << c.b << ", " << c.a;
    return out.str();
}

// Joins one or more floats with the stream's default six significant digits, so 0.87266463 is
// written as 0.872665. The fold adds a comma before each further value; with a single argument it
// expands to nothing.
template <class... Floats>
std::string numbers(float first, Floats... rest) {
    std::ostringstream out;
    out << first;
    ((out << ", " << rest), ...);
    return out.str();
}

// Takes the result of a dynamic_cast, so a null pointer and an object of a foreign class both
// appear as null in the log. The static string lets a reference be returned in either case.
template <class T>
const std::string& labelOf(const T* object) {
    static const std::string none = "null";
    return object == nullptr ? none : object->label();
}

template <class T>
T* byLabel(const std::vector<std::unique_ptr<T>>& objects, const std::string& label) {
    for (const auto& object : objects) {
        if (object->label() == label) return object.get();
    }
    return nullptr;
}

// Compares the current name, which setName() can change, whereas byLabel() uses the label fixed at
// creation. In both, the first match in creation order wins.
template <class T>
T* byName(const std::vector<std::unique_ptr<T>>& objects, const std::string& name) {
    for (const auto& object : objects) {
        if (object->getName() == name) return object.get();
    }
    return nullptr;
}

template <class T>
auto* itemAt(const std::vector<T*>& items, std::size_t index) {
    return index < items.size() ? items[index] : nullptr;
}

}  // namespace

// Defined here, where all four nested classes are complete, because destroying the unique_ptr
// vectors needs their full definitions.
RecordingGraphicsWorld::RecordingGraphicsWorld() = default;
RecordingGraphicsWorld::~RecordingGraphicsWorld() = default;

// The label is numbered before the push, so the first light is light1 and the second light2. The
// unique_ptr keeps the object's address stable when the vector grows, which the returned pointer
// and the attachment lists depend on.
graphics::ILight* RecordingGraphicsWorld::createLight() {
    record("createLight()");
    lights_.push_back(std::make_unique<Light>(*this, "light" + std::to_string(lights_.size() + 1)));
    return lights_.back().get();
}

graphics::ICamera* RecordingGraphicsWorld::createCamera() {
    record("createCamera()");
    cameras_.push_back(std::make_unique<Camera>(*this, "camera" + std::to_string(cameras_.size() + 1)));
    return cameras_.back().get();
}

// A repeated name isn't rejected: a second node with the same label is made, and node() keeps
// returning the first.
graphics::ISceneNode* RecordingGraphicsWorld::createSceneNode(const std::string& name) {
    record("createSceneNode(" + name + ")");
    nodes_.push_back(std::make_unique<Node>(*this, name));
    return nodes_.back().get();
}

// The log line carries the mesh name, while later calls on the object carry its label, such as
// entity1.
graphics::IEntity* RecordingGraphicsWorld::createEntity(const std::string& meshName) {
    record("createEntity(" + meshName + ")");
    entities_.push_back(std::make_unique<Entity>(*this, "entity" + std::to_string(entities_.size() + 1), meshName));
    return entities_.back().get();
}

graphics::ISceneNode* RecordingGraphicsWorld::findSceneNode(const std::string& name) const { return byName(nodes_, name); }
graphics::ICamera* RecordingGraphicsWorld::findCamera(const std::string& name) const { return byName(cameras_, name); }
graphics::ILight* RecordingGraphicsWorld::findLight(const std::string& name) const { return byName(lights_, name); }

// The dot is part of the prefix, so asking for camera1 does not also match a line such as
// camera10.setFOV(1). A line shorter than the prefix simply compares unequal.
std::vector<std::string> RecordingGraphicsWorld::callsOn(const std::string& label) const {
    std::vector<std::string> result;
    const std::string prefix = label + ".";
    for (const std::string& call : calls_) {
        if (call.compare(0, prefix.size(), prefix) == 0) result.push_back(call.substr(prefix.size()));
    }
    return result;
}

RecordingGraphicsWorld::Node* RecordingGraphicsWorld::node(const std::string& label) const { return byLabel(nodes_, label); }
RecordingGraphicsWorld::Camera* RecordingGraphicsWorld::camera(const std::string& label) const {
    return byLabel(cameras_, label);
}
RecordingGraphicsWorld::Light* RecordingGraphicsWorld::light(const std::string& label) const { return byLabel(lights_, label); }
RecordingGraphicsWorld::Entity* RecordingGraphicsWorld::entity(const std::string& label) const {
    return byLabel(entities_, label);
}

// --- Node

RecordingGraphicsWorld::Node::Node(RecordingGraphicsWorld& world, std::string label)
    : world_(world), label_(std::move(label)) {}

// The hook's argument is the previous name, so the new one is read through getName().
void RecordingGraphicsWorld::Node::nameChanged(const std::string&) { world_.record(label_ + ".setName(" + getName() + ")"); }

void RecordingGraphicsWorld::Node::setPosition(const Vector3& position) {
    world_.record(label_ + ".setPosition(" + text(position) + ")");
    position_ = position;
}

void RecordingGraphicsWorld::Node::setOrientation(const Quaternion& orientation) {
    world_.record(label_ + ".setOrientation(" + text(orientation) + ")");
    orientation_ = orientation;
}

// Adds positions up the parent chain: a node at (0, 2, 0) under a root at (1, 0, 0) gives (1, 2,
// 0). The chain must be free of cycles or the recursion does not end.
Vector3 RecordingGraphicsWorld::Node::getDerivedPosition() const {
    return parent_ == nullptr ? position_ : parent_->getDerivedPosition() + position_;
}

// Unlike the overload without arguments, this one is logged, with the space as its enum number.
// World, or a value outside the three cases, leaves the switch and gets the derived position.
Vector3 RecordingGraphicsWorld::Node::getPosition(graphics::TransformSpace space) const {
    world_.record(label_ + ".getPosition(" + std::to_string(static_cast<int>(space)) + ")");
    switch (space) {
        case graphics::TransformSpace::Local:
            return Vector3();
        case graphics::TransformSpace::Parent:
            return position_;
        case graphics::TransformSpace::World:
            break;
    }
    return getDerivedPosition();
}

void RecordingGraphicsWorld::Node::addChildNode(graphics::ISceneNode* child) {
    auto* node = dynamic_cast<Node*>(child);
    world_.record(label_ + ".addChildNode(" + labelOf(node) + ")");
    if (node == nullptr) return;
    // The child leaves its current parent's list before joining this one. Adding it again to the
    // same parent therefore moves it to the end instead of listing it twice.
    if (node->parent_ != nullptr) {
        auto& siblings = node->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    }
    node->parent_ = this;
    children_.push_back(node);
}

// The attempt is logged before the null check, so attaching null still leaves a line ending in
// attachEntity(null) but changes no state. attachCamera() and attachLight() follow the same steps.
void RecordingGraphicsWorld::Node::attachEntity(graphics::IEntity* entity) {
    auto* object = dynamic_cast<Entity*>(entity);
    world_.record(label_ + ".attachEntity(" + labelOf(object) + ")");
    if (object == nullptr) return;
    object->parent = this;
    entities_.push_back(object);
}

void RecordingGraphicsWorld::Node::attachCamera(graphics::ICamera* camera) {
    auto* object = dynamic_cast<Camera*>(camera);
    world_.record(label_ + ".attachCamera(" + labelOf(object) + ")");
    if (object == nullptr) return;
    object->parent = this;
    cameras_.push_back(object);
}

void RecordingGraphicsWorld::Node::attachLight(graphics::ILight* light) {
    auto* object = dynamic_cast<Light*>(light);
    world_.record(label_ + ".attachLight(" + labelOf(object) + ")");
    if (object == nullptr) return;
    object->parent = this;
    lights_.push_back(object);
}

void RecordingGraphicsWorld::Node::setScale(const Vector3& scale) {
    world_.record(label_ + ".setScale(" + text(scale) + ")");
    scale_ = scale;
}

// Positions compose without rotation or scale here, so an offset is simply added whichever space
// is passed; the space only reaches the log.
void RecordingGraphicsWorld::Node::translate(const Vector3& offset, graphics::TransformSpace space) {
    world_.record(label_ + ".translate(" + text(offset) + ", " + std::to_string(static_cast<int>(space)) + ")");
    position_ += offset;
}

graphics::ISceneNode* RecordingGraphicsWorld::Node::getChild(std::size_t index) const { return itemAt(children_, index); }
graphics::IEntity* RecordingGraphicsWorld::Node::getAttachedEntity(std::size_t index) const {
    return itemAt(entities_, index);
}
graphics::ICamera* RecordingGraphicsWorld::Node::getAttachedCamera(std::size_t index) const {
    return itemAt(cameras_, index);
}
graphics::ILight* RecordingGraphicsWorld::Node::getAttachedLight(std::size_t index) const {
    return itemAt(lights_, index);
}

// --- Entity

RecordingGraphicsWorld::Entity::Entity(RecordingGraphicsWorld& world, std::string label, std::string mesh)
    : world_(world), label_(std::move(label)), mesh_(std::move(mesh)) {}

// std::to_string promotes the bool to int, so the log shows 1 or 0 rather than true or false.
void RecordingGraphicsWorld::Entity::setCastShadows(bool castShadows) {
    world_.record(label_ + ".setCastShadows(" + std::to_string(castShadows) + ")");
    castShadows_ = castShadows;
}

// --- Camera

RecordingGraphicsWorld::Camera::Camera(RecordingGraphicsWorld& world, std::string label)
    : world_(world), label_(std::move(label)) {}

void RecordingGraphicsWorld::Camera::nameChanged(const std::string&) {
    world_.record(label_ + ".setName(" + getName() + ")");
}

void RecordingGraphicsWorld::Camera::setPosition(const Vector3& position) {
    world_.record(label_ + ".setPosition(" + text(position) + ")");
    position_ = position;
}

void RecordingGraphicsWorld::Camera::setOrientation(const Quaternion& orientation) {
    world_.record(label_ + ".setOrientation(" + text(orientation) + ")");
    orientation_ = orientation;
}

void RecordingGraphicsWorld::Camera::setProjectionType(int type) {
    world_.record(label_ + ".setProjectionType(" + std::to_string(type) + ")");
    projection_ = type;
}

void RecordingGraphicsWorld::Camera::setNearClipDistance(float distance) {
    world_.record(label_ + ".setNearClipDistance(" + numbers(distance) + ")");
    near_ = distance;
}

void RecordingGraphicsWorld::Camera::setFarClipDistance(float distance) {
    world_.record(label_ + ".setFarClipDistance(" + numbers(distance) + ")");
    far_ = distance;
}

void RecordingGraphicsWorld::Camera::setFOV(float radians) {
    world_.record(label_ + ".setFOV(" + numbers(radians) + ")");
    fov_ = radians;
}

void RecordingGraphicsWorld::Camera::setAspectRatio(float ratio) {
    world_.record(label_ + ".setAspectRatio(" + numbers(ratio) + ")");
    aspect_ = ratio;
}

// Keeps the point without turning the camera: orientation_ stays as it was last set.
void RecordingGraphicsWorld::Camera::lookAt(const Vector3& worldPoint) {
    world_.record(label_ + ".lookAt(" + text(worldPoint) + ")");
    lookedAt.push_back(worldPoint);
}

// --- Light

RecordingGraphicsWorld::Light::Light(RecordingGraphicsWorld& world, std::string label)
    : world_(world), label_(std::move(label)) {}

void RecordingGraphicsWorld::Light::nameChanged(const std::string&) {
    world_.record(label_ + ".setName(" + getName() + ")");
}

void RecordingGraphicsWorld::Light::setType(int type) {
    world_.record(label_ + ".setType(" + std::to_string(type) + ")");
    type_ = type;
}

void RecordingGraphicsWorld::Light::setCastShadows(bool castShadows) {
    world_.record(label_ + ".setCastShadows(" + std::to_string(castShadows) + ")");
    castShadows_ = castShadows;
}

void RecordingGraphicsWorld::Light::setDiffuseColour(const Color& colour) {
    world_.record(label_ + ".setDiffuseColour(" + text(colour) + ")");
    diffuse_ = colour;
}

void RecordingGraphicsWorld::Light::setSpecularColour(const Color& colour) {
    world_.record(label_ + ".setSpecularColour(" + text(colour) + ")");
    specular_ = colour;
}

void RecordingGraphicsWorld::Light::setAttenuation(float range, float constant, float linear, float quadratic) {
    world_.record(label_ + ".setAttenuation(" + numbers(range, constant, linear, quadratic) + ")");
    attenuation_[0] = range;
    attenuation_[1] = constant;
    attenuation_[2] = linear;
    attenuation_[3] = quadratic;
}

void RecordingGraphicsWorld::Light::setSpotlightRange(float innerAngle, float outerAngle, float falloff) {
    world_.record(label_ + ".setSpotlightRange(" + numbers(innerAngle, outerAngle, falloff) + ")");
    spot_[0] = innerAngle;
    spot_[1] = outerAngle;
    spot_[2] = falloff;
}

void RecordingGraphicsWorld::Light::setDirection(const Vector3& direction) {
    world_.record(label_ + ".setDirection(" + text(direction) + ")");
    direction_ = direction;
}

// A light stores no position of its own, so it reports its node's, or a default Vector3 while
// unattached.
Vector3 RecordingGraphicsWorld::Light::getDerivedPosition() const {
    return parent == nullptr ? Vector3() : parent->getDerivedPosition();
}

}  // namespace test
}  // namespace ovra
