#include <ovra/backends/scenegraph/Entity.h>

#include <ovra/backends/scenegraph/SceneNode.h>

namespace ovra {
namespace graphics {
namespace scenegraph {

Entity::Entity(World& world, const std::string& meshName, std::size_t serial)
    : AttachedObject(world, serial), meshName_(meshName) {}

Entity::~Entity() = default;

ISceneNode* Entity::getParentSceneNode() const { return getParentNode(); }

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
