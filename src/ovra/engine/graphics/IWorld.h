#pragma once
// The graphics world: makes scene nodes, entities, cameras and lights and owns them until it is
// destroyed. Objects come back unattached.
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/graphics/ICamera.h>
#include <ovra/engine/graphics/IEntity.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/engine/graphics/ISceneNode.h>

#include <string>

namespace ovra {
namespace graphics {

class OVRA_ENGINE_API IWorld {
public:
    virtual ~IWorld() = default;

    // A new light (point, white, casting shadows); never null.
    virtual ILight* createLight() = 0;
    // A new perspective camera at its node's origin, looking down -Z; never null.
    virtual ICamera* createCamera() = 0;
    // A new parentless node called `name` (names need not be unique); never null.
    virtual ISceneNode* createSceneNode(const std::string& name) = 0;
    // A new entity showing the mesh `meshName`; never null.
    virtual IEntity* createEntity(const std::string& meshName) = 0;

    // The first-made object of that name still carrying it, or null.
    virtual ISceneNode* findSceneNode(const std::string& name) const = 0;
    virtual ICamera* findCamera(const std::string& name) const = 0;
    virtual ILight* findLight(const std::string& name) const = 0;
};

}  // namespace graphics
}  // namespace ovra
