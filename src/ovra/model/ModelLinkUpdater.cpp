#include <ovra/base/Movable.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ModelLinkUpdater.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableLink.h>

#include <algorithm>
#include <typeinfo>

namespace ovra {
namespace model {

ModelLinkUpdater::ModelLinkUpdater(CentralControllerBase& controller)
    : controller_(&controller),
      connection_(
          controller.subscribeToGraphicsUpdate([this](unsigned int frame, float value) { update(frame, value); })) {}

ModelLinkUpdater::~ModelLinkUpdater() = default;

void ModelLinkUpdater::add(Link* link) {
    // Updated at the next update whatever its source does: what it forwarded is not known yet.
    if (!link) return;
    const bool localPoseKind = typeid(*link) == typeid(ModelMovableDirectLink);
    entries_.push_back(Entry{link, nullptr, Vector3(), Quaternion::kIdentity, localPoseKind});
}

void ModelLinkUpdater::remove(Link* link) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [link](const Entry& entry) { return entry.link == link; }),
                   entries_.end());
}

void ModelLinkUpdater::remember(std::size_t index) {
    Entry& entry = entries_[index];
    const Link& link = *entry.link;
    // As link.followsLocalPoseOnly(), without asking for the link's class every time.
    entry.source = entry.localPoseKind && !link.isInterpolated() ? link.getSource() : nullptr;
    entry.position = link.getLastPosition();
    entry.orientation = link.getLastOrientation();
}

void ModelLinkUpdater::update(unsigned int frame, float value) {
    // The controller is calling, so it is there to ask.
    const float fraction = controller_->getStepFraction();
    const std::uint64_t before = Link::stateChanges();
    // By index: a link's targets may add links to the model while it runs. A link is passed over
    // only while no link has changed since this updater last changed nothing, not even earlier in
    // this update; then it would compare the same values and do nothing.
    // What is read next is asked for ahead: the sources, and when not resting the links too.
    constexpr std::size_t kLinkAhead = 8;
    constexpr std::size_t kSourceAhead = 4;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!resting_ && i + kLinkAhead < entries_.size()) __builtin_prefetch(entries_[i + kLinkAhead].link);
        if (i + kSourceAhead < entries_.size()) __builtin_prefetch(entries_[i + kSourceAhead].source);
        const Entry& entry = entries_[i];
        if (entry.source && resting_ && Link::stateChanges() == restingAt_) {
            const Vector3 position = entry.source->getPosition();
            if (!(position.x != entry.position.x || position.y != entry.position.y ||
                  position.z != entry.position.z) &&
                !(entry.orientation != entry.source->getOrientation())) {
                continue;
            }
        }
        Link* const link = entry.link;
        link->updateAt(frame, value, fraction);
        // The update may have removed links from this updater (a target's slot ending one).
        if (i < entries_.size() && entries_[i].link == link) remember(i);
    }
    const std::uint64_t after = Link::stateChanges();
    resting_ = after == before;
    restingAt_ = after;
}

}  // namespace model
}  // namespace ovra
