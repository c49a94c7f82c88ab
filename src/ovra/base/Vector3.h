#pragma once
// Three-component float vector used for positions, directions and scales.
#include <cmath>

namespace ovra {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    // Component-wise product, as used for scales.
    constexpr Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }

    // Exact component-wise comparison; a NaN component never compares equal.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    constexpr float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Euclidean length, without overflow for components near the float range.
    float length() const { return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z)); }
    // Unit vector of the same direction; the zero vector, and one with a non-finite component,
    // stay as they are.
    Vector3 normalisedCopy() const {
        const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        if (!(len > 0.0) || !std::isfinite(len)) return *this;
        return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
    }

    static const Vector3 kZero;
    static const Vector3 kUnitScale;
};

inline constexpr Vector3 Vector3::kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::kUnitScale{1.0f, 1.0f, 1.0f};

}  // namespace ovra
