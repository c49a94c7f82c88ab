/*
 * Builds model templates from parser callbacks: onModel() opens one, onModelComponent() appends to
 * it, and onModelFinished() closes it. They share current, which points to a template owned by
 * collected or repeated.
 */
#include <ovra/model/detail/DotModelListener.h>

namespace ovra {
namespace model {
namespace detail {

DotModelListener::DotModelListener() = default;

DotModelListener::~DotModelListener() = default;

void DotModelListener::onModel(const ModelDesc& model) {
    std::unique_ptr<ModelTemplate> fresh(new ModelTemplate());
    current = fresh.get();
    // operator[] adds an empty slot for a new name, so a filled one means a repeat. current stays
    // valid, as moving the unique_ptr leaves the template in place.
    std::unique_ptr<ModelTemplate>& slot = collected[model.name];
    if (slot) {
        repeated.push_back(std::move(fresh));
    } else {
        slot = std::move(fresh);
    }
}

void DotModelListener::onModelComponent(const ModelComponent::Desc& component) { onModelComponent(component, nullptr); }

void DotModelListener::onModelComponent(const ModelComponent::Desc& component, const data::dom::INode* element) {
    if (!current) return;
    current->components.push_back(component);
    ModelTemplate::Location location;
    if (element != nullptr) {
        location.file = element->getFile();
        location.line = element->getLine();
        location.column = element->getColumn();
    }
    // Pushed even without an element, so locations[i] belongs to components[i].
    current->locations.push_back(std::move(location));
}

void DotModelListener::onModelFinished(const ModelDesc& /*model*/) { current = nullptr; }

}  // namespace detail
}  // namespace model
}  // namespace ovra
