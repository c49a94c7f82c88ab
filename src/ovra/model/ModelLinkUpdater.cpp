#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ModelLinkUpdater.h>
#include <ovra/model/ModelMovableLink.h>

#include <algorithm>

namespace ovra {
namespace model {

ModelLinkUpdater::ModelLinkUpdater(CentralControllerBase& controller)
    : controller_(&controller),
      connection_(
          controller.subscribeToGraphicsUpdate([this](unsigned int frame, float value) { update(frame, value); })) {}

ModelLinkUpdater::~ModelLinkUpdater() = default;

void ModelLinkUpdater::add(Link* link) {
    if (link) links_.push_back(link);
}

void ModelLinkUpdater::remove(Link* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void ModelLinkUpdater::update(unsigned int frame, float value) {
    // The controller is calling, so it is there to ask.
    const float fraction = controller_->getStepFraction();
    // By index: a link's targets may add links to the model while it runs. A link at rest costs
    // little more than fetching it and its source from memory, so both are asked for ahead.
    constexpr std::size_t kLinkAhead = 8;
    constexpr std::size_t kSourceAhead = 4;
    for (std::size_t i = 0; i < links_.size(); ++i) {
        if (i + kLinkAhead < links_.size()) __builtin_prefetch(links_[i + kLinkAhead]);
        if (i + kSourceAhead < links_.size()) __builtin_prefetch(links_[i + kSourceAhead]->getSource());
        links_[i]->updateAt(frame, value, fraction);
    }
}

}  // namespace model
}  // namespace ovra
