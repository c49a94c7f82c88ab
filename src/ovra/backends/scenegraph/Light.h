/*
 * Holds a light's settings as plain values: the setters store what they are given without checking
 * or converting it, and the getters hand it back unchanged. Only the derived direction and
 * position depend on the node, so moving the node changes nothing stored here.
 */
#pragma once
// A light of the in-memory scene graph: keeps every property set on it; sits at the origin of the
// node it is attached to. Made and owned by its World.
#include <ovra/backends/scenegraph/AttachedObject.h>
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/ILight.h>

#include <cstddef>

namespace ovra {
namespace graphics {
namespace scenegraph {

class SceneNode;
class World;

// SceneNode accepts a light only when its dynamic type is exactly this class, and then casts
// statically; that comparison relies on the class being final.
class OVRA_SCENEGRAPH_EXPORT Light final : public ILight, public AttachedObject {
public:
    // Made by World::createLight().
    Light(World& world, std::size_t serial);
    ~Light() override;

    void setType(int type) override { type_ = type; }
    void setCastShadows(bool castShadows) override { castShadows_ = castShadows; }
    void setDiffuseColour(const Color& colour) override { diffuse_ = colour; }
    void setSpecularColour(const Color& colour) override { specular_ = colour; }
    void setAttenuation(float range, float constant, float linear, float quadratic) override;
    void setSpotlightRange(float innerAngle, float outerAngle, float falloff) override;
    // Kept at the length given and relative to the node; getDerivedDirection() normalises its
    // result, this getter does not.
    void setDirection(const Vector3& direction) override { direction_ = direction; }

    int getType() const override { return type_; }
    bool getCastShadows() const override { return castShadows_; }
    Color getDiffuseColour() const override { return diffuse_; }
    Color getSpecularColour() const override { return specular_; }
    float getAttenuationRange() const override { return range_; }
    float getAttenuationConstant() const override { return constant_; }
    float getAttenuationLinear() const override { return linear_; }
    float getAttenuationQuadratic() const override { return quadratic_; }
    float getSpotlightInnerAngle() const override { return inner_; }
    float getSpotlightOuterAngle() const override { return outer_; }
    float getSpotlightFalloff() const override { return falloff_; }
    Vector3 getDirection() const override { return direction_; }
    Vector3 getDerivedDirection() const override;
    Vector3 getDerivedPosition() const override;
    ISceneNode* getParentSceneNode() const override;
    // The light's own flag: the node it is attached to does not enter into it.
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }

protected:
    // Passes the previous name to the world, together with this light.
    void nameChanged(const std::string& previous) override;

private:
    int type_ = LT_POINT;
    bool castShadows_ = true;
    bool visible_ = true;
    Color diffuse_{1.0f, 1.0f, 1.0f, 1.0f};
    Color specular_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 direction_{0.0f, 0.0f, -1.0f};
    float range_ = 100000.0f;
    // With the usual divisor constant + linear * d + quadratic * d², these three defaults give 1
    // at every distance d, so the light does not fade.
    float constant_ = 1.0f;
    float linear_ = 0.0f;
    float quadratic_ = 0.0f;
    // Both angles are in radians: 30 * pi / 180 = 0.5236.
    float inner_ = 0.5235988f;  // 30 degrees
    float outer_ = 0.6981317f;  // 40 degrees
    float falloff_ = 1.0f;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
