/*
 * Stores a light's grouped settings and derives its world direction and position from the node it
 * is attached to, asking the node on each call.
 */
#include <ovra/backends/scenegraph/Light.h>

#include <ovra/backends/scenegraph/SceneNode.h>
#include <ovra/backends/scenegraph/World.h>

namespace ovra {
namespace graphics {
namespace scenegraph {

Light::Light(World& world, std::size_t serial) : AttachedObject(world, serial) {}

// Does not touch the node, which holds a plain pointer to the light, so the light has to be
// detached before the node is used again.
Light::~Light() = default;

void Light::nameChanged(const std::string& previous) { getWorld().renamed(this, previous); }

void Light::setAttenuation(float range, float constant, float linear, float quadratic) {
    range_ = range;
    constant_ = constant;
    linear_ = linear;
    quadratic_ = quadratic;
}

void Light::setSpotlightRange(float innerAngle, float outerAngle, float falloff) {
    inner_ = innerAngle;
    outer_ = outerAngle;
    falloff_ = falloff;
}

Vector3 Light::getDerivedDirection() const {
    if (getParentNode() == nullptr) return direction_.normalisedCopy();
    return (getParentNode()->getDerivedOrientation() * direction_).normalisedCopy();
}

// A light has no offset of its own, so its position is the node's, or a default vector without
// one.
Vector3 Light::getDerivedPosition() const { return getParentNode() == nullptr ? Vector3() : getParentNode()->getDerivedPosition(); }

ISceneNode* Light::getParentSceneNode() const { return getParentNode(); }

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
