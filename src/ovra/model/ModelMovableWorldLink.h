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

    // The link type id, "ovra.movable_world".
    static std::string getId();
    // Registers this type under getId() in the link registry (a taken id keeps its first entry).
    static void Register();
};

}  // namespace model
}  // namespace ovra
