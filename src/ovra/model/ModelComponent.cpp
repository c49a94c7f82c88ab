#include <ovra/model/ModelComponent.h>

namespace ovra {
namespace model {

ModelComponent::ModelComponent() = default;
ModelComponent::~ModelComponent() = default;
ModelComponent::ModelComponent(const ModelComponent&) {}
ModelComponent& ModelComponent::operator=(const ModelComponent&) { return *this; }

std::vector<const Movable*> ModelComponent::getMovables() const { return {}; }

Connection ModelComponent::subscribeToObjectsLostSignal(const ObjectsLostSignal::slot_type& slot) {
    return objectsLost_.connect(slot);
}

bool ModelComponent::announceObjectsLost() {
    if (objectsLost_.empty()) return false;
    objectsLost_(*this);
    return true;
}

void ModelComponent::destroyWorldObjects() {}

}  // namespace model
}  // namespace ovra
