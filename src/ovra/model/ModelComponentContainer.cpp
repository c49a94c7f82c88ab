#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelComponentContainer.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace ovra {
namespace model {

ModelComponentContainer::ModelComponentContainer() = default;

ModelComponentContainer::~ModelComponentContainer() { clear(); }

void ModelComponentContainer::clear() {
    tags_.clear();
    // A component made later at a freed one's address is another component.
    held_.clear();
    indexed_ = false;
    while (!components_.empty()) {
        // Taken out first, so a component's destructor never sees a half-changed container.
        const std::unique_ptr<ModelComponent> last = std::move(components_.back());
        components_.pop_back();
    }
}

void ModelComponentContainer::addComponent(ModelComponent* component) {
    // A second owner of the same object would delete it twice.
    if (contains(component)) return;
    // The ship and its like have three or four components: room for them at the first.
    if (components_.empty()) components_.reserve(4);
    components_.emplace_back(component);
    index(component);
}

void ModelComponentContainer::index(const ModelComponent* component) {
    if (indexed_) {
        if (component != nullptr) held_.insert(component);
        return;
    }
    if (components_.size() <= kScanLimit) return;
    held_.reserve(components_.size());
    for (const auto& held : components_) {
        if (held) held_.insert(held.get());
    }
    indexed_ = true;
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

unsigned int ModelComponentContainer::numComponents() const { return static_cast<unsigned int>(components_.size()); }

bool ModelComponentContainer::empty() const { return components_.empty(); }

ModelComponent* ModelComponentContainer::removeComponent(ModelComponent* component) {
    if (component == nullptr) return nullptr;
    // Every tag goes: a component added again under a second tag has two, and none may dangle.
    for (auto tagged = tags_.begin(); tagged != tags_.end();) {
        tagged = tagged->second == component ? tags_.erase(tagged) : std::next(tagged);
    }
    const auto held = std::find_if(components_.begin(), components_.end(),
                                   [component](const auto& entry) { return entry.get() == component; });
    if (held != components_.end()) {
        held_.erase(component);
        const std::unique_ptr<ModelComponent> removed = std::move(*held);
        components_.erase(held);
    }
    return component;
}

std::string ModelComponentContainer::getTagOf(const ModelComponent* component) const {
    for (const auto& tagged : tags_) {
        if (tagged.second == component && component != nullptr) return tagged.first;
    }
    return std::string();
}

bool ModelComponentContainer::contains(const ModelComponent* component) const {
    if (component == nullptr) return false;
    if (indexed_) return held_.count(component) != 0;
    return std::any_of(components_.begin(), components_.end(),
                       [component](const auto& held) { return held.get() == component; });
}

}  // namespace model
}  // namespace ovra
