#pragma once
// What entities, cameras and lights of the scene graph share: the world that made them, the order
// they were made in, and the node they are attached to (null when none). Owns nothing.
#include <cstddef>

namespace ovra {
namespace graphics {
namespace scenegraph {

class SceneNode;
class World;

class AttachedObject {
public:
    AttachedObject(World& world, std::size_t serial) : world_(world), serial_(serial) {}

    World& getWorld() const { return world_; }
    // Position in the world's order of creation.
    std::size_t getSerial() const { return serial_; }
    // Set by SceneNode when it attaches or detaches the object.
    void setParentNode(SceneNode* node) { parent_ = node; }
    SceneNode* getParentNode() const { return parent_; }

private:
    World& world_;
    std::size_t serial_;
    SceneNode* parent_ = nullptr;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
