/*
 * Keeps the target lists, signals and step snapshots behind a link that copies one movable's pose
 * to others. A source must be set before targets are added by pointer, since adding one first
 * copies the source's pose to it. A physics step stores the source's pose through captureStep(),
 * and a later update can blend from that snapshot to the current pose before forwarding what
 * changed. Directly set targets are served first, then the signal slots run.
 */
#include <ovra/engine/physics/IWorld.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableLink.h>

#include <algorithm>
#include <typeinfo>

namespace ovra {
namespace model {

// The signals exist only for links that something subscribed to; most links never need them.
struct ModelMovableLink::Signals {
    PositionChangedSignal positionChanged;
    OrientationChangedSignal orientationChanged;
    std::vector<Movable*> targets;  // the targets subscribed by pointer, each once
};

std::atomic<std::uint64_t> ModelMovableLink::stateChanges_{0};

ModelMovableLink::ModelMovableLink() = default;

ModelMovableLink::~ModelMovableLink() = default;

void ModelMovableLink::setSource(Movable* source) {
    noteStateChange();
    source_ = source;
}

// The exact type check matters: a class derived from the direct link could override updateAt() or
// the read methods, so it must not count as one.
bool ModelMovableLink::followsLocalPoseOnly() const {
    return typeid(*this) == typeid(ModelMovableDirectLink) && !interpolation_;
}

ModelMovableLink::Signals& ModelMovableLink::signals() {
    if (!signals_) signals_ = std::make_unique<Signals>();
    return *signals_;
}

// Dereferences signals_ unchecked, so callers test it first, as usesAnyOf() does.
const std::vector<Movable*>& ModelMovableLink::signalTargets() const { return signals_->targets; }

Connection ModelMovableLink::subscribeToPositionChanged(const PositionChangedSignal::slot_type& slot) {
    return signals().positionChanged.connect(slot);
}

Connection ModelMovableLink::subscribeToOrientationChanged(const OrientationChangedSignal::slot_type& slot) {
    return signals().orientationChanged.connect(slot);
}

Connection ModelMovableLink::subscribeToPositionChanged(Movable* target) {
    if (!source_ || !target) return Connection();
    target->setPosition(source_->getPosition());
    Signals& s = signals();
    // A target subscribed for both position and orientation is listed once, though it has two
    // slots.
    if (std::find(s.targets.begin(), s.targets.end(), target) == s.targets.end()) s.targets.push_back(target);
    return s.positionChanged.connect([target](const Vector3& position) { target->setPosition(position); });
}

Connection ModelMovableLink::subscribeToOrientationChanged(Movable* target) {
    if (!source_ || !target) return Connection();
    target->setOrientation(source_->getOrientation());
    Signals& s = signals();
    if (std::find(s.targets.begin(), s.targets.end(), target) == s.targets.end()) s.targets.push_back(target);
    return s.orientationChanged.connect(
        [target](const Quaternion& orientation) { target->setOrientation(orientation); });
}

bool ModelMovableLink::addTarget(Movable* target) {
    if (!source_ || !target) return false;
    if (signals_) {
        // Slots subscribed before must keep running first.
        subscribeToPositionChanged(target);
        subscribeToOrientationChanged(target);
        return true;
    }
    target->setPosition(source_->getPosition());
    target->setOrientation(source_->getOrientation());
    // moreTargets_ is filled only once target_ is set; the forward methods rely on this and look
    // at moreTargets_ only inside their target_ check.
    if (!target_) {
        target_ = target;
    } else {
        if (!moreTargets_) moreTargets_ = std::make_unique<std::vector<Movable*>>();
        moreTargets_->push_back(target);
    }
    return true;
}

std::vector<Movable*> ModelMovableLink::getTargets() const {
    std::vector<Movable*> targets;
    // Direct targets come first because addTarget() stops adding to them once signals_ exists, so
    // they all predate the signal ones.
    if (target_) targets.push_back(target_);
    if (moreTargets_) targets.insert(targets.end(), moreTargets_->begin(), moreTargets_->end());
    if (signals_) {
        for (Movable* target : signals_->targets) {
            if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
        }
    }
    return targets;
}

std::vector<const Movable*> ModelMovableLink::getObjects() const {
    const std::vector<Movable*> targets = getTargets();
    std::vector<const Movable*> objects;
    objects.reserve(targets.size() + 1);
    if (source_) objects.push_back(source_);
    for (Movable* target : targets) {
        // A target that is also the source is not listed again: source A with targets A and B
        // gives A, B.
        if (target != source_) objects.push_back(target);
    }
    return objects;
}

void ModelMovableLink::releaseObjects() {
    noteStateChange();
    source_ = nullptr;
    target_ = nullptr;
    moreTargets_.reset();
    interpolation_.reset();
    // signals_ itself stays, so a later addTarget() subscribes slots rather than filling target_.
    // The last forwarded values stay too.
    if (signals_) {
        signals_->positionChanged.disconnect_all_slots();
        signals_->orientationChanged.disconnect_all_slots();
        signals_->targets.clear();
    }
}

void ModelMovableLink::firePositionChanged(const Vector3& position) { signals_->positionChanged(position); }

void ModelMovableLink::fireOrientationChanged(const Quaternion& orientation) {
    signals_->orientationChanged(orientation);
}

bool ModelMovableLink::setInterpolation(physics::IWorld& world) {
    if (!source_) return false;
    noteStateChange();
    interpolation_ = std::make_unique<Interpolation>();
    // The callback captures this; its connection is held in interpolation_, so it ends with the
    // link, on releaseObjects() or when another call replaces it.
    interpolation_->step = world.subscribeToStepSignal([this](float) { captureStep(); });
    return true;
}

void ModelMovableLink::captureStep() {
    if (!source_) return;
    // The virtual reads store the pose in the space this kind of link forwards, so both ends of
    // the blend match.
    interpolation_->previousPosition = readPosition(*source_);
    interpolation_->previousOrientation = readOrientation(*source_);
    interpolation_->stepped = true;
}

Vector3 ModelMovableLink::Interpolation::position(const Vector3& current, float fraction) const {
    if (!stepped || fraction >= 1.0f) return current;
    if (fraction <= 0.0f) return previousPosition;
    // From x = 2 to x = 6 at fraction 0.25 this gives 2 + (6 - 2) * 0.25 = 3.
    return previousPosition + (current - previousPosition) * fraction;
}

Quaternion ModelMovableLink::Interpolation::orientation(const Quaternion& current, float fraction) const {
    if (!stepped || fraction >= 1.0f) return current;
    if (fraction <= 0.0f) return previousOrientation;
    return Quaternion::slerp(previousOrientation, current, fraction);
}

void ModelMovableLink::updateAt(unsigned int frame, float value, float) { update(frame, value); }

Vector3 ModelMovableLink::readPosition(const Movable& source) const { return source.getPosition(); }

Quaternion ModelMovableLink::readOrientation(const Movable& source) const { return source.getOrientation(); }

}  // namespace model
}  // namespace ovra
