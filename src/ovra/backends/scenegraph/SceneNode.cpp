#include <ovra/backends/scenegraph/SceneNode.h>

#include <ovra/backends/scenegraph/Camera.h>
#include <ovra/backends/scenegraph/Entity.h>
#include <ovra/backends/scenegraph/Light.h>
#include <ovra/backends/scenegraph/World.h>
#include <ovra/base/Logger.h>

#include <algorithm>
#include <typeinfo>

namespace ovra {
namespace graphics {
namespace scenegraph {
namespace {

const char* const kDomain = "graphics.scenegraph";

void logError(const char* reporter, const std::string& message) {
    logging::report(logging::kError, kDomain, reporter, message);
}

// Component-wise division that leaves a component alone where the divisor is zero.
Vector3 divideBy(const Vector3& v, const Vector3& d) {
    return {d.x != 0.0f ? v.x / d.x : v.x, d.y != 0.0f ? v.y / d.y : v.y, d.z != 0.0f ? v.z / d.z : v.z};
}

// The object as this backend's class, or null for null or an object of another implementation.
// The classes are final, so comparing the dynamic type is exact, and cheaper than dynamic_cast.
template <class Concrete, class Interface>
Concrete* asOurs(Interface* object) {
    if (object == nullptr || typeid(*object) != typeid(Concrete)) return nullptr;
    return static_cast<Concrete*>(object);
}

}  // namespace

// Inline, so that making a placed node takes no call for either.
inline void SceneNode::compose() const {
    if (parent_ == nullptr) {
        derivedPosition_ = position_;
        derivedOrientation_ = orientation_;
        derivedScale_ = scale_;
    } else {
        const SceneNode& parent = *parent_;
        derivedOrientation_ = parent.derivedOrientation_ * orientation_;
        derivedScale_ = parent.derivedScale_ * scale_;
        derivedPosition_ = parent.derivedPosition_ + parent.derivedOrientation_ * (parent.derivedScale_ * position_);
    }
    stale_ = false;
}

inline void SceneNode::appendChild(SceneNode* child) {
    child->parent_ = this;
    child->previousSibling_ = lastChild_;
    child->nextSibling_ = nullptr;
    if (lastChild_ != nullptr) {
        lastChild_->nextSibling_ = child;
    } else {
        firstChild_ = child;
    }
    lastChild_ = child;
    ++numChildren_;
}

SceneNode::SceneNode(World& world, std::size_t serial, const std::string& name)
    : ISceneNode(name), world_(world), serial_(serial) {}

SceneNode::SceneNode(World& world, std::size_t serial, const std::string& name, const Placement& placement)
    : ISceneNode(name),
      world_(world),
      serial_(serial),
      position_(placement.position),
      orientation_(placement.orientation.normalisedCopy()),
      scale_(placement.scale) {
    // A new node has no children, so it cannot be an ancestor of its parent.
    if (placement.parent != nullptr) placement.parent->appendChild(this);
    // Its derived transform is mostly asked for next (a loader checks that it is finite): computed
    // now, while the parent's is at hand, unless the parent's is out of date itself.
    if (parent_ == nullptr || !parent_->stale_) compose();
}

void SceneNode::nameChanged(const std::string& previous) { world_.renamed(this, previous); }

void SceneNode::setPosition(const Vector3& position) {
    position_ = position;
    invalidate();
}

void SceneNode::setOrientation(const Quaternion& orientation) {
    orientation_ = orientation.normalisedCopy();
    invalidate();
}

void SceneNode::setScale(const Vector3& scale) {
    scale_ = scale;
    invalidate();
}

Vector3 SceneNode::getDerivedPosition() const {
    update();
    return derivedPosition_;
}

Quaternion SceneNode::getDerivedOrientation() const {
    update();
    return derivedOrientation_;
}

Vector3 SceneNode::getDerivedScale() const {
    update();
    return derivedScale_;
}

bool SceneNode::hasFiniteWorldTransform() const {
    update();
    // A product with zero is zero for a finite value and not a number for an infinite one or one
    // that is not a number: one comparison for all ten values.
    const Vector3& p = derivedPosition_;
    const Quaternion& q = derivedOrientation_;
    const Vector3& s = derivedScale_;
    const float zero = 0.0f * p.x + 0.0f * p.y + 0.0f * p.z + 0.0f * q.w + 0.0f * q.x + 0.0f * q.y + 0.0f * q.z +
                       0.0f * s.x + 0.0f * s.y + 0.0f * s.z;
    return zero == 0.0f;
}

Vector3 SceneNode::getPosition(TransformSpace space) const {
    switch (space) {
        case TransformSpace::Local:
            return Vector3();
        case TransformSpace::Parent:
            return position_;
        case TransformSpace::World:
            return getDerivedPosition();
    }
    return position_;
}

Vector3 SceneNode::convertLocalToWorldPosition(const Vector3& local) const {
    update();
    return derivedPosition_ + derivedOrientation_ * (derivedScale_ * local);
}

ISceneNode* SceneNode::getParent() const { return parent_; }

void SceneNode::translate(const Vector3& offset, TransformSpace space) {
    switch (space) {
        case TransformSpace::Local:
            position_ += orientation_ * offset;
            break;
        case TransformSpace::Parent:
            position_ += offset;
            break;
        case TransformSpace::World:
            if (parent_ != nullptr) {
                position_ += divideBy(parent_->getDerivedOrientation().conjugate() * offset, parent_->getDerivedScale());
            } else {
                position_ += offset;
            }
            break;
    }
    invalidate();
}

void SceneNode::addChildNode(ISceneNode* child) {
    auto* node = asOurs<SceneNode>(child);
    if (node == nullptr || &node->world_ != &world_) {
        logError("SceneNode::addChildNode", "node '" + getName() + "' refuses a child that is " +
                 (child == nullptr ? "null" : "not a node of its world"));
        return;
    }
    // Only a node with children can be an ancestor of this one; a leaf needs no walk up.
    const SceneNode* stop = node->firstChild_ == nullptr ? parent_ : nullptr;
    for (const SceneNode* ancestor = this; ancestor != stop; ancestor = ancestor->parent_) {
        if (ancestor == node) {
            logError("SceneNode::addChildNode", "node '" + node->getName() + "' cannot become a child of " +
                     (node == this ? std::string("itself") : "its descendant '" + getName() + "'"));
            return;
        }
    }
    if (node->parent_ == this) return;
    if (node->parent_ != nullptr) node->parent_->removeChild(node);
    appendChild(node);
    node->invalidate();
}

void SceneNode::removeChild(SceneNode* child) {
    if (child->previousSibling_ != nullptr) {
        child->previousSibling_->nextSibling_ = child->nextSibling_;
    } else {
        firstChild_ = child->nextSibling_;
    }
    if (child->nextSibling_ != nullptr) {
        child->nextSibling_->previousSibling_ = child->previousSibling_;
    } else {
        lastChild_ = child->previousSibling_;
    }
    child->previousSibling_ = nullptr;
    child->nextSibling_ = nullptr;
    --numChildren_;
    found_ = nullptr;  // the indices from the removed child on have moved
}

void SceneNode::detachAll() {
    if (parent_ != nullptr) parent_->removeChild(this);
    parent_ = nullptr;
    for (SceneNode* child = firstChild_; child != nullptr;) {
        SceneNode* next = child->nextSibling_;
        child->parent_ = nullptr;
        child->previousSibling_ = nullptr;
        child->nextSibling_ = nullptr;
        child->invalidate();
        child = next;
    }
    firstChild_ = nullptr;
    lastChild_ = nullptr;
    numChildren_ = 0;
    found_ = nullptr;
    for (AttachedObject* object : attached_) object->setParentNode(nullptr);
    attached_.clear();
    numEntities_ = 0;
    numCameras_ = 0;
}

void SceneNode::insertAt(std::size_t at, AttachedObject* object) {
    attached_.insert(attached_.begin() + static_cast<std::ptrdiff_t>(at), object);
}

inline void SceneNode::attachAt(std::size_t at, AttachedObject* object) {
    object->setParentNode(this);
    // Mostly the object is the node's first, or the last of the last kind it carries.
    if (at == attached_.size()) {
        attached_.push_back(object);
    } else {
        insertAt(at, object);
    }
}

bool SceneNode::detachFrom(std::size_t first, std::size_t count, AttachedObject* object) {
    const auto begin = attached_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    const auto found = std::find(begin, end, object);
    object->setParentNode(nullptr);
    if (found == end) return false;
    attached_.erase(found);
    return true;
}

void SceneNode::attachEntity(IEntity* entity) {
    auto* object = asOurs<Entity>(entity);
    if (object == nullptr || &object->getWorld() != &world_) {
        logError("SceneNode::attachEntity", "node '" + getName() + "' refuses an entity that is " +
                 (entity == nullptr ? "null" : "not of its world"));
        return;
    }
    if (object->getParentNode() == this) return;
    if (object->getParentNode() != nullptr) object->getParentNode()->detachEntity(object);
    attachAt(numEntities_, object);
    ++numEntities_;
}

void SceneNode::attachCamera(ICamera* camera) {
    auto* object = asOurs<Camera>(camera);
    if (object == nullptr || &object->getWorld() != &world_) {
        logError("SceneNode::attachCamera", "node '" + getName() + "' refuses a camera that is " +
                 (camera == nullptr ? "null" : "not of its world"));
        return;
    }
    if (object->getParentNode() == this) return;
    if (object->getParentNode() != nullptr) object->getParentNode()->detachCamera(object);
    attachAt(std::size_t(numEntities_) + numCameras_, object);
    ++numCameras_;
}

void SceneNode::attachLight(ILight* light) {
    auto* object = asOurs<Light>(light);
    if (object == nullptr || &object->getWorld() != &world_) {
        logError("SceneNode::attachLight", "node '" + getName() + "' refuses a light that is " +
                 (light == nullptr ? "null" : "not of its world"));
        return;
    }
    if (object->getParentNode() == this) return;
    if (object->getParentNode() != nullptr) object->getParentNode()->detachLight(object);
    attachAt(attached_.size(), object);
}

void SceneNode::detachEntity(Entity* entity) {
    if (detachFrom(0, numEntities_, entity)) --numEntities_;
}

void SceneNode::detachCamera(Camera* camera) {
    if (detachFrom(numEntities_, numCameras_, camera)) --numCameras_;
}

void SceneNode::detachLight(Light* light) {
    const std::size_t first = std::size_t(numEntities_) + numCameras_;
    detachFrom(first, attached_.size() - first, light);
}

ISceneNode* SceneNode::getChild(std::size_t index) const {
    if (index >= numChildren_) return nullptr;
    // Start from the nearest known child: the first, the last, or the one found before.
    const std::size_t last = numChildren_ - 1;
    const bool fromFirst = index <= last - index;
    SceneNode* child = fromFirst ? firstChild_ : lastChild_;
    std::size_t at = fromFirst ? 0 : last;
    const auto distance = [index](std::size_t from) { return from < index ? index - from : from - index; };
    if (found_ != nullptr && distance(foundIndex_) < distance(at)) {
        child = found_;
        at = foundIndex_;
    }
    for (; at < index; ++at) child = child->nextSibling_;
    for (; at > index; --at) child = child->previousSibling_;
    found_ = child;
    foundIndex_ = static_cast<std::uint32_t>(index);
    return child;
}
IEntity* SceneNode::getAttachedEntity(std::size_t index) const {
    return index < numEntities_ ? static_cast<Entity*>(attached_[index]) : nullptr;
}

ICamera* SceneNode::getAttachedCamera(std::size_t index) const {
    return index < numCameras_ ? static_cast<Camera*>(attached_[numEntities_ + index]) : nullptr;
}

ILight* SceneNode::getAttachedLight(std::size_t index) const {
    return index < numAttachedLights() ? static_cast<Light*>(attached_[numEntities_ + numCameras_ + index]) : nullptr;
}

void SceneNode::invalidate() {
    // A stale node has only stale descendants (a derived transform is computed from the parent's),
    // so the walk skips the subtrees of nodes that are stale already. It follows the sibling and
    // parent links, without a stack: hierarchies may be deep.
    if (stale_) return;
    stale_ = true;
    SceneNode* node = firstChild_;
    while (node != nullptr) {
        if (!node->stale_) {
            node->stale_ = true;
            if (node->firstChild_ != nullptr) {
                node = node->firstChild_;
                continue;
            }
        }
        while (node != this && node->nextSibling_ == nullptr) node = node->parent_;
        node = node == this ? nullptr : node->nextSibling_;
    }
}

void SceneNode::refresh() const {
    // Mostly the parent is up to date (or there is none): one step. Otherwise collect the stale
    // chain up to the first fresh ancestor, then compose top-down.
    if (parent_ == nullptr || !parent_->stale_) {
        compose();
        return;
    }
    boost::container::small_vector<const SceneNode*, 16> chain;
    for (const SceneNode* node = this; node != nullptr && node->stale_; node = node->parent_) chain.push_back(node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->compose();
}

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
