/*
 * Holds a colour as four floats, with constexpr construction and comparison; a default colour is
 * opaque black.
 */
#pragma once
// Linear RGBA colour, nominally 0..1 per channel.

namespace ovra {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // Exact float comparison without tolerance: a NaN channel makes a colour unequal even to
    // itself.
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

}  // namespace ovra
