#pragma once
// The objects of one kind that a world owns, in creation order, with removal of any one of them in
// constant time: an array in creation order whose removed places stay empty until half of it is
// empty (then it is closed up), and an index from each object's interface pointer (`I`, the type
// callers hand back) to its place. No allocation per object but the object itself. Internal to the
// ODE world.
#include <ovra/base/SmallPointerMap.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ovra {
namespace physics {
namespace ode {

template <class T, class I>
class OwnedObjects {
    using Places = std::vector<std::unique_ptr<T>>;

public:
    // Steps over the objects alive, in creation order (the empty places skipped).
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::unique_ptr<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::unique_ptr<T>*;
        using reference = const std::unique_ptr<T>&;

        Iterator(typename Places::const_iterator at, typename Places::const_iterator end) : at_(at), end_(end) {
            skipEmpty();
        }
        reference operator*() const { return *at_; }
        pointer operator->() const { return &*at_; }
        Iterator& operator++() {
            ++at_;
            skipEmpty();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        void skipEmpty() {
            while (at_ != end_ && !*at_) ++at_;
        }
        typename Places::const_iterator at_;
        typename Places::const_iterator end_;
    };

    // Makes an object, appends it and returns it.
    template <class... Args>
    T* emplace(Args&&... args) {
        places_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        T* object = places_.back().get();
        index_.emplace(static_cast<const I*>(object), places_.size() - 1);
        return object;
    }
    // The owned object behind `object`, or null when it is not one of these.
    T* find(const I* object) const {
        const std::size_t* place = index_.find(object);
        return place == nullptr ? nullptr : places_[*place].get();
    }
    // Destroys the object behind `object`; false when it is not one of these. Not to be called
    // while the objects are being stepped over.
    bool erase(const I* object) {
        const std::size_t* place = index_.find(object);
        if (place == nullptr) return false;
        std::unique_ptr<T> gone = std::move(places_[*place]);
        index_.erase(object);
        if (2 * index_.size() < places_.size() && places_.size() > kCloseUpAbove) closeUp();
        return true;  // the object goes here, once it is no longer to be found
    }
    // Destroys every object, first made first.
    void clear() {
        index_.clear();
        Places gone;
        gone.swap(places_);
        for (std::unique_ptr<T>& object : gone) object.reset();
    }
    std::size_t size() const { return index_.size(); }
    Iterator begin() const { return Iterator(places_.begin(), places_.end()); }
    Iterator end() const { return Iterator(places_.end(), places_.end()); }
    // The objects as interface pointers, in creation order.
    std::vector<I*> pointers() const {
        std::vector<I*> result;
        result.reserve(size());
        for (const auto& object : *this) result.push_back(object.get());
        return result;
    }

private:
    // Below this many places, empty ones are not worth closing up.
    static constexpr std::size_t kCloseUpAbove = 32;

    // Moves the objects alive to the front, in their order, and notes their new places (each
    // changed where the index holds it).
    void closeUp() {
        std::size_t kept = 0;
        for (std::unique_ptr<T>& object : places_) {
            if (!object) continue;
            *index_.find(static_cast<const I*>(object.get())) = kept;
            places_[kept++] = std::move(object);
        }
        places_.resize(kept);
    }

    Places places_;                      // creation order; null where an object was destroyed
    SmallPointerMap<std::size_t> index_;  // interface pointer -> place
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
