#pragma once
// A camera of the in-memory scene graph: looks down its local -Z with +Y up; its position and
// orientation are relative to the node it is attached to. Made and owned by its World.
#include <ovra/backends/scenegraph/AttachedObject.h>
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/ICamera.h>

#include <cstddef>

namespace ovra {
namespace graphics {
namespace scenegraph {

class SceneNode;
class World;

class OVRA_SCENEGRAPH_EXPORT Camera final : public ICamera, public AttachedObject {
public:
    // Made by World::createCamera().
    Camera(World& world, std::size_t serial);
    ~Camera() override;

    void setPosition(const Vector3& position) override { position_ = position; }
    // Stores the rotation normalised; a zero quaternion becomes the identity.
    void setOrientation(const Quaternion& orientation) override;
    Vector3 getPosition() const override { return position_; }
    Quaternion getOrientation() const override { return orientation_; }
    Vector3 getDerivedPosition() const override;
    Quaternion getDerivedOrientation() const override;

    void setProjectionType(int type) override { projectionType_ = type; }
    void setNearClipDistance(float distance) override { near_ = distance; }
    void setFarClipDistance(float distance) override { far_ = distance; }
    void setFOV(float radians) override { fov_ = radians; }
    void setAspectRatio(float ratio) override { aspectRatio_ = ratio; }
    // Keeps world +Y up; looking straight up or down turns the camera by the shortest arc instead.
    void lookAt(const Vector3& worldPoint) override;

    int getProjectionType() const override { return projectionType_; }
    float getNearClipDistance() const override { return near_; }
    float getFarClipDistance() const override { return far_; }
    float getFOV() const override { return fov_; }
    float getAspectRatio() const override { return aspectRatio_; }
    Vector3 getDerivedDirection() const override;
    ISceneNode* getParentSceneNode() const override;

protected:
    void nameChanged(const std::string& previous) override;

private:
    Vector3 position_;
    Quaternion orientation_;
    int projectionType_ = PT_PERSPECTIVE;
    float near_ = 0.1f;
    float far_ = 10000.0f;
    float fov_ = 0.7853982f;  // 45 degrees
    float aspectRatio_ = 4.0f / 3.0f;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
