#pragma once
// Angle constants of the engine.

namespace ovra {

struct Math {
    static constexpr float fPi = 3.14159265358979323846f;
    // Multiply degrees by this to get radians.
    static constexpr float fDeg2Rad = fPi / 180.0f;
    // Multiply radians by this to get degrees.
    static constexpr float fRad2Deg = 180.0f / fPi;
};

}  // namespace ovra
