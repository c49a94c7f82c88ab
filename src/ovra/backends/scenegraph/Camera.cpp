/*
 * Works out a camera's pose in world space from its own position and orientation and the node it
 * is attached to, and turns it towards a point. Nothing derived is kept here: the derived getters
 * ask the parent node, which brings its own transform up to date first. lookAt() finds the wanted
 * rotation in world space, then stores it relative to the node.
 */
#include <ovra/backends/scenegraph/Camera.h>

#include <ovra/backends/scenegraph/SceneNode.h>
#include <ovra/backends/scenegraph/World.h>
#include <ovra/base/Math.h>

#include <cmath>

namespace ovra {
namespace graphics {
namespace scenegraph {
namespace {

const Vector3 kViewAxis{0.0f, 0.0f, -1.0f};
const Vector3 kUpAxis{0.0f, 1.0f, 0.0f};

// The rotation whose matrix has the three (orthonormal) axes as columns.
Quaternion fromAxes(const Vector3& x, const Vector3& y, const Vector3& z) {
    // The trace equals 4w² - 1, so when it is positive w is large enough to divide by; otherwise
    // the largest diagonal element picks x, y or z. In each branch s is four times the picked
    // component, which keeps the divisor away from zero. The identity axes give trace 3, s = 4 and
    // the quaternion (1, 0, 0, 0).
    const float trace = x.x + y.y + z.z;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {0.25f * s, (y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = {(y.z - z.y) / s, 0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = {(z.x - x.z) / s, (y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s};
    } else {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = {(x.y - y.x) / s, (z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s};
    }
    return q.normalisedCopy();
}

// The smallest rotation taking the unit vector `from` onto the unit vector `to`.
Quaternion rotationBetween(const Vector3& from, const Vector3& to) {
    const float d = from.dot(to);
    if (d >= 1.0f - 1e-6f) return Quaternion::kIdentity;
    // Opposite vectors have no usable cross product and would make s below almost zero, so this is
    // a half turn about an axis perpendicular to `from`. The second cross product serves a `from`
    // that lies along X.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3(1, 0, 0).cross(from);
        if (axis.length() < 1e-6f) axis = Vector3(0, 1, 0).cross(from);
        return Quaternion::fromAxisAngle(axis, Math::fPi);
    }
    // s is twice the cosine of half the angle: at 90 degrees d = 0, s = 1.414, and both w and the
    // length of c come to 0.707.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const Vector3 c = from.cross(to) / s;
    return Quaternion(s * 0.5f, c.x, c.y, c.z).normalisedCopy();
}

}  // namespace

Camera::Camera(World& world, std::size_t serial) : AttachedObject(world, serial) {}

Camera::~Camera() = default;

void Camera::nameChanged(const std::string& previous) { getWorld().renamed(this, previous); }

void Camera::setOrientation(const Quaternion& orientation) { orientation_ = orientation.normalisedCopy(); }

Vector3 Camera::getDerivedPosition() const {
    return getParentNode() == nullptr ? position_ : getParentNode()->convertLocalToWorldPosition(position_);
}

Quaternion Camera::getDerivedOrientation() const {
    return getParentNode() == nullptr ? orientation_ : getParentNode()->getDerivedOrientation() * orientation_;
}

Vector3 Camera::getDerivedDirection() const { return (getDerivedOrientation() * kViewAxis).normalisedCopy(); }

ISceneNode* Camera::getParentSceneNode() const { return getParentNode(); }

void Camera::lookAt(const Vector3& worldPoint) {
    const Vector3 offset = worldPoint - getDerivedPosition();
    const float distance = offset.length();
    // The negated test also catches a distance that is not a number; the orientation then stays as
    // it was, as it does for a point at the camera itself.
    if (!(distance > 0.0f) || !std::isfinite(distance)) return;
    const Vector3 direction = offset / distance;

    // Keep the camera upright: its X axis stays horizontal, its Y axis in the vertical plane.
    const Vector3 zAxis = -direction;
    Vector3 xAxis = kUpAxis.cross(zAxis);
    Quaternion target;
    if (xAxis.length() > 1e-6f) {
        xAxis = xAxis.normalisedCopy();
        const Vector3 yAxis = zAxis.cross(xAxis).normalisedCopy();
        target = fromAxes(xAxis, yAxis, zAxis);
    } else {
        // Straight up or down there is no horizontal to keep: turn by the shortest arc.
        const Quaternion current = getDerivedOrientation();
        target = (rotationBetween(getDerivedDirection(), direction) * current).normalisedCopy();
    }
    const Quaternion parentOrientation =
        getParentNode() == nullptr ? Quaternion::kIdentity : getParentNode()->getDerivedOrientation();
    // The derived orientation is the parent's times the stored one, so the parent's is undone from
    // the left; for a unit quaternion the conjugate is the inverse.
    setOrientation(parentOrientation.conjugate() * target);
}

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
