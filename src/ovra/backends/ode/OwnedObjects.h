#pragma once
// The objects of one kind that a world owns, in creation order, with removal of any one of them in
// constant time: an array in creation order whose removed places stay empty until half of it is
// empty (then it is closed up), and an index from each object's interface pointer (`I`, the type
// callers hand back) to its place. No allocation per object but the object itself. Internal to the
// ODE world.
#include <ovra/base/SmallPointerMap.h>

#include <algorithm>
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

    // Makes an object, appends it and returns it. It is indexed at the next find() or erase(): a
    // file's hundred thousand objects are then indexed in one pass, whose slot loads overlap,
    // instead of one cache miss after another between the objects' own work.
    template <class... Args>
    T* emplace(Args&&... args) {
        places_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return places_.back().get();
    }
    // The owned object behind `object`, or null when it is not one of these.
    T* find(const I* object) const {
        index();
        const std::size_t* place = index_.find(object);
        return place == nullptr ? nullptr : places_[*place].get();
    }
    // Destroys the object behind `object`; false when it is not one of these. Not to be called
    // while the objects are being stepped over.
    bool erase(const I* object) {
        index();
        const std::size_t* place = index_.find(object);
        if (place == nullptr) return false;
        std::unique_ptr<T> gone = std::move(places_[*place]);
        index_.erase(object);
        if (2 * index_.size() < places_.size() && places_.size() > kCloseUpAbove) closeUp();
        return true;  // the object goes here, once it is no longer to be found
    }
    // Destroys the objects behind `objects` in creation order, calling `before(object)` ahead of
    // each; those that are not of these, and a second mention of one, are ignored. Not to be called
    // while the objects are being stepped over.
    template <class Object, class Before>
    void eraseAll(const std::vector<Object*>& objects, Before before) {
        index();
        std::vector<std::size_t> places;
        places.reserve(objects.size());
        for (const I* object : objects) {
            const std::size_t* place = index_.find(object);
            if (place == nullptr) continue;
            places.push_back(*place);
            index_.erase(object);
        }
        const auto destroy = [&](std::size_t place) {
            before(*places_[place]);
            places_[place].reset();
        };
        if (8 * places.size() >= places_.size()) {
            // Many of them: marked, then taken in one pass over the places.
            std::vector<bool> marked(places_.size());
            for (const std::size_t place : places) marked[place] = true;
            for (std::size_t place = 0; place < marked.size(); ++place) {
                if (marked[place]) destroy(place);
            }
        } else {
            std::sort(places.begin(), places.end());
            for (const std::size_t place : places) destroy(place);
        }
        if (2 * index_.size() < places_.size() && places_.size() > kCloseUpAbove) closeUp();
    }
    // Destroys every object, first made first.
    void clear() {
        index_.clear();
        indexed_ = 0;
        Places gone;
        gone.swap(places_);
        for (std::unique_ptr<T>& object : gone) object.reset();
    }
    std::size_t size() const {
        index();
        return index_.size();
    }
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
        indexed_ = kept;
    }
    // Enters the objects appended since the last call into the index, in creation order.
    void index() const {
        for (; indexed_ < places_.size(); ++indexed_) {
            index_.emplace(static_cast<const I*>(places_[indexed_].get()), indexed_);
        }
    }

    Places places_;                              // creation order; null where an object was destroyed
    mutable SmallPointerMap<std::size_t> index_;  // interface pointer -> place, of places_[0, indexed_)
    mutable std::size_t indexed_ = 0;             // places indexed; the later ones are all alive
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
