#pragma once
// Pointers to values, each pointer once, for the bookkeeping of one component or one file read:
// mostly a handful of entries, sometimes a file's hundred thousand. Up to kScanLimit entries they
// sit in a plain array that is looked along (no allocation per entry, one for all); beyond, in a
// hash table, so that many entries stay cheap each. Order of entries is not kept.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra {

template <class Value>
class SmallPointerMap {
public:
    // The value of `key`, or null.
    const Value* find(const void* key) const {
        if (hashed_) {
            const auto found = large_.find(key);
            return found == large_.end() ? nullptr : &found->second;
        }
        for (const auto& entry : small_) {
            if (entry.first == key) return &entry.second;
        }
        return nullptr;
    }
    // Adds key -> value unless `key` is there already; true when added.
    bool emplace(const void* key, const Value& value) {
        if (hashed_) return large_.emplace(key, value).second;
        if (find(key) != nullptr) return false;
        if (small_.size() == kScanLimit) {
            large_.reserve(2 * kScanLimit);
            large_.insert(small_.begin(), small_.end());
            small_.clear();
            hashed_ = true;
            return large_.emplace(key, value).second;
        }
        if (small_.empty()) small_.reserve(4);
        small_.emplace_back(key, value);
        return true;
    }
    // Removes `key`; true when it was there.
    bool erase(const void* key) {
        if (hashed_) return large_.erase(key) != 0;
        for (auto entry = small_.begin(); entry != small_.end(); ++entry) {
            if (entry->first != key) continue;
            *entry = small_.back();
            small_.pop_back();
            return true;
        }
        return false;
    }
    // Removes every entry whose value `drop(value)` says goes.
    template <class Drop>
    void eraseIf(Drop drop) {
        if (hashed_) {
            for (auto entry = large_.begin(); entry != large_.end();) {
                entry = drop(entry->second) ? large_.erase(entry) : std::next(entry);
            }
            return;
        }
        for (std::size_t i = 0; i < small_.size();) {
            if (drop(small_[i].second)) {
                small_[i] = small_.back();
                small_.pop_back();
            } else {
                ++i;
            }
        }
    }
    void clear() {
        small_.clear();
        large_.clear();
        hashed_ = false;
    }
    std::size_t size() const { return hashed_ ? large_.size() : small_.size(); }
    bool empty() const { return size() == 0; }

private:
    static constexpr std::size_t kScanLimit = 16;
    std::vector<std::pair<const void*, Value>> small_;
    std::unordered_map<const void*, Value> large_;
    bool hashed_ = false;
};

}  // namespace ovra
