#pragma once
// Pointers to values, each pointer once, for the bookkeeping of one component or one file read:
// mostly a handful of entries, sometimes a file's hundred thousand. The entries sit in one open
// addressing table (linear probing, at most half full), so that adding or finding one allocates
// nothing but the table, which doubles as it fills: no allocation per entry, however many there
// are. Order of entries is not kept.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ovra {

template <class Value>
class SmallPointerMap {
public:
    // The value of `key`, or null.
    const Value* find(const void* key) const {
        if (size_ == 0) return nullptr;
        const std::size_t at = slotOf(key);
        return slots_[at].first == key ? &slots_[at].second : nullptr;
    }
    // The value of `key`, to be changed in place, or null.
    Value* find(const void* key) {
        if (size_ == 0) return nullptr;
        const std::size_t at = slotOf(key);
        return slots_[at].first == key ? &slots_[at].second : nullptr;
    }
    // Starts loading the slot where `key` is looked for into the cache, for a look-up or a change
    // of it shortly after: in a large map that slot is mostly a cache miss, which other work can
    // then overlap. Changes nothing.
    void prefetch(const void* key) const {
        if (slots_.empty()) return;
        const Slot& slot = slots_[homeOf(key)];
#if defined(__x86_64__) || defined(__i386__)
        // GCC drops a __builtin_prefetch of an address computed this way.
        asm volatile("prefetcht0 %0" : : "m"(slot));
#else
        __builtin_prefetch(&slot);
#endif
    }
    // Adds key -> value unless `key` is there already; true when added.
    bool emplace(const void* key, const Value& value) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        const std::size_t at = slotOf(key);
        if (slots_[at].first == key) return false;
        slots_[at] = {key, value};
        ++size_;
        return true;
    }
    // Removes `key`; true when it was there.
    bool erase(const void* key) {
        if (size_ == 0) return false;
        const std::size_t at = slotOf(key);
        if (slots_[at].first != key) return false;
        eraseAt(at);
        return true;
    }
    // Removes every entry whose value `drop(value)` says goes.
    template <class Drop>
    void eraseIf(Drop drop) {
        for (std::size_t i = 0; i < slots_.size();) {
            // Not stepped past an erased slot: the entry moved into it is looked at next.
            if (slots_[i].first != freeKey() && drop(slots_[i].second)) {
                eraseAt(i);
            } else {
                ++i;
            }
        }
    }
    void clear() {
        slots_.clear();
        size_ = 0;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    using Slot = std::pair<const void*, Value>;
    static constexpr std::size_t kFirstCapacity = 4;

    // The key of a free slot: no object lives at the last address.
    static const void* freeKey() { return reinterpret_cast<const void*>(~std::uintptr_t(0)); }
    std::size_t homeOf(const void* key) const {
        // Fibonacci hashing: objects lie at multiples of their alignment, the product spreads them.
        const std::uint64_t hash = std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(hash >> 32) & (slots_.size() - 1);
    }
    // The slot holding `key`, or the free slot where it would go.
    std::size_t slotOf(const void* key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = homeOf(key);
        while (slots_[at].first != key && slots_[at].first != freeKey()) at = (at + 1) & mask;
        return at;
    }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? kFirstCapacity : 2 * slots_.size(), Slot(freeKey(), Value()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.first != freeKey()) slots_[slotOf(slot.first)] = slot;
        }
    }
    // Frees the slot, moving back the entries after it that could not sit at their home slot.
    void eraseAt(std::size_t hole) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t next = (hole + 1) & mask; slots_[next].first != freeKey(); next = (next + 1) & mask) {
            const std::size_t home = homeOf(slots_[next].first);
            // The entry may fill the hole when its home does not lie in (hole, next].
            const bool homeBetween = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (homeBetween) continue;
            slots_[hole] = slots_[next];
            hole = next;
        }
        slots_[hole] = Slot(freeKey(), Value());
        --size_;
    }

    std::vector<Slot> slots_;  // a power of two in size, or empty
    std::size_t size_ = 0;
};

}  // namespace ovra
