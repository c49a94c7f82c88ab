#pragma once
// A node of the scene graph: position, orientation and scale relative to its parent, child nodes,
// and attached entities, cameras and lights that follow it. Owned by the world that created it.
#include <ovra/base/Movable.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/graphics/GraphicsEntity.h>
#include <ovra/engine/graphics/TransformSpace.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace ovra {
namespace graphics {

class ICamera;
class IEntity;
class ILight;

class OVRA_ENGINE_API ISceneNode : public GraphicsEntity, public Movable {
public:
    ISceneNode() = default;
    // A node called `name` from the start (no rename is announced).
    explicit ISceneNode(std::string name) : GraphicsEntity(std::move(name)) {}
    ~ISceneNode() override = default;

    using Movable::getPosition;
    // The node's position in `space`: zero in Local, the local position in Parent, the derived
    // position in World.
    virtual Vector3 getPosition(TransformSpace space) const = 0;
    // Makes `child` a child of this node, taking it from its former parent. Refused (nothing
    // changes) for null, for the node itself and for one of its ancestors.
    virtual void addChildNode(ISceneNode* child) = 0;
    // Attaches the object to this node, detaching it from any node it was attached to.
    virtual void attachEntity(IEntity* entity) = 0;
    virtual void attachCamera(ICamera* camera) = 0;
    virtual void attachLight(ILight* light) = 0;
    virtual void setScale(const Vector3& scale) = 0;
    // Scale relative to the parent.
    virtual Vector3 getScale() const = 0;
    // Scale in world space.
    virtual Vector3 getDerivedScale() const = 0;
    // The parent node; null for a node that hangs from no node.
    virtual ISceneNode* getParent() const = 0;
    // Moves the node by `offset` given in `space`.
    virtual void translate(const Vector3& offset, TransformSpace space) = 0;

    // Child nodes and attached objects, in the order they were added; null past the end.
    virtual std::size_t numChildren() const = 0;
    virtual ISceneNode* getChild(std::size_t index) const = 0;
    virtual std::size_t numAttachedEntities() const = 0;
    virtual IEntity* getAttachedEntity(std::size_t index) const = 0;
    virtual std::size_t numAttachedCameras() const = 0;
    virtual ICamera* getAttachedCamera(std::size_t index) const = 0;
    virtual std::size_t numAttachedLights() const = 0;
    virtual ILight* getAttachedLight(std::size_t index) const = 0;

    // True when the derived (world) position, orientation and scale are all finite. By default
    // asks for each of them; a node that caches them may answer from the cache.
    virtual bool hasFiniteWorldTransform() const {
        const Vector3 position = getDerivedPosition();
        const Quaternion orientation = getDerivedOrientation();
        const Vector3 scale = getDerivedScale();
        return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
               std::isfinite(orientation.w) && std::isfinite(orientation.x) && std::isfinite(orientation.y) &&
               std::isfinite(orientation.z) && std::isfinite(scale.x) && std::isfinite(scale.y) &&
               std::isfinite(scale.z);
    }
};

}  // namespace graphics
}  // namespace ovra
