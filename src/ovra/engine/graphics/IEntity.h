#pragma once
// An instance of a mesh. Owned by the world that created it; follows the node it is attached to.
#include <ovra/engine/EngineApi.h>

#include <string>

namespace ovra {
namespace graphics {

class ISceneNode;

class OVRA_ENGINE_API IEntity {
public:
    virtual ~IEntity() = default;

    virtual void setCastShadows(bool castShadows) = 0;
    virtual bool getCastShadows() const = 0;
    // The mesh resource the entity was created from.
    virtual const std::string& getMeshName() const = 0;
    // The node the entity is attached to, or null.
    virtual ISceneNode* getParentSceneNode() const = 0;
};

}  // namespace graphics
}  // namespace ovra
