/*
 * Supplies the defaults for components and spreads the news that a component's objects are about
 * to go. A model can listen through a plain pointer, which needs no signal, while other listeners
 * connect to a signal created on demand. The announcement reaches the pointer first, then the
 * slots.
 */
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>

namespace ovra {
namespace model {

ModelComponent::ModelComponent() = default;
ModelComponent::~ModelComponent() = default;
ModelComponent::ModelComponent(const ModelComponent&) {}
// Assigning keeps the target's own watcher and slots, since neither is touched here.
ModelComponent& ModelComponent::operator=(const ModelComponent&) { return *this; }

std::vector<const Movable*> ModelComponent::getMovables() const { return {}; }

Connection ModelComponent::subscribeToObjectsLostSignal(const ObjectsLostSignal::slot_type& slot) {
    if (!objectsLost_) objectsLost_ = std::make_unique<ObjectsLostSignal>();
    return objectsLost_->connect(slot);
}

void ModelComponent::watchedBy(Model* model) {
    const bool heardByOthers = (objectsLost_ && !objectsLost_->empty()) || watcher_ != nullptr;
    if (heardByOthers) {
        // Behind those who came first. The component dies with the model or when removed, and its
        // signal with it.
        objectsLost_->connect([model](ModelComponent& losing) { model->componentLosingObjects(losing); });
        return;
    }
    watcher_ = model;
}

bool ModelComponent::announceObjectsLost() {
    bool heard = false;
    if (watcher_ != nullptr) {
        watcher_->componentLosingObjects(*this);
        heard = true;
    }
    if (objectsLost_ && !objectsLost_->empty()) {
        (*objectsLost_)(*this);
        heard = true;
    }
    // False also when a signal exists but its slots have all disconnected.
    return heard;
}

void ModelComponent::destroyWorldObjects() {}

}  // namespace model
}  // namespace ovra
