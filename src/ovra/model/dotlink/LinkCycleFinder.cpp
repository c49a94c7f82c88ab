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
    const std::vector<std::size_t> closing = findClosingIndices();
    std::vector<Link> result;
    result.reserve(closing.size());
    for (std::size_t index : closing) result.push_back(links_[index]);
    return result;
}

std::vector<std::size_t> LinkCycleFinder::findClosingIndices() const {
    // A cycle takes two links at least: a link from a movable to itself is never added.
    if (links_.size() < 2) return {};
    // A link into a movable that no link leaves ends every path through it: such a movable is done
    // as soon as the walk reaches it and never lies on the walk's path when another link is
    // followed, so leaving these links out changes neither the order of the walk nor what it finds.
    std::vector<const Movable*> sources;
    sources.reserve(links_.size());
    for (const Link& link : links_) sources.push_back(link.source);
    // Movables made in file order usually come in address order too: then there is nothing to sort.
    if (!std::is_sorted(sources.begin(), sources.end())) std::sort(sources.begin(), sources.end());
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < links_.size(); ++i) {
        if (std::binary_search(sources.begin(), sources.end(), links_[i].target)) kept.push_back(i);
    }
    std::vector<std::size_t> closing;
    if (kept.empty()) return closing;

    // The links leaving each movable, in file order.
    std::unordered_map<const Movable*, std::vector<std::size_t>> leaving;
    leaving.reserve(kept.size());
    for (std::size_t index : kept) leaving[links_[index].source].push_back(index);

    enum class State { Unseen, OnPath, Done };
    std::unordered_map<const Movable*, State> state;
    state.reserve(2 * kept.size());
    struct Step {
        const Movable* movable;
        std::size_t next;  // the next of its leaving links to follow
    };
    std::vector<Step> path;
    // Walks start from the sources in file order, as over all links; a source that only leaves by
    // links left out would be done at once and is skipped.
    for (const Link& link : links_) {
        const Movable* const start = link.source;
        if (leaving.count(start) == 0 || state[start] != State::Unseen) continue;
        state[start] = State::OnPath;
        path.push_back({start, 0});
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
    return closing;
}

}  // namespace model
}  // namespace ovra
