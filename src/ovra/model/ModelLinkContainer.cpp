#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ModelLinkUpdater.h>
#include <ovra/model/ModelMovableLink.h>

#include <algorithm>

namespace ovra {
namespace model {

ModelLinkContainer::ModelLinkContainer() = default;

ModelLinkContainer::~ModelLinkContainer() { destroyAllModelLinks(); }

void ModelLinkContainer::addModelLink(ModelLink* link) {
    // A second owner of the same object would delete it twice.
    if (!link || contains(link)) return;
    std::unique_ptr<ModelLink> owned(link);
    held_.insert(link);
    links_.emplace_back(std::move(owned));
}

void ModelLinkContainer::addModelLink(const SharedPtr<ModelLink>& link) {
    if (!link || contains(link.get())) return;
    held_.insert(link.get());
    links_.push_back(link);
}

void ModelLinkContainer::removeModelLink(ModelLink* link) {
    if (!link) return;
    // The only updatable links are movable links; anything else is on no updater.
    if (auto* movable = dynamic_cast<ModelMovableLink*>(link)) {
        for (const auto& updater : updaters_) updater->remove(movable);
    }
    const auto found = std::find_if(links_.begin(), links_.end(),
                                    [link](const SharedPtr<ModelLink>& held) { return held.get() == link; });
    if (found == links_.end()) return;
    const SharedPtr<ModelLink> released = *found;  // destroyed after the entry is gone
    links_.erase(found);
    held_.erase(link);
}

void ModelLinkContainer::destroyAllModelLinks() {
    unsubscribeAll();
    held_.clear();
    while (!links_.empty()) links_.pop_back();
}

bool ModelLinkContainer::subscribeToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller) {
    if (!link || !contains(link)) return false;
    updaterFor(controller).add(link);
    return true;
}

void ModelLinkContainer::unsubscribeAll() { updaters_.clear(); }

bool ModelLinkContainer::contains(const ModelLink* link) const { return held_.count(link) != 0; }

ModelLink* ModelLinkContainer::getModelLink(std::size_t index) const {
    return index < links_.size() ? links_[index].get() : nullptr;
}

std::size_t ModelLinkContainer::numSubscriptions() const {
    return static_cast<std::size_t>(
        std::count_if(updaters_.begin(), updaters_.end(), [](const auto& updater) { return updater->isSubscribed(); }));
}

ModelLinkUpdater& ModelLinkContainer::updaterFor(CentralControllerBase& controller) {
    // An updater whose controller is gone updates nothing any more; a new controller may even have
    // been made at the same address, so drop such updaters before looking.
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(),
                                   [](const auto& updater) { return !updater->isSubscribed(); }),
                    updaters_.end());
    for (const auto& updater : updaters_) {
        if (updater->getController() == &controller) return *updater;
    }
    updaters_.push_back(std::make_unique<ModelLinkUpdater>(controller));
    return *updaters_.back();
}

}  // namespace model
}  // namespace ovra
