#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ModelLinkUpdater.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableLink.h>
#include <ovra/model/ModelMovableWorldLink.h>

#include <algorithm>
#include <typeinfo>

namespace ovra {
namespace model {
namespace {

// Whether `link` reads or writes one of `objects` (sorted by address). The library's own movable
// links are asked without making a list of their objects; any other asks its getObjects().
bool uses(const ModelLink& link, const std::vector<const Movable*>& objects) {
    const auto listed = [&objects](const Movable* object) {
        return std::binary_search(objects.begin(), objects.end(), object);
    };
    const std::type_info& type = typeid(link);
    if (type == typeid(ModelMovableDirectLink) || type == typeid(ModelMovableWorldLink)) {
        return static_cast<const ModelMovableLink&>(link).usesAnyOf(listed);
    }
    const std::vector<const Movable*> used = link.getObjects();
    return std::any_of(used.begin(), used.end(), listed);
}

}  // namespace

ModelLinkContainer::ModelLinkContainer() = default;

ModelLinkContainer::~ModelLinkContainer() { destroyAllModelLinks(); }

void ModelLinkContainer::addModelLink(ModelLink* link) {
    // Never an owner of its own: the caller keeps the link, and a second owner would delete it twice.
    if (!link || contains(link)) return;
    std::weak_ptr<ModelLink> owner = link->weak_from_this();
    const bool watched = !owner.expired();
    if (watched) ++watched_;
    links_.push_back(Entry{link, SharedPtr<ModelLink>(), std::move(owner), watched});
    index();
}

void ModelLinkContainer::addModelLink(const SharedPtr<ModelLink>& link) {
    if (!link) return;
    if (contains(link.get())) {
        for (Entry& entry : links_) {
            if (entry.link != link.get()) continue;
            if (entry.watched) --watched_;
            entry.shared = link;
            entry.owner.reset();
            entry.watched = false;
        }
        if (indexed_) held_[link.get()] = true;
        return;
    }
    links_.push_back(Entry{link.get(), link, std::weak_ptr<ModelLink>(), false});
    index();
}

void ModelLinkContainer::removeModelLink(ModelLink* link) {
    // A link not held here may be gone already: it is not even looked at.
    if (!contains(link)) return;
    // Only shared movable links are ever on an updater.
    if (shares(link)) {
        if (auto* movable = dynamic_cast<ModelMovableLink*>(link)) {
            for (const auto& updater : updaters_) updater->remove(movable);
        }
    }
    const auto found =
        std::find_if(links_.begin(), links_.end(), [link](const Entry& entry) { return entry.link == link; });
    if (found == links_.end()) return;
    const SharedPtr<ModelLink> released = found->shared;  // destroyed after the entry is gone
    if (found->watched) --watched_;
    links_.erase(found);
    held_.erase(link);
}

void ModelLinkContainer::destroyAllModelLinks() {
    unsubscribeAll();
    held_.clear();
    indexed_ = false;
    watched_ = 0;
    while (!links_.empty()) {
        // Taken out first, so that a link's destructor never sees a half-changed container.
        const SharedPtr<ModelLink> last = std::move(links_.back().shared);
        links_.pop_back();
    }
}

std::size_t ModelLinkContainer::endLinksUsing(const std::vector<const Movable*>& objects) {
    if (objects.empty()) return 0;
    forgetExpired();
    std::vector<ModelLink*> ending;
    for (const Entry& entry : links_) {
        if (uses(*entry.link, objects)) ending.push_back(entry.link);
    }
    for (ModelLink* link : ending) {
        // Forgotten first: a host that keeps the link may still update it, and must touch nothing.
        link->releaseObjects();
        removeModelLink(link);
    }
    return ending.size();
}

bool ModelLinkContainer::subscribeToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller) {
    if (!link || !shares(link)) return false;
    updaterFor(controller).add(link);
    return true;
}

void ModelLinkContainer::reserve(std::size_t count, const CentralControllerBase& controller) {
    const std::size_t needed = links_.size() + count;
    // Doubling at least, so that many small reservations cost no more than growing would.
    if (links_.capacity() < needed) links_.reserve(std::max(needed, 2 * links_.capacity()));
    if (indexed_ || needed > kScanLimit) held_.reserve(needed);
    for (const auto& updater : updaters_) {
        if (updater->isSubscribed() && updater->getController() == &controller) updater->reserve(count);
    }
}

void ModelLinkContainer::unsubscribeAll() { updaters_.clear(); }

bool ModelLinkContainer::contains(const ModelLink* link) const {
    forgetExpired();
    bool shared = false;
    return find(link, shared);
}

std::size_t ModelLinkContainer::numModelLinks() const {
    forgetExpired();
    return links_.size();
}

ModelLink* ModelLinkContainer::getModelLink(std::size_t index) const {
    forgetExpired();
    return index < links_.size() ? links_[index].link : nullptr;
}

bool ModelLinkContainer::shares(const ModelLink* link) const {
    forgetExpired();
    bool shared = false;
    return find(link, shared) && shared;
}

std::size_t ModelLinkContainer::numSubscriptions() const {
    return static_cast<std::size_t>(
        std::count_if(updaters_.begin(), updaters_.end(), [](const auto& updater) { return updater->isSubscribed(); }));
}

void ModelLinkContainer::forgetExpired() const {
    // Watched links are never on an updater, so forgetting them needs no unsubscribing.
    if (watched_ == 0) return;
    for (auto entry = links_.begin(); entry != links_.end();) {
        if (!entry->watched || !entry->owner.expired()) {
            ++entry;
            continue;
        }
        held_.erase(entry->link);
        --watched_;
        entry = links_.erase(entry);
    }
}

bool ModelLinkContainer::find(const ModelLink* link, bool& shared) const {
    if (indexed_) {
        const auto found = held_.find(link);
        shared = found != held_.end() && found->second;
        return found != held_.end();
    }
    for (const Entry& entry : links_) {
        if (entry.link != link) continue;
        shared = entry.shared != nullptr;
        return true;
    }
    shared = false;
    return false;
}

void ModelLinkContainer::index() const {
    if (indexed_) {
        held_.emplace(links_.back().link, links_.back().shared != nullptr);
        return;
    }
    if (links_.size() <= kScanLimit) return;
    held_.reserve(links_.size());
    for (const Entry& entry : links_) held_.emplace(entry.link, entry.shared != nullptr);
    indexed_ = true;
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
