/*
 * Declares a world that owns its objects and hands out raw pointers to them, valid until the world
 * is destroyed. Callers create and change objects through the graphics interfaces, then read the
 * log with calls() or callsOn(), or fetch the concrete object by label to look at its state. The
 * nested objects write to the one log in the world, so lines from different objects keep their
 * relative order. Inline getters and the find methods add no line.
 */
#pragma once
// A fake graphics world that records every call made on it and on its objects as text, e.g.
//   createSceneNode(model:car/body/car)   model:car/body/car.addChildNode(model:car/body/wheel)
//   createCamera()   camera1.setFOV(0.872665)   light1.setType(2)   entity1.setCastShadows(1)
// Nodes are labelled by the name they were created with; entities, cameras and lights by kind and
// a 1-based count. Objects keep what is set on them and track parents, so getParent() and the
// getters answer as a real world would; positions compose by plain addition (no rotation).
#include <ovra/engine/graphics/IWorld.h>

#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace test {

class RecordingGraphicsWorld : public graphics::IWorld {
public:
    // Only declared here; the lookups and vectors below need just the names, and the definitions
    // follow the class.
    class Node;
    class Entity;
    class Camera;
    class Light;

    RecordingGraphicsWorld();
    ~RecordingGraphicsWorld() override;

    graphics::ILight* createLight() override;
    graphics::ICamera* createCamera() override;
    graphics::ISceneNode* createSceneNode(const std::string& name) override;
    graphics::IEntity* createEntity(const std::string& meshName) override;
    // The three find methods match the current name, while node(), camera(), light() and entity()
    // further down match the label.
    graphics::ISceneNode* findSceneNode(const std::string& name) const override;
    graphics::ICamera* findCamera(const std::string& name) const override;
    graphics::ILight* findLight(const std::string& name) const override;

    // Every call, in order.
    const std::vector<std::string>& calls() const { return calls_; }
    // The calls made on one object (by label), without the label prefix.
    std::vector<std::string> callsOn(const std::string& label) const;
    // Empties the log only. Objects, their state and the numbering stay, so the next light after
    // light2 is still light3.
    void clearCalls() { calls_.clear(); }
    // Appends the text as given; the nested objects put their label and a dot in front, which
    // callsOn() relies on.
    void record(const std::string& call) { calls_.push_back(call); }

    // Objects by label, or null.
    Node* node(const std::string& label) const;
    Camera* camera(const std::string& label) const;
    Light* light(const std::string& label) const;
    Entity* entity(const std::string& label) const;

private:
    std::vector<std::string> calls_;
    // The four vectors own the objects and only grow, so the sizes of the entity, camera and light
    // vectors can number labels without repeats.
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<std::unique_ptr<Camera>> cameras_;
    std::vector<std::unique_ptr<Light>> lights_;
};

// A scene node with its own transform, one parent and lists of children and attachments. Interface
// calls that change it are logged under the label given at construction.
class RecordingGraphicsWorld::Node : public graphics::ISceneNode {
public:
    Node(RecordingGraphicsWorld& world, std::string label);
    const std::string& label() const { return label_; }

    void setPosition(const Vector3& position) override;
    void setOrientation(const Quaternion& orientation) override;
    Vector3 getPosition() const override { return position_; }
    Quaternion getOrientation() const override { return orientation_; }
    Vector3 getDerivedPosition() const override;
    // Returns the node's own orientation without combining in the parents', and getDerivedScale()
    // does likewise. Only the position is accumulated up the chain.
    Quaternion getDerivedOrientation() const override { return orientation_; }
    Vector3 getPosition(graphics::TransformSpace space) const override;
    void addChildNode(graphics::ISceneNode* child) override;
    void attachEntity(graphics::IEntity* entity) override;
    void attachCamera(graphics::ICamera* camera) override;
    void attachLight(graphics::ILight* light) override;
    void setScale(const Vector3& scale) override;
    Vector3 getScale() const override { return scale_; }
    Vector3 getDerivedScale() const override { return scale_; }
    graphics::ISceneNode* getParent() const override { return parent_; }
    void translate(const Vector3& offset, graphics::TransformSpace space) override;
    std::size_t numChildren() const override { return children_.size(); }
    graphics::ISceneNode* getChild(std::size_t index) const override;
    std::size_t numAttachedEntities() const override { return entities_.size(); }
    graphics::IEntity* getAttachedEntity(std::size_t index) const override;
    std::size_t numAttachedCameras() const override { return cameras_.size(); }
    graphics::ICamera* getAttachedCamera(std::size_t index) const override;
    std::size_t numAttachedLights() const override { return lights_.size(); }
    graphics::ILight* getAttachedLight(std::size_t index) const override;

    // Gives the node a parent without recording a call (test set-up).
    void setParentForTest(Node* parent) { parent_ = parent; }

protected:
    // Nodes start unnamed (the label is the name they were created with), so setName() is recorded.
    void nameChanged(const std::string& previous) override;

private:
    // A reference, so the world must outlive any use of the node; it also lets const methods such
    // as getPosition(space) write to the log.
    RecordingGraphicsWorld& world_;
    std::string label_;
    // Set by addChildNode() on the parent; setParentForTest() sets it too but leaves the parent's
    // children_ alone.
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::vector<graphics::IEntity*> entities_;
    std::vector<graphics::ICamera*> cameras_;
    std::vector<graphics::ILight*> lights_;
    Vector3 position_;
    Quaternion orientation_;
    Vector3 scale_ = Vector3::kUnitScale;
};

