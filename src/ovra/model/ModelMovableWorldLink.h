#pragma once
// A movable link that forwards the source's derived (world-space) position and orientation.
#include <ovra/model/ModelMovableLink.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT ModelMovableWorldLink : ModelMovableLink {
    ModelMovableWorldLink();
    ~ModelMovableWorldLink() override;

    // Forwards the source's world-space pose where it changed, to the targets' local setters;
    // does nothing without a source.
    void update(unsigned int frame, float value) override;
    // The same, `stepFraction` of the way from the source's pose at the start of the last physics step
    // to its current one when the link is interpolated.
    void updateAt(unsigned int frame, float value, float stepFraction) override;

    // The link type id, "ovra.movable_world".
    static std::string getId();
    // Registers this type under getId() in the link registry (a taken id keeps its first entry).
    static void Register();

protected:
    Vector3 readPosition(const Movable& source) const override;
    Quaternion readOrientation(const Movable& source) const override;
};

}  // namespace model
}  // namespace ovra
