#pragma once
// A mesh instance of the in-memory scene graph. Made and owned by its World. Materials of its own
// are rare: they are kept apart, made on the first one set, so that an entity without is small.
#include <ovra/backends/scenegraph/AttachedObject.h>
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/IEntity.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace graphics {
namespace scenegraph {

class SceneNode;
class World;

class OVRA_SCENEGRAPH_EXPORT Entity final : public IEntity, public AttachedObject {
public:
    // Made by World::createEntity().
    Entity(World& world, const std::string& meshName, std::size_t serial);
    ~Entity() override;

    void setCastShadows(bool castShadows) override { castShadows_ = castShadows; }
    bool getCastShadows() const override { return castShadows_; }
    const std::string& getMeshName() const override { return meshName_; }
    ISceneNode* getParentSceneNode() const override;
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    void setMaterialName(const std::string& name) override;
    std::string getMaterialName() const override;
    void setSubEntityMaterialName(std::size_t index, const std::string& name) override;
    std::string getSubEntityMaterialName(std::size_t index) const override;
    // The indices given a material of their own, ascending.
    std::vector<std::size_t> getSubEntitiesWithMaterial() const;

    // True when the entity holds memory of its own (a mesh name too long to be kept in place, or
    // materials): only then does its end have anything to free.
    bool ownsMemory() const;

private:
    struct Materials;
    // The materials given; made on the first one given.
    Materials& materials();
    // Tells the world's entity pool that this entity now holds memory of its own.
    void countOwnMemory();

    std::string meshName_;
    bool castShadows_ = true;
    bool visible_ = true;
    std::unique_ptr<Materials> materials_;  // null: none given
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
