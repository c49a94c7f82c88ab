#pragma once
// A link that makes target movables follow a source movable. On every update it reads the source's
// pose and, for the position and the orientation each, passes it on to the targets when it differs
// (exactly, no tolerance) from the value it last passed on. The link owns neither its source nor its
// targets, but keeps which they are, so that its model can end it before one of them goes.
//
// Targets come in two forms, run in the order they were added. Those that the model adds when it
// makes the link (addTarget) are set directly, without a signal; those subscribed through the
// subscribe operations (a slot, or a target by pointer) are slots on the link's changed signals,
// which exist only once something is subscribed that way. Every connection a subscribe operation
// returns disconnects what it subscribed.
//
// An interpolated link (setInterpolation) keeps the source's pose at the start of every step of a
// physics world and shows the source between that pose and its current one, by the step fraction
// its update is given (position linearly, orientation by slerp).
#include <ovra/base/Movable.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/model/ModelLink.h>
#include <ovra/model/Updatable2.h>
#include <ovra/model/ovra_model_export.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovra {
namespace physics {
class IWorld;
}

namespace model {

struct OVRA_MODEL_EXPORT ModelMovableLink : ModelLink, Updatable2<unsigned int, float> {
    using PositionChangedSignal = Signal<void(const Vector3&)>;
    using OrientationChangedSignal = Signal<void(const Quaternion&)>;

    // Disconnects every target; source and targets are left untouched.
    ~ModelMovableLink() override;
    ModelMovableLink(const ModelMovableLink&) = delete;
    ModelMovableLink& operator=(const ModelMovableLink&) = delete;

    // Sets the movable to follow (not owned; null for none). Keeps the last values and the targets.
    void setSource(Movable* source);
    Movable* getSource() const { return source_; }

    // Connects a slot at the back of the position-changed signal.
    Connection subscribeToPositionChanged(const PositionChangedSignal::slot_type& slot);
    // Connects a slot at the back of the orientation-changed signal.
    Connection subscribeToOrientationChanged(const OrientationChangedSignal::slot_type& slot);
    // Gives `target` the source's local position now, then sets it to every forwarded position.
    // Returns an empty connection and does nothing when the link has no source or target is null.
    Connection subscribeToPositionChanged(Movable* target);
    // The same for the orientation.
    Connection subscribeToOrientationChanged(Movable* target);
    // Gives `target` the source's local pose now, then sets it to every forwarded position and
    // orientation, for as long as the link lives, without a connection. Once something has been
    // subscribed to the link, the target becomes a slot after it instead, to keep the order.
    // False (nothing done) when the link has no source or target is null.
    bool addTarget(Movable* target);
    // The targets added or subscribed by pointer, each once, in order of first subscription.
    std::vector<Movable*> getTargets() const;

    // The source (if any), then the targets.
    std::vector<const Movable*> getObjects() const override;
    // True when `listed(object)` holds for the source or a target, asked without making a list of
    // them (getObjects() has the same objects).
    template <class Predicate>
    bool usesAnyOf(const Predicate& listed) const {
        if (source_ && listed(source_)) return true;
        if (target_ && listed(target_)) return true;
        if (moreTargets_) {
            for (const Movable* target : *moreTargets_) {
                if (listed(target)) return true;
            }
        }
        return signals_ && signalTargetsUse(listed);
    }
    // Drops the source and the targets, disconnects every slot and ends the interpolation: the
    // link forwards nothing more.
    void releaseObjects() override;

    // Makes the link interpolated: from now on it keeps the source's pose at the start of every
    // step of `world` (its step signal) and updates show the source between that pose and its
    // current one. Ends when the link or the world goes. False when the link has no source.
    bool setInterpolation(physics::IWorld& world);
    bool isInterpolated() const { return interpolation_ != nullptr; }

    // update(frame, value), left to the kinds of link, forwards the source's latest pose, also for
    // an interpolated link.

    // Updates with `stepFraction` (0 to 1) of the way from the pose the source had at the start of
    // the last physics step to its current one; the same as update() for a link that is not
    // interpolated. The model's subscriptions call this with their controller's step fraction.
    // By default it calls update(), for kinds of link that only define that.
    virtual void updateAt(unsigned int frame, float value, float stepFraction);

