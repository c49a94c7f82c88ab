#pragma once
// Unit quaternion for orientations, stored w, x, y, z (w is the real part).
#include <ovra/base/Vector3.h>

#include <cmath>

namespace ovra {

struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

    // Rotation of `radians` about `axis` (normalised here; a zero or non-finite axis gives the
    // identity).
    static Quaternion fromAxisAngle(const Vector3& axis, float radians) {
        const Vector3 a = axis.normalisedCopy();
        const bool usable = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && a != Vector3::kZero;
        if (!usable) return Quaternion();
        const float h = radians * 0.5f;
        const float s = std::sin(h);
        return {std::cos(h), a.x * s, a.y * s, a.z * s};
    }

    // Hamilton product: the rotation `o` followed by this one.
    constexpr Quaternion operator*(const Quaternion& o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }

    // Rotates a vector by this (unit) quaternion.
    constexpr Vector3 operator*(const Vector3& v) const {
        const Vector3 q{x, y, z};
        const Vector3 t = q.cross(v) * 2.0f;
        return v + t * w + q.cross(t);
    }

    // Exact component-wise comparison; a NaN component never compares equal.
    constexpr bool operator==(const Quaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }

    constexpr float dot(const Quaternion& o) const { return w * o.w + x * o.x + y * o.y + z * o.z; }
    // Length of the four components, without overflow for components near the float range.
    float norm() const { return static_cast<float>(normDouble()); }
    // Inverse of a unit quaternion.
    constexpr Quaternion conjugate() const { return {w, -x, -y, -z}; }
    // Unit quaternion of the same rotation; a zero or non-finite quaternion becomes the identity.
    Quaternion normalisedCopy() const {
        const double n = normDouble();
        if (!(n > 0.0) || !std::isfinite(n)) return Quaternion();
        return {static_cast<float>(w / n), static_cast<float>(x / n), static_cast<float>(y / n),
                static_cast<float>(z / n)};
    }

    // The rotation `t` of the way from `from` to `to` (unit quaternions) along the shorter arc:
    // `from` at 0, `to` at 1 (or its negation, the same rotation, when that is nearer), at a
    // constant angular rate in between. Nearly equal rotations are blended linearly and normalised.
    static Quaternion slerp(const Quaternion& from, const Quaternion& to, float t) {
        float cosine = from.dot(to);
        Quaternion end = to;
        if (cosine < 0.0f) {
            cosine = -cosine;
            end = {-to.w, -to.x, -to.y, -to.z};
        }
        float a = 1.0f - t;
        float b = t;
        if (cosine < 0.9995f) {
            const float angle = std::acos(cosine);
            const float sine = std::sin(angle);
            a = std::sin(a * angle) / sine;
            b = std::sin(b * angle) / sine;
            return {a * from.w + b * end.w, a * from.x + b * end.x, a * from.y + b * end.y, a * from.z + b * end.z};
        }
        return Quaternion{a * from.w + b * end.w, a * from.x + b * end.x, a * from.y + b * end.y,
                          a * from.z + b * end.z}
            .normalisedCopy();
    }

    static const Quaternion kIdentity;

private:
    double normDouble() const { return std::sqrt(double(w) * w + double(x) * x + double(y) * y + double(z) * z); }
};

inline constexpr Quaternion Quaternion::kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

}  // namespace ovra
