#include <ovra/model/ModelMovableLink.h>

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
    return positionChanged_.connect([target](const Vector3& position) { target->setPosition(position); });
}

Connection ModelMovableLink::subscribeToOrientationChanged(Movable* target) {
    if (!source_ || !target) return Connection();
    target->setOrientation(source_->getOrientation());
    return orientationChanged_.connect(
        [target](const Quaternion& orientation) { target->setOrientation(orientation); });
}

}  // namespace model
}  // namespace ovra
