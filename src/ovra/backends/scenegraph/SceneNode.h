#pragma once
// A node of the in-memory scene graph. Made and owned by its World; holds plain pointers to its
// parent, children and attached objects, all owned by the same world. The children are linked
// through the nodes themselves (first and last child, previous and next sibling), so that adding,
// removing and freeing a child costs no allocation and constant time; getChild() walks from the
// nearest of the first child, the last one and the one it found before, so that a walk by
// ascending or descending index takes a step per child. The attached objects share one list,
// entities first, then cameras, then lights, whose first entry needs no allocation (a node mostly
// carries one object, if any). The derived (world) transform is cached and recomputed after a
// change to the node or one of its ancestors; a node placed under an up-to-date parent (or none)
// computes it as it is made.
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/ISceneNode.h>

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ovra {
namespace graphics {
namespace scenegraph {

class AttachedObject;
class Camera;
class Entity;
class Light;
class World;

class OVRA_SCENEGRAPH_EXPORT SceneNode final : public ISceneNode {
public:
    // Made by World::createSceneNode(), called `name`.
    SceneNode(World& world, std::size_t serial, const std::string& name);
    // Where a node is made: the last child of `parent` (null: none, the world's) with its own
    // transform, the orientation normalised as setOrientation() does.
    struct Placement {
        SceneNode* parent;
        const Vector3& position;
        const Quaternion& orientation;
        const Vector3& scale;
    };
    // Made by World::createPlacedSceneNode(), called `name` and placed so.
    SceneNode(World& world, std::size_t serial, const std::string& name, const Placement& placement);
    // Inline, so that a world's end takes no call per node; it owns nothing beyond its members.
    ~SceneNode() override = default;

    void setPosition(const Vector3& position) override;
    // Stores the rotation normalised; a zero quaternion becomes the identity.
    void setOrientation(const Quaternion& orientation) override;
    Vector3 getPosition() const override { return position_; }
    Quaternion getOrientation() const override { return orientation_; }
    Vector3 getDerivedPosition() const override;
    Quaternion getDerivedOrientation() const override;

    Vector3 getPosition(TransformSpace space) const override;
    // Logs at level 3 in "graphics.scenegraph" and changes nothing for a refused child.
    void addChildNode(ISceneNode* child) override;
    // Objects of another world are refused with a level-3 line.
    void attachEntity(IEntity* entity) override;
    void attachCamera(ICamera* camera) override;
    void attachLight(ILight* light) override;
    void setScale(const Vector3& scale) override;
    Vector3 getScale() const override { return scale_; }
    Vector3 getDerivedScale() const override;
    // From the cached derived transform, brought up to date first.
    bool hasFiniteWorldTransform() const override;
    ISceneNode* getParent() const override;
    void translate(const Vector3& offset, TransformSpace space) override;

    std::size_t numChildren() const override { return numChildren_; }
    ISceneNode* getChild(std::size_t index) const override;
    std::size_t numAttachedEntities() const override { return numEntities_; }
    IEntity* getAttachedEntity(std::size_t index) const override;
    std::size_t numAttachedCameras() const override { return numCameras_; }
    ICamera* getAttachedCamera(std::size_t index) const override;
    std::size_t numAttachedLights() const override { return attached_.size() - numEntities_ - numCameras_; }
    ILight* getAttachedLight(std::size_t index) const override;

    World& getWorld() const { return world_; }
    std::size_t getSerial() const { return serial_; }
    SceneNode* getParentNode() const { return parent_; }
    // Maps a point given in this node's frame into world space.
    Vector3 convertLocalToWorldPosition(const Vector3& local) const;

    // Cuts every tie before the world destroys the node: leaves its parent, leaves its children
    // without a parent (they keep their pose relative to it as their own) and detaches its objects.
    void detachAll();

    // Bookkeeping of the attached objects; called by the objects when they move between nodes.
    void detachEntity(Entity* entity);
    void detachCamera(Camera* camera);
    void detachLight(Light* light);

protected:
    void nameChanged(const std::string& previous) override;

private:
    // Marks this node and every descendant as needing a new derived transform.
    void invalidate();
    // Brings the cached derived transform of this node (and its stale ancestors) up to date.
    void update() const {
        if (stale_) refresh();
    }
    // update() for a stale node.
    void refresh() const;
    // Computes this node's derived transform from its own and its parent's (which is up to date).
    void compose() const;
    // Links `child` (without a parent) in as the last child.
    void appendChild(SceneNode* child);
    // Unlinks `child`, one of this node's children; its parent stays to be reset by the caller.
    void removeChild(SceneNode* child);
    // Puts `object` at `at` of the attached list, last of its kind, and makes this node its parent.
    void attachAt(std::size_t at, AttachedObject* object);
    // The list insertion of attachAt() for an object that does not go last.
    void insertAt(std::size_t at, AttachedObject* object);
    // Takes `object` out of [first, first + count) of the attached list, if it is there; true then.
    bool detachFrom(std::size_t first, std::size_t count, AttachedObject* object);

    World& world_;
    std::size_t serial_;
    SceneNode* parent_ = nullptr;
    SceneNode* firstChild_ = nullptr;
    SceneNode* lastChild_ = nullptr;
    SceneNode* previousSibling_ = nullptr;
    SceneNode* nextSibling_ = nullptr;
    // The child getChild() found last and its index; null when there is none or the list changed
    // ahead of it.
    mutable SceneNode* found_ = nullptr;
    // Entities [0, numEntities_), cameras [numEntities_, numEntities_ + numCameras_), then lights.
    boost::container::small_vector<AttachedObject*, 1> attached_;
    std::uint32_t numChildren_ = 0;
    mutable std::uint32_t foundIndex_ = 0;
    std::uint32_t numEntities_ = 0;
    std::uint32_t numCameras_ = 0;
    Vector3 position_;
    Quaternion orientation_;
    Vector3 scale_ = Vector3::kUnitScale;

    mutable Vector3 derivedPosition_;
    mutable Quaternion derivedOrientation_;
    mutable Vector3 derivedScale_ = Vector3::kUnitScale;
    mutable bool stale_ = true;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
