/*
 * Builds a bare Physical and passes it to the model, with a unique_ptr holding it until the model
 * has taken it.
 */
#include <ovra/model/physics/PhysicalEmptyCreator.h>

#include <ovra/base/UniqueName.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/physics/Physical.h>

#include <memory>

namespace ovra {
namespace model {

PhysicalEmptyCreator::PhysicalEmptyCreator() = default;
PhysicalEmptyCreator::~PhysicalEmptyCreator() = default;

void PhysicalEmptyCreator::create(const ComponentCreationContext& context, const Params& /*params*/) {
    const std::string name = context.getName().empty() ? uniqueName::create("physical_", "") : context.getName();
    auto physical = std::make_unique<Physical>();
    // If this throws, the unique_ptr still deletes the component; that is why release() comes
    // after it.
    context.getModel().addComponent(physical.get(), name);
    physical.release();  // the model owns it now
}

}  // namespace model
}  // namespace ovra
