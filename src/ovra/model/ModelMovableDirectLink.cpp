/*
 * Feeds a source's parent-relative pose to the change checks inherited from ModelMovableLink,
 * position first, then orientation, and enrols the link type in the registry so that it can be
 * created by id.
 */
#include <ovra/model/ModelMovableDirectLink.h>

#include <memory>

namespace ovra {
namespace model {

ModelMovableDirectLink::ModelMovableDirectLink() = default;
ModelMovableDirectLink::~ModelMovableDirectLink() = default;

// Fraction 1 selects the current pose even on an interpolated link.
void ModelMovableDirectLink::update(unsigned int frame, float value) { updateAt(frame, value, 1.0f); }

void ModelMovableDirectLink::updateAt(unsigned int, float, float stepFraction) {
    Movable* const source = source_;
    if (!source) return;
    forwardPosition(interpolatePosition(source->getPosition(), stepFraction));
    forwardOrientation(interpolateOrientation(source->getOrientation(), stepFraction));
}

std::string ModelMovableDirectLink::getId() { return "ovra.movable"; }

void ModelMovableDirectLink::Register() {
    getRegistry().registerCreator(
        getId(), std::make_shared<ModelLink::RegistryConfig::ConcreteCreator<ModelMovableDirectLink>>());
}

}  // namespace model
}  // namespace ovra
