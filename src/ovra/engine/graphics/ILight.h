#pragma once
// A light: point, directional or spot. It sits at the origin of the node it is attached to;
// its direction is given in that node's frame. Owned by the world that created it.
#include <ovra/base/Color.h>
#include <ovra/base/Vector3.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/graphics/GraphicsEntity.h>

namespace ovra {
namespace graphics {

class ISceneNode;

class OVRA_ENGINE_API ILight : public GraphicsEntity {
public:
    // Values of setType(): 0 has no direction, 2 has a spot range.
    enum LightType : int { LT_POINT = 0, LT_DIRECTIONAL = 1, LT_SPOTLIGHT = 2 };

    // "point", "directional" or "spot"; "unknown" for any other type number.
    static const char* typeName(int type) {
        switch (type) {
            case LT_POINT: return "point";
            case LT_DIRECTIONAL: return "directional";
            case LT_SPOTLIGHT: return "spot";
            default: return "unknown";
        }
    }

    ~ILight() override = default;

    virtual void setType(int type) = 0;
    virtual void setCastShadows(bool castShadows) = 0;
    virtual void setDiffuseColour(const Color& colour) = 0;
    virtual void setSpecularColour(const Color& colour) = 0;
    // Range beyond which the light has no effect; attenuation = 1 / (constant + linear d + quadratic d^2).
    virtual void setAttenuation(float range, float constant, float linear, float quadratic) = 0;
    // Full cone angles in radians and the falloff between them.
    virtual void setSpotlightRange(float innerAngle, float outerAngle, float falloff) = 0;
    // Direction in the frame of the node the light is attached to.
    virtual void setDirection(const Vector3& direction) = 0;

    virtual int getType() const = 0;
    virtual bool getCastShadows() const = 0;
    virtual Color getDiffuseColour() const = 0;
    virtual Color getSpecularColour() const = 0;
    virtual float getAttenuationRange() const = 0;
    virtual float getAttenuationConstant() const = 0;
    virtual float getAttenuationLinear() const = 0;
    virtual float getAttenuationQuadratic() const = 0;
    virtual float getSpotlightInnerAngle() const = 0;
    virtual float getSpotlightOuterAngle() const = 0;
    virtual float getSpotlightFalloff() const = 0;
    // Direction in the frame of the node the light is attached to.
    virtual Vector3 getDirection() const = 0;
    // Direction in world space.
    virtual Vector3 getDerivedDirection() const = 0;
    // Position in world space: that of its node, or the origin when it is attached to none.
    virtual Vector3 getDerivedPosition() const = 0;
    // The node the light is attached to, or null.
    virtual ISceneNode* getParentSceneNode() const = 0;

    // Switches the light on or off; the default, for a host's own lights, keeps nothing.
    virtual void setVisible(bool visible) { (void)visible; }
    // Whether the light shines; true by default.
    virtual bool isVisible() const { return true; }
};

}  // namespace graphics
}  // namespace ovra