    // The values last forwarded: the origin and the identity until the first change.
    const Vector3& getLastPosition() const { return lastPosition_; }
    const Quaternion& getLastOrientation() const { return lastOrientation_; }

    // A count, for the whole process, that moves whenever a movable link forwards a changed value,
    // changes its source or its interpolation, or lets its objects go. While it stands still, a
    // link that did nothing at its last update does nothing again until its source moves: what
    // lets an updater pass over resting links without looking at them.
    static std::uint64_t stateChanges() { return stateChanges_.load(std::memory_order_relaxed); }
    // True when this link forwards its source's local pose and nothing else: a direct link, of no
    // other class, not interpolated. Such a link does nothing while its source's position and
    // orientation equal the last values it forwarded.
    bool followsLocalPoseOnly() const;

protected:
    ModelMovableLink();

    // The source's pose as this kind of link reads it: local here, world space for a world link.
    virtual Vector3 readPosition(const Movable& source) const;
    virtual Quaternion readOrientation(const Movable& source) const;

    // Passes `position` on to the targets and keeps it, when it differs from the last forwarded
    // one in any component (a NaN component always differs).
    void forwardPosition(const Vector3& position) {
        if (position.x != lastPosition_.x || position.y != lastPosition_.y || position.z != lastPosition_.z) {
            noteStateChange();
            if (target_) {
                target_->setPosition(position);
                if (moreTargets_) {
                    for (Movable* target : *moreTargets_) target->setPosition(position);
                }
            }
            if (signals_) firePositionChanged(position);
            lastPosition_ = position;
        }
    }
    // Passes `orientation` on to the targets and keeps it, when it differs.
    void forwardOrientation(const Quaternion& orientation) {
        if (lastOrientation_ != orientation) {
            noteStateChange();
            if (target_) {
                target_->setOrientation(orientation);
                if (moreTargets_) {
                    for (Movable* target : *moreTargets_) target->setOrientation(orientation);
                }
            }
            if (signals_) fireOrientationChanged(orientation);
            lastOrientation_ = orientation;
        }
    }
    // Moves stateChanges(). An atomic increment: the count is shared by every manager in the
    // process, and two managers may run on two threads; a load and a store could then put the
    // count back to a value an updater saw before, and it would pass over a changed link.
    static void noteStateChange() { stateChanges_.fetch_add(1, std::memory_order_relaxed); }
    // The pose to show for the source's current `position` / `orientation` at `stepFraction`.
    Vector3 interpolatePosition(const Vector3& position, float stepFraction) const {
        return interpolation_ ? interpolation_->position(position, stepFraction) : position;
    }
    Quaternion interpolateOrientation(const Quaternion& orientation, float stepFraction) const {
        return interpolation_ ? interpolation_->orientation(orientation, stepFraction) : orientation;
    }

    Movable* source_ = nullptr;

private:
    struct Signals;
    // The source's pose at the start of the last physics step, and the subscription that takes it.
    struct Interpolation {
        Vector3 previousPosition;
        Quaternion previousOrientation;
        bool stepped = false;  // false until the first step: the current pose is all there is
        ScopedConnection step;

        Vector3 position(const Vector3& current, float fraction) const;
        Quaternion orientation(const Quaternion& current, float fraction) const;
    };

    Signals& signals();
    // The targets subscribed by pointer, for usesAnyOf().
    const std::vector<Movable*>& signalTargets() const;
    template <class Predicate>
    bool signalTargetsUse(const Predicate& listed) const {
        for (const Movable* target : signalTargets()) {
            if (listed(target)) return true;
        }
        return false;
    }
    void firePositionChanged(const Vector3& position);
    void fireOrientationChanged(const Quaternion& orientation);
    void captureStep();

    static std::atomic<std::uint64_t> stateChanges_;

    // What an update reads sits together, after the source.
    std::unique_ptr<Interpolation> interpolation_;
    Vector3 lastPosition_;
    Quaternion lastOrientation_ = Quaternion::kIdentity;
    // The targets set directly, in order: the first, and the others when there are more.
    Movable* target_ = nullptr;
    std::unique_ptr<std::vector<Movable*>> moreTargets_;
    std::unique_ptr<Signals> signals_;  // made on the first subscription
};

}  // namespace model
}  // namespace ovra
