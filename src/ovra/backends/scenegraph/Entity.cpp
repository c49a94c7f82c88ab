/*
 * Keeps a mesh instance's material names and tells the world's entity pool which entities hold
 * memory of their own. An entity is counted in the pool's owningMemory at most once, either at
 * construction for a long mesh name or when its first material is set, and its destructor takes
 * that count back. The world must therefore outlive its entities.
 */
#include <ovra/backends/scenegraph/Entity.h>

#include <ovra/backends/scenegraph/SceneNode.h>
#include <ovra/backends/scenegraph/World.h>

#include <functional>

#include <map>

namespace ovra {
namespace graphics {
namespace scenegraph {

struct Entity::Materials {
    std::string whole;                              // for every sub-entity without its own
    std::map<std::size_t, std::string> bySubEntity;  // index -> material
};

namespace {

// Whether the text is kept inside the string object itself, without memory of its own.
bool keptInPlace(const std::string& text) {
    const auto* object = reinterpret_cast<const char*>(&text);
    // std::less_equal orders unrelated pointers too, which the built-in <= does not promise.
    const std::less_equal<const char*> atOrBefore;
    return atOrBefore(object, text.data()) && !atOrBefore(object + sizeof(text), text.data());
}

}  // namespace

Entity::Entity(World& world, const std::string& meshName, std::size_t serial)
    : AttachedObject(world, serial), meshName_(meshName) {
    if (!keptInPlace(meshName_)) countOwnMemory();
}

Entity::~Entity() {
    if (ownsMemory()) --getWorld().entities_.owningMemory;
}

bool Entity::ownsMemory() const { return materials_ != nullptr || !keptInPlace(meshName_); }

void Entity::countOwnMemory() { ++getWorld().entities_.owningMemory; }

ISceneNode* Entity::getParentSceneNode() const { return getParentNode(); }

Entity::Materials& Entity::materials() {
    if (materials_ == nullptr) {
        // Asked before the record is made, because ownsMemory() is true afterwards in either case;
        // a long mesh name has already been counted.
        const bool counted = ownsMemory();
        materials_ = std::make_unique<Materials>();
        if (!counted) countOwnMemory();
    }
    return *materials_;
}

void Entity::setMaterialName(const std::string& name) {
    // Without a record the name already reads as empty, so nothing is allocated; with one, an
    // empty name clears the old one.
    if (materials_ == nullptr && name.empty()) return;
    materials().whole = name;
}

std::string Entity::getMaterialName() const { return materials_ == nullptr ? std::string() : materials_->whole; }

void Entity::setSubEntityMaterialName(std::size_t index, const std::string& name) {
    // An empty name is stored as well: that index then answers with it instead of falling back to
    // the name for the whole entity.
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