// An entity that keeps the mesh name from its construction, as no setter changes it, and a shadow
// flag that starts true.
class RecordingGraphicsWorld::Entity : public graphics::IEntity {
public:
    Entity(RecordingGraphicsWorld& world, std::string label, std::string mesh);
    const std::string& label() const { return label_; }
    void setCastShadows(bool castShadows) override;
    bool getCastShadows() const override { return castShadows_; }
    const std::string& getMeshName() const override { return mesh_; }
    graphics::ISceneNode* getParentSceneNode() const override { return parent; }
    // Written directly by Node::attachEntity(), and null until then. Cameras and lights have the
    // same kind of field.
    Node* parent = nullptr;

private:
    RecordingGraphicsWorld& world_;
    std::string label_;
    std::string mesh_;
    bool castShadows_ = true;
};

// A camera that stores what is set and leaves out the maths: nothing is computed from the
// projection values or the parent node.
class RecordingGraphicsWorld::Camera : public graphics::ICamera {
public:
    Camera(RecordingGraphicsWorld& world, std::string label);
    const std::string& label() const { return label_; }
    void setPosition(const Vector3& position) override;
    void setOrientation(const Quaternion& orientation) override;
    Vector3 getPosition() const override { return position_; }
    Quaternion getOrientation() const override { return orientation_; }
    // The parent node's position isn't added, in contrast to Light::getDerivedPosition(), which is
    // taken from the node.
    Vector3 getDerivedPosition() const override { return position_; }
    Quaternion getDerivedOrientation() const override { return orientation_; }
    void setProjectionType(int type) override;
    void setNearClipDistance(float distance) override;
    void setFarClipDistance(float distance) override;
    void setFOV(float radians) override;
    void setAspectRatio(float ratio) override;
    void lookAt(const Vector3& worldPoint) override;
    int getProjectionType() const override { return projection_; }
    float getNearClipDistance() const override { return near_; }
    float getFarClipDistance() const override { return far_; }
    float getFOV() const override { return fov_; }
    float getAspectRatio() const override { return aspect_; }
    // A constant that does not follow setOrientation() or lookAt(); a test of aiming should read
    // lookedAt or getOrientation().
    Vector3 getDerivedDirection() const override { return Vector3(0, 0, -1); }
    graphics::ISceneNode* getParentSceneNode() const override { return parent; }
    Node* parent = nullptr;
    std::vector<Vector3> lookedAt;  // every lookAt() point, in order

protected:
    void nameChanged(const std::string& previous) override;

private:
    RecordingGraphicsWorld& world_;
    std::string label_;
    Vector3 position_;
    Quaternion orientation_;
    int projection_ = 1;
    // Zero until the matching setter runs, which makes a missing call visible in a test.
    float near_ = 0, far_ = 0, fov_ = 0, aspect_ = 0;
};

// A light that keeps its settings as given. Its position comes from the node it is attached to,
// its direction from setDirection() alone.
class RecordingGraphicsWorld::Light : public graphics::ILight {
public:
    Light(RecordingGraphicsWorld& world, std::string label);
    const std::string& label() const { return label_; }
    void setType(int type) override;
    void setCastShadows(bool castShadows) override;
    void setDiffuseColour(const Color& colour) override;
    void setSpecularColour(const Color& colour) override;
    void setAttenuation(float range, float constant, float linear, float quadratic) override;
    void setSpotlightRange(float innerAngle, float outerAngle, float falloff) override;
    void setDirection(const Vector3& direction) override;
    int getType() const override { return type_; }
    bool getCastShadows() const override { return castShadows_; }
    Color getDiffuseColour() const override { return diffuse_; }
    Color getSpecularColour() const override { return specular_; }
    float getAttenuationRange() const override { return attenuation_[0]; }
    float getAttenuationConstant() const override { return attenuation_[1]; }
    float getAttenuationLinear() const override { return attenuation_[2]; }
    float getAttenuationQuadratic() const override { return attenuation_[3]; }
    float getSpotlightInnerAngle() const override { return spot_[0]; }
    float getSpotlightOuterAngle() const override { return spot_[1]; }
    float getSpotlightFalloff() const override { return spot_[2]; }
    Vector3 getDirection() const override { return direction_; }
    // Same value as getDirection(): the parent's orientation is not applied.
    Vector3 getDerivedDirection() const override { return direction_; }
    Vector3 getDerivedPosition() const override;
    graphics::ISceneNode* getParentSceneNode() const override { return parent; }
    Node* parent = nullptr;

protected:
    void nameChanged(const std::string& previous) override;

private:
    RecordingGraphicsWorld& world_;
    std::string label_;
    int type_ = 0;
    bool castShadows_ = true;
    Color diffuse_, specular_;
    // Range, constant, linear, quadratic, in the order of setAttenuation()'s parameters; the
    // getters read by fixed index.
    float attenuation_[4] = {0, 0, 0, 0};
    // Inner angle, outer angle and falloff, in the order setSpotlightRange() stores them.
    float spot_[3] = {0, 0, 0};
    Vector3 direction_;
};

}  // namespace test
}  // namespace ovra
