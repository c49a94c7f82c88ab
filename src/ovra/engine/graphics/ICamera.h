#pragma once
// A camera: looks down its local -Z axis with +Y up. Its position and orientation are relative to
// the node it is attached to. Owned by the world that created it.
#include <ovra/base/Movable.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/graphics/GraphicsEntity.h>

namespace ovra {
namespace graphics {

class ISceneNode;

class OVRA_ENGINE_API ICamera : public GraphicsEntity, public Movable {
public:
    // Values of setProjectionType().
    enum ProjectionType : int { PT_ORTHOGRAPHIC = 0, PT_PERSPECTIVE = 1 };

    ~ICamera() override = default;

    virtual void setProjectionType(int type) = 0;
    virtual void setNearClipDistance(float distance) = 0;
    virtual void setFarClipDistance(float distance) = 0;
    // Vertical field of view in radians.
    virtual void setFOV(float radians) = 0;
    virtual void setAspectRatio(float ratio) = 0;
    // Turns the camera so that its view axis points at `worldPoint`, keeping world +Y up where it
    // can; a point at the camera's own position leaves the orientation unchanged.
    virtual void lookAt(const Vector3& worldPoint) = 0;

    virtual int getProjectionType() const = 0;
    virtual float getNearClipDistance() const = 0;
    virtual float getFarClipDistance() const = 0;
    // Vertical field of view in radians.
    virtual float getFOV() const = 0;
    virtual float getAspectRatio() const = 0;
    // The unit view direction in world space.
    virtual Vector3 getDerivedDirection() const = 0;
    // The node the camera is attached to, or null.
    virtual ISceneNode* getParentSceneNode() const = 0;
};

}  // namespace graphics
}  // namespace ovra
