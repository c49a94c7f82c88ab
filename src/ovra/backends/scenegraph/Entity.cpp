#include <ovra/backends/scenegraph/Entity.h>

#include <ovra/backends/scenegraph/SceneNode.h>

namespace ovra {
namespace graphics {
namespace scenegraph {

Entity::Entity(World& world, const std::string& meshName, std::size_t serial)
    : AttachedObject(world, serial), meshName_(meshName) {}

Entity::~Entity() = default;

ISceneNode* Entity::getParentSceneNode() const { return getParentNode(); }

void Entity::setSubEntityMaterialName(std::size_t index, const std::string& name) { subEntityMaterials_[index] = name; }

std::string Entity::getSubEntityMaterialName(std::size_t index) const {
    const auto found = subEntityMaterials_.find(index);
    return found != subEntityMaterials_.end() ? found->second : materialName_;
}

std::vector<std::size_t> Entity::getSubEntitiesWithMaterial() const {
    std::vector<std::size_t> indices;
    for (const auto& entry : subEntityMaterials_) indices.push_back(entry.first);
    return indices;
}

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
