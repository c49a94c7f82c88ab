#pragma once
// A movable link that forwards the source's local (parent-relative) position and orientation.
#include <ovra/model/ModelMovableLink.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT ModelMovableDirectLink : ModelMovableLink {
    ModelMovableDirectLink();
    ~ModelMovableDirectLink() override;

    // Forwards the source's local pose where it changed; does nothing without a source.
    void update(unsigned int frame, float value) override;
    // The same, `stepFraction` of the way from the source's pose at the start of the last physics step
    // to its current one when the link is interpolated.
    void updateAt(unsigned int frame, float value, float stepFraction) override;

    // The link type id, "ovra.movable".
    static std::string getId();
    // Registers this type under getId() in the link registry (a taken id keeps its first entry).
    static void Register();
};

}  // namespace model
}  // namespace ovra
