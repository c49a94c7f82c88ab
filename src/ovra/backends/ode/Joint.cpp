/*
 * Turns a joint description into a working ODE joint. The constructor copies the description,
 * creates an ODE joint of its kind, and has check() look for anything ODE could not work with;
 * only then does it attach the bodies and let setUp() pass on anchors, axes and limits. A refused
 * joint still exists in ODE but is attached to nothing, which attached_ records. Later,
 * forgetActor clears actors that are about to be destroyed from the copy.
 */
#include <ovra/backends/ode/Joint.h>

#include <ovra/backends/ode/Actor.h>
#include <ovra/backends/ode/OdeLibrary.h>
#include <ovra/base/Logger.h>

#include <cmath>
#include <string>

namespace ovra {
namespace physics {
namespace ode {
namespace {

// No actor and a static actor both give null, which ODE takes as the fixed environment. The cast
// needs an actor of this backend.
dBodyID bodyOf(const IActor* actor) {
    return actor == nullptr ? nullptr : static_cast<const Actor*>(actor)->getBodyId();
}

// ODE 0.16 refuses (and ends the process) when a hinge-2 joint is attached to one body and the
// environment; ball, hinge, slider, universal and fixed joints may hang from the environment.
bool needsTwoBodies(IJoint::Kind kind) { return kind == IJoint::Kind::Hinge2; }

// Directions are normalised later, so one of nearly no length has to be refused: it points nowhere
// reliable.
bool usableAxis(const Vector3& d) { return isFinite(d) && d.length() > 1e-6f; }

void setAxisParameters(dJointID joint, void (*set)(dJointID, int, dReal), const IJoint::Axis& axis, int group) {
    // ODE numbers the parameters of a second axis one dParamGroup higher, so group 0 sets the
    // first axis and group 1 the second.
    const int base = group * dParamGroup;
    auto apply = [&](const std::optional<float>& value, int parameter) {
        // A value that is absent or not finite is not sent, which leaves ODE's default in force.
        if (value && std::isfinite(*value)) set(joint, base + parameter, *value);
    };
    apply(axis.highStop, dParamHiStop);
    apply(axis.lowStop, dParamLoStop);
    apply(axis.velocity, dParamVel);
    apply(axis.maxForce, dParamFMax);
    apply(axis.fudgeFactor, dParamFudgeFactor);
    apply(axis.bounce, dParamBounce);
    apply(axis.cfm, dParamCFM);
    apply(axis.stopERP, dParamStopERP);
    apply(axis.stopCFM, dParamStopCFM);
    apply(axis.suspensionERP, dParamSuspensionERP);
    apply(axis.suspensionCFM, dParamSuspensionCFM);
}

}  // namespace

Joint::Joint(IWorld& world, dWorldID odeWorld, const DescBase& desc)
    : world_(world), desc_(desc.clone()) {
    // Created before the check, so that getId() and the destructor have a joint to work with even
    // when the description is refused.
    joint_ = create(odeWorld);
    std::string why;
    if (!check(why)) {
        logging::report(logging::kError, "physics.ode", "ode::World::createJoint", why + "; the joint constrains nothing");
        return;
    }
    // Must come before setUp(): ODE converts anchors and axes to the frames of the attached bodies
    // when they are set.
    dJointAttach(joint_, bodyOf(desc_->actor0), bodyOf(desc_->actor1));
    attached_ = true;
    setUp();
}

Joint::~Joint() { dJointDestroy(joint_); }

dJointID Joint::create(dWorldID odeWorld) const {
    switch (desc_->getKind()) {
    case Kind::Ball: return dJointCreateBall(odeWorld, nullptr);
    case Kind::Hinge: return dJointCreateHinge(odeWorld, nullptr);
    case Kind::Hinge2: return dJointCreateHinge2(odeWorld, nullptr);
    case Kind::Slider: return dJointCreateSlider(odeWorld, nullptr);
    case Kind::Universal: return dJointCreateUniversal(odeWorld, nullptr);
    case Kind::Fixed: return dJointCreateFixed(odeWorld, nullptr);
    }
    return dJointCreateFixed(odeWorld, nullptr);
}

bool Joint::check(std::string& why) const {
    const DescBase& d = *desc_;
    for (const IActor* actor : {d.actor0, d.actor1}) {
        // Compared before bodyOf is called, so the cast there is made only for actors of this
        // world.
        if (actor != nullptr && actor->getWorld() != &world_) {
            why = "an actor belongs to another world";
            return false;
        }
    }
    const dBodyID b0 = bodyOf(d.actor0);
    const dBodyID b1 = bodyOf(d.actor1);
    // Catches two static actors as well as missing ones. Past this point equal bodies can only
    // mean one real body on both sides.
    if (b0 == nullptr && b1 == nullptr) {
        why = "neither actor has a body that can move";
        return false;
    }
    if (b0 == b1) {
        why = "both sides are the same body";
        return false;
    }
    if (needsTwoBodies(d.getKind()) && (b0 == nullptr || b1 == nullptr)) {
        why = std::string("a ") + kindName(d.getKind()) +
              " joint needs a movable body on both sides, not the environment";
        return false;
    }
    auto anchorOk = [&](const Vector3& anchor) {
        if (!isFinite(anchor)) why = "the anchor is not finite";
        return isFinite(anchor);
    };
    auto axisOk = [&](const Axis& axis) {
        if (!usableAxis(axis.direction)) why = "an axis is zero or not finite";
        return usableAxis(axis.direction);
    };
    // ODE builds the joint's frame from the cross product of the two axes: parallel axes give a
    // zero vector, which it cannot normalise in the step (and ends the process).
    auto twoAxesOk = [&](const TwoAxisDesc& t, const char* kind) {
        // Stops at the first failure, so `why` names that one and no unusable axis reaches the
        // normalising below.
        if (!anchorOk(t.anchor) || !axisOk(t.axis1) || !axisOk(t.axis2)) return false;
        const Vector3 cross = t.axis1.direction.normalisedCopy().cross(t.axis2.direction.normalisedCopy());
        // For unit vectors this length is the sine of the angle between them, so the limit is
        // about 0.006 degrees. Axes (1,0,0) and (-2,0,0) give 0 and are refused, opposite
        // directions included; (1,0,0) and (1,1,0) give about 0.71 and pass.
        if (cross.length() < 1e-4f) {
            why = std::string("the two ") + kind + " axes are parallel";
            return false;
        }
        return true;
    };
    switch (d.getKind()) {
    case Kind::Ball: return anchorOk(static_cast<const BallDesc&>(d).anchor);
    case Kind::Hinge: {
        const auto& h = static_cast<const HingeDesc&>(d);
        return anchorOk(h.anchor) && axisOk(h.axis);
    }
    case Kind::Hinge2: return twoAxesOk(static_cast<const Hinge2Desc&>(d), "hinge-2");
    case Kind::Slider: return axisOk(static_cast<const SliderDesc&>(d).axis);
    case Kind::Universal: return twoAxesOk(static_cast<const UniversalDesc&>(d), "universal");
    case Kind::Fixed: return true;
    }
    return true;
}

// Relies on check() having passed and on the bodies being attached. Anchors and axes are given in
// world coordinates, so the bodies must already stand where the description expects them.
void Joint::setUp() {
    const DescBase& d = *desc_;
    switch (d.getKind()) {
    case Kind::Ball: {
        const Vector3& a = static_cast<const BallDesc&>(d).anchor;
        dJointSetBallAnchor(joint_, a.x, a.y, a.z);
        break;
    }
    case Kind::Hinge: {
        const auto& h = static_cast<const HingeDesc&>(d);
        const Vector3 axis = h.axis.direction.normalisedCopy();
        dJointSetHingeAnchor(joint_, h.anchor.x, h.anchor.y, h.anchor.z);
        dJointSetHingeAxis(joint_, axis.x, axis.y, axis.z);
        setAxisParameters(joint_, dJointSetHingeParam, h.axis, 0);
        break;
    }
    case Kind::Hinge2: {
        const auto& h = static_cast<const Hinge2Desc&>(d);
        const Vector3 a1 = h.axis1.direction.normalisedCopy();
        const Vector3 a2 = h.axis2.direction.normalisedCopy();
        const dReal axis1[3] = {a1.x, a1.y, a1.z};
        const dReal axis2[3] = {a2.x, a2.y, a2.z};
        dJointSetHinge2Anchor(joint_, h.anchor.x, h.anchor.y, h.anchor.z);
        dJointSetHinge2Axes(joint_, axis1, axis2);
        setAxisParameters(joint_, dJointSetHinge2Param, h.axis1, 0);
        // The second axis takes group 1; with 0 its limits would overwrite those of the first.
        setAxisParameters(joint_, dJointSetHinge2Param, h.axis2, 1);
        break;
    }
    case Kind::Slider: {
        const auto& s = static_cast<const SliderDesc&>(d);
        const Vector3 axis = s.axis.direction.normalisedCopy();
        dJointSetSliderAxis(joint_, axis.x, axis.y, axis.z);
        setAxisParameters(joint_, dJointSetSliderParam, s.axis, 0);
        break;
    }
    case Kind::Universal: {
        const auto& u = static_cast<const UniversalDesc&>(d);
        const Vector3 a1 = u.axis1.direction.normalisedCopy();
        const Vector3 a2 = u.axis2.direction.normalisedCopy();
        dJointSetUniversalAnchor(joint_, u.anchor.x, u.anchor.y, u.anchor.z);
        dJointSetUniversalAxis1(joint_, a1.x, a1.y, a1.z);
        dJointSetUniversalAxis2(joint_, a2.x, a2.y, a2.z);
        setAxisParameters(joint_, dJointSetUniversalParam, u.axis1, 0);
        setAxisParameters(joint_, dJointSetUniversalParam, u.axis2, 1);
        break;
    }
    case Kind::Fixed:
        // Records the present relative pose as the one to hold, so both actors must be in place
        // before the joint is made.
        dJointSetFixed(joint_);
        break;
    }
}

// Asks ODE instead of the description, so the point follows the bodies as they move. Slider and
// fixed joints have no anchor and give zero, as does a joint that is not attached.
Vector3 Joint::getAnchor() const {
    if (!attached_) return Vector3();
    dVector3 a = {0, 0, 0, 0};
    switch (desc_->getKind()) {
    case Kind::Ball: dJointGetBallAnchor(joint_, a); break;
    case Kind::Hinge: dJointGetHingeAnchor(joint_, a); break;
    case Kind::Hinge2: dJointGetHinge2Anchor(joint_, a); break;
    case Kind::Universal: dJointGetUniversalAnchor(joint_, a); break;
    case Kind::Slider:
    case Kind::Fixed: break;
    }
    return toVector3(a);
}

void Joint::forgetActor(const IActor* actor, bool hadBody) {
    // Leaving early keeps attached_ true for joints that do not involve this actor.
    if (desc_->actor0 != actor && desc_->actor1 != actor) return;
    if (desc_->actor0 == actor) desc_->actor0 = nullptr;
    // Tested separately from the first side, because a refused description may name one actor
    // twice.
    if (desc_->actor1 == actor) desc_->actor1 = nullptr;
    // ODE detaches a joint from both sides when one of its bodies is destroyed; a static actor
    // stood for the environment, which stays.
    if (hadBody) attached_ = false;
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
