#pragma once
// A mesh instance of the in-memory scene graph. Made and owned by its World.
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/IEntity.h>

#include <cstddef>
#include <string>

namespace ovra {
namespace graphics {
namespace scenegraph {

class SceneNode;
class World;

class OVRA_SCENEGRAPH_EXPORT Entity final : public IEntity {
public:
    // Made by World::createEntity().
    Entity(World& world, const std::string& meshName, std::size_t serial);
    ~Entity() override;

    void setCastShadows(bool castShadows) override { castShadows_ = castShadows; }
    bool getCastShadows() const override { return castShadows_; }
    const std::string& getMeshName() const override { return meshName_; }
    ISceneNode* getParentSceneNode() const override;

    World& getWorld() const { return world_; }
    std::size_t getSerial() const { return serial_; }
    // Set by SceneNode when it attaches or detaches the entity.
    void setParentNode(SceneNode* node) { parent_ = node; }
    SceneNode* getParentNode() const { return parent_; }

private:
    World& world_;
    std::size_t serial_;
    std::string meshName_;
    bool castShadows_ = true;
    SceneNode* parent_ = nullptr;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
