#pragma once
// "physics/empty": adds an empty Physical to the model, named by the context or a fresh
// "physical_" name.
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT PhysicalEmptyCreator : public ComponentCreator {
    PhysicalEmptyCreator();
    ~PhysicalEmptyCreator() override;

    // Adds a new, empty Physical to context.getModel(); the parameters are not read.
    void create(const ComponentCreationContext& context, const Params& params) override;
};

}  // namespace model
}  // namespace ovra
