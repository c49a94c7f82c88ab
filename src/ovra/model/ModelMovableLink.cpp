#include <ovra/model/ModelMovableLink.h>

#include <algorithm>

namespace ovra {
namespace model {

ModelMovableLink::ModelMovableLink() = default;

ModelMovableLink::~ModelMovableLink() = default;

void ModelMovableLink::setSource(Movable* source) { source_ = source; }

Connection ModelMovableLink::subscribeToPositionChanged(const PositionChangedSignal::slot_type& slot) {
    return positionChanged_.connect(slot);
}

Connection ModelMovableLink::subscribeToOrientationChanged(const OrientationChangedSignal::slot_type& slot) {
    return orientationChanged_.connect(slot);
}

Connection ModelMovableLink::subscribeToPositionChanged(Movable* target) {
    if (!source_ || !target) return Connection();
    target->setPosition(source_->getPosition());
    recordTarget(target);
    return positionChanged_.connect([target](const Vector3& position) { target->setPosition(position); });
}

Connection ModelMovableLink::subscribeToOrientationChanged(Movable* target) {
    if (!source_ || !target) return Connection();
    target->setOrientation(source_->getOrientation());
    recordTarget(target);
    return orientationChanged_.connect(
        [target](const Quaternion& orientation) { target->setOrientation(orientation); });
}

std::vector<const Movable*> ModelMovableLink::getObjects() const {
    std::vector<const Movable*> objects;
    objects.reserve(targets_.size() + 1);
    if (source_) objects.push_back(source_);
    for (Movable* target : targets_) {
        if (target != source_) objects.push_back(target);
    }
    return objects;
}

void ModelMovableLink::releaseObjects() {
    source_ = nullptr;
    targets_.clear();
    positionChanged_.disconnect_all_slots();
    orientationChanged_.disconnect_all_slots();
}

void ModelMovableLink::recordTarget(Movable* target) {
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

}  // namespace model
}  // namespace ovra
