#pragma once
// A value type naming a set of bodies an affector acts on. Holds plain pointers; owns nothing.
#include <ovra/engine/EngineApi.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ovra {
namespace physics {

class IBody;

class OVRA_ENGINE_API BodyGroup {
public:
    using const_iterator = std::vector<IBody*>::const_iterator;

    // Adds the body at the end; a body already in the group, or null, is not added again.
    BodyGroup& operator+=(IBody* body) {
        if (body != nullptr && !contains(body)) bodies_.push_back(body);
        return *this;
    }
    // Removes the body; a body not in the group is ignored.
    BodyGroup& operator-=(IBody* body) {
        bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
        return *this;
    }
    // Whether the body is in the group.
    bool contains(const IBody* body) const {
        return std::find(bodies_.begin(), bodies_.end(), body) != bodies_.end();
    }
    // The number of bodies in the group.
    std::size_t size() const { return bodies_.size(); }
    // Whether the group has no body.
    bool empty() const { return bodies_.empty(); }
    // The first body, in the order they were added.
    const_iterator begin() const { return bodies_.begin(); }
    // Past the last body.
    const_iterator end() const { return bodies_.end(); }
    // The body added `index`-th (0-based); `index` must be below size().
    IBody* operator[](std::size_t index) const { return bodies_[index]; }

private:
    std::vector<IBody*> bodies_;
};

}  // namespace physics
}  // namespace ovra
