#include <ovra/backends/scenegraph/Entity.h>

#include <ovra/backends/scenegraph/SceneNode.h>

#include <map>

namespace ovra {
namespace graphics {
namespace scenegraph {

struct Entity::Materials {
    std::string whole;                              // for every sub-entity without its own
    std::map<std::size_t, std::string> bySubEntity;  // index -> material
};

Entity::Entity(World& world, const std::string& meshName, std::size_t serial)
    : AttachedObject(world, serial), meshName_(meshName) {}

Entity::~Entity() = default;

ISceneNode* Entity::getParentSceneNode() const { return getParentNode(); }

Entity::Materials& Entity::materials() {
    if (materials_ == nullptr) materials_ = std::make_unique<Materials>();
    return *materials_;
}

void Entity::setMaterialName(const std::string& name) {
    if (materials_ == nullptr && name.empty()) return;
    materials().whole = name;
}

std::string Entity::getMaterialName() const { return materials_ == nullptr ? std::string() : materials_->whole; }

void Entity::setSubEntityMaterialName(std::size_t index, const std::string& name) {
    materials().bySubEntity[index] = name;
}

std::string Entity::getSubEntityMaterialName(std::size_t index) const {
    if (materials_ == nullptr) return std::string();
    const auto found = materials_->bySubEntity.find(index);
    return found != materials_->bySubEntity.end() ? found->second : materials_->whole;
}

std::vector<std::size_t> Entity::getSubEntitiesWithMaterial() const {
    std::vector<std::size_t> indices;
    if (materials_ == nullptr) return indices;
    for (const auto& entry : materials_->bySubEntity) indices.push_back(entry.first);
    return indices;
}

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
