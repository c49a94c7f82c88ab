#pragma once
// Updates some of a model's links on every graphics update of one controller, in the order they
// were added, through a single subscription to the controller's graphics-update signal. A signal
// slot per link would cost many times the updates themselves; one slot per model keeps a frame of
// resting links close to a plain loop over them.
//
// Beside each link it keeps the link's source and the values the link last forwarded, when the
// link only forwards its source's local pose (ModelMovableLink::followsLocalPoseOnly). While no
// link anywhere has changed its state since an update of this updater that changed nothing
// (ModelMovableLink::stateChanges), a link whose source still has those values would do nothing,
// and is passed over without being looked at: a frame of resting links reads one flat array and
// the sources, like a plain loop.
//
// Owns the subscription, which ends when the updater is destroyed; the links belong to the model.
// Destroying the controller first is safe: the subscription simply ends with it.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/model/ovra_model_export.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovra {

class Movable;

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
    std::size_t size() const { return entries_.size(); }
    // Makes room for `count` more links without moving the ones there.
    void reserve(std::size_t count) { entries_.reserve(entries_.size() + count); }

    // Calls updateAt(frame, value, the controller's step fraction) on every link, in the order
    // they were added.
    void update(unsigned int frame, float value);

private:
    // A link and, when it follows its source's local pose only, the source and the values the link
    // had forwarded at the end of its last update here.
    struct Entry {
        Link* link;
        const Movable* source;  // null: the link is always updated
        Vector3 position;
        Quaternion orientation;
        bool localPoseKind;  // the link's class forwards the local pose only (its class never changes)
    };
    // Notes what the link at `index` has forwarded, after it was updated.
    void remember(std::size_t index);

    const CentralControllerBase* controller_;  // read only while it calls update()
    std::vector<Entry> entries_;
    // ModelMovableLink::stateChanges() after the last update, if that update changed nothing.
    std::uint64_t restingAt_ = 0;
    bool resting_ = false;
    ScopedConnection connection_;
};

}  // namespace model
}  // namespace ovra
