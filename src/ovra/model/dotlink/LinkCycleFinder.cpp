#include <ovra/model/dotlink/LinkCycleFinder.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace ovra {
namespace model {

void LinkCycleFinder::add(Link link) {
    if (link.source != link.target) links_.push_back(std::move(link));
}

std::vector<LinkCycleFinder::Link> LinkCycleFinder::findClosingLinks() const {
    // The links leaving each movable, in file order.
    std::unordered_map<const Movable*, std::vector<std::size_t>> leaving;
    for (std::size_t i = 0; i < links_.size(); ++i) leaving[links_[i].source].push_back(i);

    enum class State { Unseen, OnPath, Done };
    std::unordered_map<const Movable*, State> state;
    std::vector<std::size_t> closing;
    struct Step {
        const Movable* movable;
        std::size_t next;  // the next of its leaving links to follow
    };
    std::vector<Step> path;
    for (const Link& start : links_) {
        if (state[start.source] != State::Unseen) continue;
        state[start.source] = State::OnPath;
        path.push_back({start.source, 0});
        while (!path.empty()) {
            Step& step = path.back();
            const auto out = leaving.find(step.movable);
            if (out == leaving.end() || step.next == out->second.size()) {
                state[step.movable] = State::Done;
                path.pop_back();
                continue;
            }
            const std::size_t index = out->second[step.next++];
            const Movable* target = links_[index].target;
            State& seen = state[target];
            if (seen == State::OnPath) {
                closing.push_back(index);
            } else if (seen == State::Unseen) {
                seen = State::OnPath;
                path.push_back({target, 0});
            }
        }
    }
    std::sort(closing.begin(), closing.end());
    std::vector<Link> result;
    result.reserve(closing.size());
    for (std::size_t index : closing) result.push_back(links_[index]);
    return result;
}

}  // namespace model
}  // namespace ovra
