#pragma once
// "graphics/empty": adds an empty Graphical to the model. Needs no graphics world; ignores every
// parameter; fires no initialisation signal.
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT GraphicalEmptyCreator : public ComponentCreator {
    GraphicalEmptyCreator();
    ~GraphicalEmptyCreator() override;

    // Adds the component under the context's name, or under a fresh "graphical_<n>" when it is empty.
    void create(const ComponentCreationContext& context, const Params& params) override;
};

}  // namespace model
}  // namespace ovra
