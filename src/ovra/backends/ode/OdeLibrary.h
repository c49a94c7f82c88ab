#pragma once
// Process-wide set-up of the ODE library: initialised while any world exists, with its error,
// debug and message handlers writing to the logger in domain "physics.ode".
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>

#include <ode/ode.h>

#include <cmath>

namespace ovra {
namespace physics {
namespace ode {

// Initialises ODE for the first world and readies the calling thread for collisions.
void acquireOdeLibrary();
// Closes ODE when the last world is gone.
void releaseOdeLibrary();

inline Vector3 toVector3(const dReal* v) { return {float(v[0]), float(v[1]), float(v[2])}; }
inline Quaternion toQuaternion(const dReal* q) { return {float(q[0]), float(q[1]), float(q[2]), float(q[3])}; }

inline bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool isFinite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
