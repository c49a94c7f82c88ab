#include <ovra/model/graphics/GraphicalEmptyCreator.h>

#include <ovra/base/UniqueName.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/graphics/Graphical.h>

#include <memory>

namespace ovra {
namespace model {

GraphicalEmptyCreator::GraphicalEmptyCreator() = default;
GraphicalEmptyCreator::~GraphicalEmptyCreator() = default;

void GraphicalEmptyCreator::create(const ComponentCreationContext& context, const Params&) {
    const std::string name = context.getName().empty() ? uniqueName::create("graphical_", "") : context.getName();
    auto graphical = std::make_unique<Graphical>();
    // The host fills it with objects of the context's world, if there is one.
    graphical->setWorld(context.getGraphicalWorld());
    context.getModel().addComponent(graphical.get(), name);
    graphical.release();  // the model owns it now
}

}  // namespace model
}  // namespace ovra
