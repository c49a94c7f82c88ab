#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelComponentContainer.h>

#include <algorithm>

namespace ovra {
namespace model {

ModelComponentContainer::ModelComponentContainer() = default;

ModelComponentContainer::~ModelComponentContainer() {
    tags_.clear();
    while (!components_.empty()) components_.pop_back();
}

void ModelComponentContainer::addComponent(ModelComponent* component) {
    components_.push_back(SharedPtr<ModelComponent>(component));
}

void ModelComponentContainer::addComponent(ModelComponent* component, const std::string& tag) {
    addComponent(component);
    tags_[tag] = component;
}

ModelComponent* ModelComponentContainer::getComponentByTag(const std::string& tag) const {
    const auto found = tags_.find(tag);
    return found == tags_.end() ? nullptr : found->second;
}

ModelComponent* ModelComponentContainer::getComponentByIndex(unsigned int index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
}

unsigned int ModelComponentContainer::numComponents() const {
    return static_cast<unsigned int>(components_.size());
}

bool ModelComponentContainer::empty() const { return components_.empty(); }

ModelComponent* ModelComponentContainer::removeComponent(ModelComponent* component) {
    if (component == nullptr) return nullptr;
    const auto tagged = std::find_if(tags_.begin(), tags_.end(),
                                     [component](const auto& entry) { return entry.second == component; });
    if (tagged != tags_.end()) tags_.erase(tagged);
    const auto held = std::find_if(components_.begin(), components_.end(),
                                   [component](const auto& entry) { return entry.get() == component; });
    if (held != components_.end()) components_.erase(held);
    return component;
}

}  // namespace model
}  // namespace ovra
