#pragma once
// A mesh instance of the in-memory scene graph. Made and owned by its World.
#include <ovra/backends/scenegraph/AttachedObject.h>
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/IEntity.h>

#include <cstddef>
#include <string>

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

private:
    std::string meshName_;
    bool castShadows_ = true;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
