#pragma once
// An instance of a mesh. Owned by the world that created it; follows the node it is attached to.
#include <ovra/engine/EngineApi.h>

#include <cstddef>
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

    // What follows has default bodies for a host's own entities: they keep nothing.
    // Shows or hides the entity.
    virtual void setVisible(bool visible) { (void)visible; }
    // Whether the entity is shown; true by default.
    virtual bool isVisible() const { return true; }
    // Gives every sub-entity the material `name`, in place of the mesh's own.
    virtual void setMaterialName(const std::string& name) { (void)name; }
    // The material set for the whole entity; empty for the mesh's own.
    virtual std::string getMaterialName() const { return std::string(); }
    // Gives the sub-entity of that index (the mesh's sub-mesh, 0-based) the material `name`.
    virtual void setSubEntityMaterialName(std::size_t index, const std::string& name) {
        (void)index;
        (void)name;
    }
    // The material of the sub-entity of that index: its own, else the entity's, else empty.
    virtual std::string getSubEntityMaterialName(std::size_t index) const {
        (void)index;
        return getMaterialName();
    }
};

}  // namespace graphics
}  // namespace ovra
