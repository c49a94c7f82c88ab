#pragma once
// The links of a model and their subscriptions to controllers. The container owns (or shares) every
// link added to it and keeps, per controller, one ModelLinkUpdater that updates the container's
// links subscribed to that controller in order. Ending a link's life always ends its subscriptions
// first, so no controller ever calls a destroyed link.
#include <ovra/base/SharedPtr.h>
#include <ovra/model/ovra_model_export.h>

#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

namespace ovra {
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

    // Takes ownership of `link` (made with new) and appends it; null and a link already held are
    // ignored.
    void addModelLink(ModelLink* link);
    // Shares ownership of `link` (for instance one made through the link registry); null and a
    // link already held are ignored.
    void addModelLink(const SharedPtr<ModelLink>& link);
    // Ends the link's subscriptions and drops the container's share of it, which destroys a link
    // the container owned alone. Unknown links are ignored.
    void removeModelLink(ModelLink* link);
    // Ends every subscription, then releases every link, last added first.
    void destroyAllModelLinks();

    // Updates `link`, which must be held here, on every graphics update of `controller`, after the
    // links subscribed to it before. False (nothing subscribed) when the link is null or not held.
    bool subscribeToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller);
    // Ends every subscription of the links; the links stay.
    void unsubscribeAll();

    // True when `link` is held here.
    bool contains(const ModelLink* link) const;
    std::size_t numModelLinks() const { return links_.size(); }
    // The link at `index` (0 = oldest); null when the index is out of range.
    ModelLink* getModelLink(std::size_t index) const;
    // The number of controllers the links are subscribed to (one subscription each).
    std::size_t numSubscriptions() const;

private:
    ModelLinkUpdater& updaterFor(CentralControllerBase& controller);

    std::deque<SharedPtr<ModelLink>> links_;
    std::unordered_set<const ModelLink*> held_;  // the links of links_, to tell membership fast
    std::vector<std::unique_ptr<ModelLinkUpdater>> updaters_;
};

}  // namespace model
}  // namespace ovra
