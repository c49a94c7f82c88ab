#pragma once
// Updates some of a model's links on every graphics update of one controller, in the order they
// were added, through a single subscription to the controller's graphics-update signal. A signal
// slot per link would cost many times the updates themselves; one slot per model keeps a frame of
// resting links close to a plain loop over them.
//
// Owns the subscription, which ends when the updater is destroyed; the links belong to the model.
// Destroying the controller first is safe: the subscription simply ends with it.
#include <ovra/base/Signals.h>
#include <ovra/model/ovra_model_export.h>

#include <cstddef>
#include <vector>

namespace ovra {
namespace model {

class CentralControllerBase;
struct ModelMovableLink;

class OVRA_MODEL_EXPORT ModelLinkUpdater {
public:
    using Link = ModelMovableLink;

    // Subscribes to the controller's graphics-update signal (at the back).
    explicit ModelLinkUpdater(CentralControllerBase& controller);
    // Ends the subscription; the controller calls nothing of this updater afterwards.
    ~ModelLinkUpdater();
    ModelLinkUpdater(const ModelLinkUpdater&) = delete;
    ModelLinkUpdater& operator=(const ModelLinkUpdater&) = delete;

    // The controller subscribed to. Only compared, never called: it may be gone already.
    const CentralControllerBase* getController() const { return controller_; }
    // False once the controller has been destroyed.
    bool isSubscribed() const { return connection_.connected(); }

    // Appends a link (not owned) to update after those added before; null is ignored.
    void add(Link* link);
    // Removes every entry of `link`; unknown links are ignored.
    void remove(Link* link);
    std::size_t size() const { return links_.size(); }

    // Calls updateAt(frame, value, the controller's step fraction) on every link, in the order
    // they were added.
    void update(unsigned int frame, float value);

private:
    const CentralControllerBase* controller_;  // read only while it calls update()
    std::vector<Link*> links_;
    ScopedConnection connection_;
};

}  // namespace model
}  // namespace ovra
