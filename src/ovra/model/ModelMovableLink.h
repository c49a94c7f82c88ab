#pragma once
// A link that makes target movables follow a source movable. On every update it reads the source's
// pose and, for the position and the orientation each, fires its changed signal when the value
// differs (exactly, no tolerance) from the one it last forwarded. Targets are slots on those
// signals. The link owns neither its source nor its targets, but keeps which they are (the targets
// subscribed by pointer), so that its model can end it before one of them goes.
#include <ovra/base/Movable.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/model/ModelLink.h>
#include <ovra/model/Updatable2.h>
#include <ovra/model/ovra_model_export.h>

#include <vector>

namespace ovra {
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
    // The targets subscribed by pointer, each once, in order of first subscription.
    const std::vector<Movable*>& getTargets() const { return targets_; }

    // The source (if any), then the targets.
    std::vector<const Movable*> getObjects() const override;
    // Drops the source and the targets and disconnects every slot: the link forwards nothing more.
    void releaseObjects() override;

    // The values last forwarded: the origin and the identity until the first change.
    const Vector3& getLastPosition() const { return lastPosition_; }
    const Quaternion& getLastOrientation() const { return lastOrientation_; }

protected:
    ModelMovableLink();

    // Fires the position-changed signal with `position` and keeps it, when it differs from the last
    // forwarded one in any component (a NaN component always differs).
    void forwardPosition(const Vector3& position) {
        if (position.x != lastPosition_.x || position.y != lastPosition_.y || position.z != lastPosition_.z) {
            positionChanged_(position);
            lastPosition_ = position;
        }
    }
    // Fires the orientation-changed signal with `orientation` and keeps it, when it differs.
    void forwardOrientation(const Quaternion& orientation) {
        if (lastOrientation_ != orientation) {
            orientationChanged_(orientation);
            lastOrientation_ = orientation;
        }
    }

    Movable* source_ = nullptr;

private:
    void recordTarget(Movable* target);

    // What an update at rest reads sits together, ahead of the signals.
    Vector3 lastPosition_;
    Quaternion lastOrientation_ = Quaternion::kIdentity;
    PositionChangedSignal positionChanged_;
    OrientationChangedSignal orientationChanged_;
    std::vector<Movable*> targets_;
};

}  // namespace model
}  // namespace ovra
