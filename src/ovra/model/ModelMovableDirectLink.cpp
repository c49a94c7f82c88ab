#include <ovra/model/ModelMovableDirectLink.h>

#include <memory>

namespace ovra {
namespace model {

ModelMovableDirectLink::ModelMovableDirectLink() = default;
ModelMovableDirectLink::~ModelMovableDirectLink() = default;

void ModelMovableDirectLink::update(unsigned int, float) {
    Movable* const source = source_;
    if (!source) return;
    forwardPosition(source->getPosition());
    forwardOrientation(source->getOrientation());
}

std::string ModelMovableDirectLink::getId() { return "ovra.movable"; }

void ModelMovableDirectLink::Register() {
    getRegistry().registerCreator(
        getId(), std::make_shared<ModelLink::RegistryConfig::ConcreteCreator<ModelMovableDirectLink>>());
}

}  // namespace model
}  // namespace ovra
