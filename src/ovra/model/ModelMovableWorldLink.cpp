/*
 * Follows a source in world space: derived poses go through the inherited interpolation and change
 * checks, and targets receive them through their plain setPosition() and setOrientation(). The
 * read overrides and updateAt() must use the same space.
 */
#include <ovra/model/ModelMovableWorldLink.h>

#include <memory>

namespace ovra {
namespace model {

ModelMovableWorldLink::ModelMovableWorldLink() = default;
ModelMovableWorldLink::~ModelMovableWorldLink() = default;

void ModelMovableWorldLink::update(unsigned int frame, float value) { updateAt(frame, value, 1.0f); }

void ModelMovableWorldLink::updateAt(unsigned int, float, float stepFraction) {
    Movable* const source = source_;
    if (!source) return;
    forwardPosition(interpolatePosition(source->getDerivedPosition(), stepFraction));
    forwardOrientation(interpolateOrientation(source->getDerivedOrientation(), stepFraction));
}

// captureStep() calls this; with the inherited local read, interpolation would blend a local pose
// into a world one.
Vector3 ModelMovableWorldLink::readPosition(const Movable& source) const { return source.getDerivedPosition(); }

Quaternion ModelMovableWorldLink::readOrientation(const Movable& source) const {
    return source.getDerivedOrientation();
}

std::string ModelMovableWorldLink::getId() { return "ovra.movable_world"; }

void ModelMovableWorldLink::Register() {
    getRegistry().registerCreator(
        getId(), std::make_shared<ModelLink::RegistryConfig::ConcreteCreator<ModelMovableWorldLink>>());
}

}  // namespace model
}  // namespace ovra
