#include <ovra/model/detail/DotModelListener.h>

namespace ovra {
namespace model {
namespace detail {

DotModelListener::DotModelListener() = default;

DotModelListener::~DotModelListener() = default;

void DotModelListener::onModel(const ModelDesc& model) {
    std::unique_ptr<ModelTemplate> fresh(new ModelTemplate());
    current = fresh.get();
    std::unique_ptr<ModelTemplate>& slot = collected[model.name];
    if (slot) {
        repeated.push_back(std::move(fresh));
    } else {
        slot = std::move(fresh);
    }
}

void DotModelListener::onModelComponent(const ModelComponent::Desc& component) {
    if (current) current->components.push_back(component);
}

void DotModelListener::onModelFinished(const ModelDesc& /*model*/) { current = nullptr; }

}  // namespace detail
}  // namespace model
}  // namespace ovra
