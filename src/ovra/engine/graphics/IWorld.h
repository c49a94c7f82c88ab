#pragma once
// The graphics world: makes scene nodes, entities, cameras and lights and owns them until they are
// destroyed through it or the world goes. Objects come back unattached.
#include <ovra/base/Color.h>
#include <ovra/base/Signals.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/graphics/Fog.h>
#include <ovra/engine/graphics/ICamera.h>
#include <ovra/engine/graphics/IEntity.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/engine/graphics/ISceneNode.h>

#include <string>

namespace ovra {
namespace graphics {

class OVRA_ENGINE_API IWorld {
public:
    // Fired once when the world starts being destroyed, while its objects still exist.
    using DestroyedSignal = Signal<void()>;

    virtual ~IWorld() = default;

    // A new light (point, white, casting shadows); never null.
    virtual ILight* createLight() = 0;
    // A new perspective camera at its node's origin, looking down -Z; never null.
    virtual ICamera* createCamera() = 0;
    // A new parentless node called `name` (names need not be unique); never null.
    virtual ISceneNode* createSceneNode(const std::string& name) = 0;
    // A new node called `name`, a child of `parent` (null: parentless), placed relative to it by
    // `position`, `orientation` and `scale`; never null. By default createSceneNode(name), then
    // parent->addChildNode(), setName(name) when the node is not called so, setPosition(),
    // setOrientation() and setScale(): a world may make it in one step.
    virtual ISceneNode* createPlacedSceneNode(const std::string& name, ISceneNode* parent, const Vector3& position,
                                              const Quaternion& orientation, const Vector3& scale) {
        ISceneNode* node = createSceneNode(name);
        if (parent != nullptr) parent->addChildNode(node);
        if (node->getName() != name) node->setName(name);
        Movable& movable = *node;
        movable.setPosition(position);
        movable.setOrientation(orientation);
        node->setScale(scale);
        return node;
    }
    // A new entity showing the mesh `meshName`; never null.
    virtual IEntity* createEntity(const std::string& meshName) = 0;

    // Each destroys one object of this world: a node's children are left without a parent and what
    // is attached to it is detached; an attached object is first detached from its node. Null and
    // an object of another world are ignored. The defaults do nothing: the object then stays until
    // the world goes.
    virtual void destroySceneNode(ISceneNode* node) { (void)node; }
    virtual void destroyEntity(IEntity* entity) { (void)entity; }
    virtual void destroyCamera(ICamera* camera) { (void)camera; }
    virtual void destroyLight(ILight* light) { (void)light; }

    // The first-made object of that name still carrying it, or null.
    virtual ISceneNode* findSceneNode(const std::string& name) const = 0;
    virtual ICamera* findCamera(const std::string& name) const = 0;
    virtual ILight* findLight(const std::string& name) const = 0;

    // The scene's environment. The defaults keep nothing: a world that has no environment of its
    // own ignores what it is given and answers black, black and no fog.
    // Sets the ambient light of the whole scene.
    virtual void setAmbientLight(const Color& colour) { (void)colour; }
    virtual Color getAmbientLight() const { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // Sets the colour a view of the scene is cleared to.
    virtual void setBackgroundColour(const Color& colour) { (void)colour; }
    virtual Color getBackgroundColour() const { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // Sets the scene's fog.
    virtual void setFog(const Fog& fog) { (void)fog; }
    virtual Fog getFog() const { return Fog(); }

    // Connects a slot called once when the world starts being destroyed, before any of its objects
    // is freed, so that whoever records them can forget them. A world that does not announce its
    // end returns an empty connection and calls nothing: its objects must then outlive their users.
    virtual Connection subscribeToDestroyedSignal(const DestroyedSignal::slot_type& slot) {
        (void)slot;
        return Connection();
    }
};

}  // namespace graphics
}  // namespace ovra
