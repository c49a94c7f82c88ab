/*
 * Carries out the body interface on an ODE body, with a null body standing for a static actor.
 * Mass changes go through one path: currentMass gives a copy, the copy is changed, and applyMass
 * writes it back to ODE or to staticMass_. Velocities, forces and modes go straight to ODE, and
 * without a body they read as zero or false and are ignored when set. Refused input is logged and
 * leaves the state as it was.
 */
#include <ovra/backends/ode/Body.h>

#include <ovra/backends/ode/Actor.h>
#include <ovra/backends/ode/Mass.h>
#include <ovra/backends/ode/OdeLibrary.h>
#include <ovra/base/Logger.h>

#include <cmath>
#include <sstream>

namespace ovra {
namespace physics {
namespace ode {
namespace {

void logError(const char* function, const std::string& message) {
    logging::report(logging::kError, "physics.ode", std::string("ode::Body::") + function, message);
}

// Values handed to ODE must be finite, or the whole simulation turns to NaN.
bool checkFinite(const char* function, const Vector3& v) {
    if (isFinite(v)) return true;
    logError(function, "the vector is not finite; ignored");
    return false;
}

}  // namespace

Body::Body(Actor& actor, dBodyID body) : actor_(actor), body_(body) {
    // ODE's own default for a new body: total 1 with unit inertia, written directly (ODE's setter
    // checks the mass it was given, at the cost of two matrix factorisations).
    dMassSetZero(&staticMass_);
    staticMass_.mass = 1;
    // The inertia is stored as three rows of four, which puts the diagonal at 0, 5 and 10.
    staticMass_.I[0] = staticMass_.I[5] = staticMass_.I[10] = 1;
}

Body::~Body() {
    // By now the actor has destroyed its shapes; joints still on the body are detached by ODE, not
    // destroyed.
    if (body_ != nullptr) dBodyDestroy(body_);
}

IActor* Body::getActor() const { return &actor_; }

dMass Body::currentMass() const {
    if (body_ == nullptr) return staticMass_;
    dMass mass;
    dBodyGetMass(body_, &mass);
    return mass;
}

// ODE requires the centre of mass at the body origin here. setMass keeps it there because it only
// scales; addMass and replaceMass call centreMass first.
void Body::applyMass(const dMass& mass) {
    if (body_ == nullptr) {
        staticMass_ = mass;
    } else {
        dBodySetMass(body_, &mass);
    }
}

// Scales the inertia along with the total: a new body of mass 1 and inertia 1 set to 5 gets
// inertia 5 on each axis.
void Body::setMass(float total) {
    if (!std::isfinite(total) || total <= 0.0f) {
        std::ostringstream message;
        message << "the total mass must be positive, got " << total << "; mass unchanged";
        logError("setMass", message.str());
        return;
    }
    dMass mass = currentMass();
    // Already of that mass (a new body is of 1 kg): scaling by one would change nothing.
    if (mass.mass == static_cast<dReal>(total)) return;
    dMassAdjust(&mass, total);
    applyMass(mass);
}

void Body::addMass(const MassDesc& desc) {
    dMass added;
    std::string why;
    if (!computeMass(desc, added, why)) {
        logError("addMass", why + "; mass unchanged");
        return;
    }
    dMass mass = currentMass();
    // The sum includes what the body had, so a new body's mass of 1 counts. Adding 3 centred at x
    // = 4 gives a total of 4 centred at x = 3, which is why centring follows.
    dMassAdd(&mass, &added);
    // ODE keeps the centre of mass at the body origin; the body then turns about it.
    centreMass(mass);
    applyMass(mass);
}

// Unlike addMass, drops the earlier mass, including the 1 that a new body starts with.
void Body::replaceMass(const MassDesc& desc) {
    dMass mass;
    std::string why;
    if (!computeMass(desc, mass, why)) {
        logError("replaceMass", why + "; mass unchanged");
        return;
    }
    centreMass(mass);
    applyMass(mass);
}

IBody::MassProperties Body::getMassProperties() const {
    const dMass mass = currentMass();
    MassProperties properties;
    properties.total = float(mass.mass);
    properties.inertia[0] = float(mass.I[0]);
    properties.inertia[1] = float(mass.I[5]);
    properties.inertia[2] = float(mass.I[10]);
    // The products of inertia follow the diagonal as xy, xz, yz, the order in which computeMass
    // passes them to dMassSetParameters.
    properties.inertia[3] = float(mass.I[1]);
    properties.inertia[4] = float(mass.I[2]);
    properties.inertia[5] = float(mass.I[6]);
    return properties;
}

Vector3 Body::getLinearVelocity() const {
    return body_ == nullptr ? Vector3() : toVector3(dBodyGetLinearVel(body_));
}

void Body::setLinearVelocity(const Vector3& v) {
    // The null test comes first, so a static actor ignores even a vector that is not finite,
    // without a log line.
    if (body_ != nullptr && checkFinite("setLinearVelocity", v)) dBodySetLinearVel(body_, v.x, v.y, v.z);
}

Vector3 Body::getAngularVelocity() const {
    return body_ == nullptr ? Vector3() : toVector3(dBodyGetAngularVel(body_));
}

void Body::setAngularVelocity(const Vector3& v) {
    if (body_ != nullptr && checkFinite("setAngularVelocity", v)) dBodySetAngularVel(body_, v.x, v.y, v.z);
}

// ODE sums forces and torques until the next step, which uses and clears them; a lasting push must
// be added before every step.
void Body::addForce(const Vector3& f) {
    if (body_ != nullptr && checkFinite("addForce", f)) dBodyAddForce(body_, f.x, f.y, f.z);
}

void Body::addTorque(const Vector3& t) {
    if (body_ != nullptr && checkFinite("addTorque", t)) dBodyAddTorque(body_, t.x, t.y, t.z);
}

// The position is in world coordinates, and a push off the centre also turns the body: force
// (0,1,0) applied 2 along x from the centre adds a torque of 2 about z. Both vectors are checked
// before either has an effect.
void Body::addForceAtPosition(const Vector3& f, const Vector3& p) {
    if (body_ != nullptr && checkFinite("addForceAtPosition", f) && checkFinite("addForceAtPosition", p)) {
        dBodyAddForceAtPos(body_, f.x, f.y, f.z, p.x, p.y, p.z);
    }
}

void Body::setEnabled(bool enabled) {
    if (body_ == nullptr) return;
    if (enabled) {
        dBodyEnable(body_);
    } else {
        dBodyDisable(body_);
    }
}

bool Body::isEnabled() const { return body_ != nullptr && dBodyIsEnabled(body_) != 0; }

void Body::setGravityMode(bool affected) {
    if (body_ != nullptr) dBodySetGravityMode(body_, affected ? 1 : 0);
}

bool Body::getGravityMode() const { return body_ != nullptr && dBodyGetGravityMode(body_) != 0; }

void Body::setFiniteRotation(bool finite, const Vector3& axis) {
    // The axis is checked even when the mode is being turned off, so a bad axis then leaves the
    // mode on.
    if (body_ == nullptr || !checkFinite("setFiniteRotation", axis)) return;
    dBodySetFiniteRotationMode(body_, finite ? 1 : 0);
    // Turning the mode off leaves the stored axis alone.
    if (finite) dBodySetFiniteRotationAxis(body_, axis.x, axis.y, axis.z);
}

bool Body::getFiniteRotationMode() const { return body_ != nullptr && dBodyGetFiniteRotationMode(body_) != 0; }

Vector3 Body::getFiniteRotationAxis() const {
    if (body_ == nullptr) return Vector3();
    dVector3 axis;
    dBodyGetFiniteRotationAxis(body_, axis);
    return Vector3(float(axis[0]), float(axis[1]), float(axis[2]));
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
