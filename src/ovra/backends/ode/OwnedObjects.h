#pragma once
// The objects of one kind that a world owns, in creation order, with removal of any one of them in
// constant time: a list in creation order and a hash index from each object's interface pointer
// (`I`, the type callers hand back) to its place. Internal to the ODE world.
#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra {
namespace physics {
namespace ode {

template <class T, class I>
class OwnedObjects {
public:
    // Makes an object, appends it and returns it.
    template <class... Args>
    T* emplace(Args&&... args) {
        order_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        T* object = order_.back().get();
        index_.emplace(static_cast<const I*>(object), std::prev(order_.end()));
        return object;
    }
    // The owned object behind `object`, or null when it is not one of these.
    T* find(const I* object) const {
        const auto found = index_.find(object);
        return found == index_.end() ? nullptr : found->second->get();
    }
    // Destroys the object behind `object`; false when it is not one of these.
    bool erase(const I* object) {
        const auto found = index_.find(object);
        if (found == index_.end()) return false;
        const auto place = found->second;
        index_.erase(found);
        order_.erase(place);
        return true;
    }
    // Destroys every object, first made first.
    void clear() {
        index_.clear();
        order_.clear();
    }
    std::size_t size() const { return order_.size(); }
    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }
    // The objects as interface pointers, in creation order.
    std::vector<I*> pointers() const {
        std::vector<I*> result;
        result.reserve(order_.size());
        for (const auto& object : order_) result.push_back(object.get());
        return result;
    }

private:
    std::list<std::unique_ptr<T>> order_;
    std::unordered_map<const I*, typename std::list<std::unique_ptr<T>>::iterator> index_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
