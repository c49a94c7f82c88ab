#pragma once
// Finds the links of a dotLink file that close a cycle: a chain of links that leads from a movable
// back to itself, so that on every update each movable on it is moved after the others by the one
// it follows, round and round. Links are added as they are made; the cycles are found in one
// depth-first pass over all of them at the end, without recursion. Holds plain pointers to the
// movables only to compare them. Only links whose target is also the source of a link can lie on
// a cycle; the walk leaves out the others, so a file without such links costs one sort.
#include <ovra/model/ovra_model_export.h>

#include <string>
#include <vector>

namespace ovra {
class Movable;

namespace model {

class OVRA_MODEL_EXPORT LinkCycleFinder {
public:
    // A link as the file has it: `label` says what it links, for messages.
    struct Link {
        const Movable* source = nullptr;
        const Movable* target = nullptr;
        std::string label;
        std::string file;
        unsigned int line = 0;
    };

    // Forgets the links added.
    void clear() { links_.clear(); }
    // Adds a link made from `source` to `target` (a link from a movable to itself is no cycle
    // of links: the loader reports it on its own).
    void add(Link link);
    // The links that close a cycle, one for each cycle the walk meets, in the order of the file.
    std::vector<Link> findClosingLinks() const;
    // The same links as their positions among those added (0 = first), ascending: callers that
    // keep what they need for a message beside the links need not build it for every link.
    std::vector<std::size_t> findClosingIndices() const;
    // The number of links added (a link from a movable to itself is not added).
    std::size_t size() const { return links_.size(); }

private:
    std::vector<Link> links_;
};

}  // namespace model
}  // namespace ovra
