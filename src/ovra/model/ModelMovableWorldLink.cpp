#include <ovra/model/ModelMovableWorldLink.h>

#include <memory>

namespace ovra {
namespace model {

ModelMovableWorldLink::ModelMovableWorldLink() = default;
ModelMovableWorldLink::~ModelMovableWorldLink() = default;

void ModelMovableWorldLink::update(unsigned int, float) {
    Movable* const source = source_;
    if (!source) return;
    forwardPosition(source->getDerivedPosition());
    forwardOrientation(source->getDerivedOrientation());
}

std::string ModelMovableWorldLink::getId() { return "ovra.movable_world"; }

void ModelMovableWorldLink::Register() {
    getRegistry().registerCreator(
        getId(), std::make_shared<ModelLink::RegistryConfig::ConcreteCreator<ModelMovableWorldLink>>());
}

}  // namespace model
}  // namespace ovra
