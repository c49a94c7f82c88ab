#pragma once
// The links of a model and their subscriptions to controllers. The container owns the links it is
// given to own, shares those given by shared pointer, and only watches those given by plain
// pointer: one that a shared pointer elsewhere owns is forgotten once that owner lets it go; one
// that nothing shares must outlive the container or be removed first. Per controller it keeps one
// ModelLinkUpdater that updates the container's subscribed links in order. Ending a link's life
// always ends its subscriptions first, so no controller ever calls a destroyed link.
#include <ovra/base/SharedPtr.h>
#include <ovra/model/ovra_model_export.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ovra {

class Movable;

namespace model {

class CentralControllerBase;
class ModelLinkUpdater;
struct ModelLink;
struct ModelMovableLink;

class OVRA_MODEL_EXPORT ModelLinkContainer {
public:
    ModelLinkContainer();
    // Ends every subscription, then releases the links, last added first.
    virtual ~ModelLinkContainer();
    ModelLinkContainer(const ModelLinkContainer&) = delete;
    ModelLinkContainer& operator=(const ModelLinkContainer&) = delete;

    // Records `link` without taking ownership; null and a link already held are ignored. A link
    // owned by a shared pointer elsewhere is forgotten when that owner lets it go; any other must
    // outlive the container or be removed from it first. Such a link is never subscribed here.
    void addModelLink(ModelLink* link);
    // Shares ownership of `link` (for instance one made through the link registry); null is
    // ignored, and a link already held is shared from then on.
    void addModelLink(const SharedPtr<ModelLink>& link);
    // Ends the link's subscriptions and drops the container's hold on it, which destroys a link
    // the container owned alone. Unknown links are ignored.
    void removeModelLink(ModelLink* link);
    // Ends every subscription, then releases every link, last added first.
    void destroyAllModelLinks();
    // Ends every link that reads or writes one of `objects` (sorted by address): the link forgets
    // its objects and is removed as by removeModelLink. Returns the number of links ended.
    std::size_t endLinksUsing(const std::vector<const Movable*>& objects);

    // Updates `link`, which must be owned or shared here, on every graphics update of `controller`,
    // after the links subscribed to it before. False (nothing subscribed) when the link is null,
    // not held, or only recorded by plain pointer.
    bool subscribeToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller);
    // Makes room for `count` more links, to be subscribed to `controller` if the links are already
    // subscribed to it; only saves moving and rehashing while many links are added.
    void reserve(std::size_t count, const CentralControllerBase& controller);
    // Ends every subscription of the links; the links stay.
    void unsubscribeAll();

    // True when `link` is held here.
    bool contains(const ModelLink* link) const;
    // The number of links held.
    std::size_t numModelLinks() const;
    // The link at `index` (0 = oldest); null when the index is out of range.
    ModelLink* getModelLink(std::size_t index) const;
    // True when the container owns or shares the link (rather than only recording it).
    bool shares(const ModelLink* link) const;
    // The number of controllers the links are subscribed to (one subscription each).
    std::size_t numSubscriptions() const;

private:
    struct Entry {
        ModelLink* link;
        SharedPtr<ModelLink> shared;     // set when the container owns or shares the link
        std::weak_ptr<ModelLink> owner;  // set when a shared pointer elsewhere owns it
        bool watched;                    // whether `owner` tells when the link is gone
    };

    ModelLinkUpdater& updaterFor(CentralControllerBase& controller);
    // Forgets the watched links whose owner let them go.
    void forgetExpired() const;
    // Whether `link` is held here and, in `shared`, whether it is owned or shared here.
    bool find(const ModelLink* link, bool& shared) const;
    // Notes the entry just added at the back of links_ in held_, once held_ is in use.
    void index() const;

    // Up to this many links, an entry is found by a look along links_; beyond it, through held_.
    static constexpr std::size_t kScanLimit = 16;
    mutable std::vector<Entry> links_;
    // Once there are more than kScanLimit links: the links of links_, to tell membership fast, each
    // with whether it is owned or shared here.
    mutable std::unordered_map<const ModelLink*, bool> held_;
    mutable bool indexed_ = false;     // whether held_ is in use
    mutable std::size_t watched_ = 0;  // entries whose owner is elsewhere
    std::vector<std::unique_ptr<ModelLinkUpdater>> updaters_;
};

}  // namespace model
}  // namespace ovra
