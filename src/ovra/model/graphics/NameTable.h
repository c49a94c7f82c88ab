#pragma once
// A table of entries by name, for the tables of Graphical and DotSceneListener: each name at most
// once, found by exact name, iterated in name order (byte-wise, case-sensitive). Entries are kept
// in the order they came, in blocks that grow with the table (4 entries first), and never move, so
// a reference to one stays valid until clear(). A flat index of (hash, entry) slots finds them:
// adding or finding a name costs one hash of it and mostly a single probe; a table of a few names
// takes a few hundred bytes, and filling a table of thousands needs a handful of allocations. The
// name order is made on the first iteration after a change. Entries cannot be removed one by one.
// append() adds without a look-up: its entries are indexed at the next look-up, iteration or
// change, in the order they came. Used by one thread at a time (a look-up or an iteration may
// index appended entries and make the order).
#include <ovra/model/graphics/GrowingBlocks.h>

#include <boost/iterator/indirect_iterator.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

// A name and its hash, for several look-ups or changes of one name, in one table or in tables of
// any kind: the name is hashed once. Refers to the name, which must outlive it.
class HashedName {
public:
    explicit HashedName(const std::string& name) : name_(name), hash_(hashOf(name)) {}
    // A name whose hash is known (`hash` must be hashOf(name)): a name equal to one hashed before.
    HashedName(const std::string& name, std::uint32_t hash) : name_(name), hash_(hash) {}
    const std::string& name() const { return name_; }
    std::uint32_t hash() const { return hash_; }

    // The hash of `name` that every NameTable uses. Inline and eight bytes a step: the names of a
    // file are mostly short. Every bit of a name reaches the slot bits through the multiplications
    // and the final mix.
    static std::uint32_t hashOf(const std::string& name) {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        const char* at = name.data();
        std::size_t left = name.size();
        std::uint64_t hash = left * kMultiplier;
        const auto mix = [&hash](std::uint64_t word) {
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        };
        for (; left >= 8; at += 8, left -= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            mix(word);
        }
        if (left > 0) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < left; ++i) word |= std::uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
            mix(word);
        }
        hash *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

private:
    const std::string& name_;
    std::uint32_t hash_;
};

template <class Mapped>
class NameTable {
public:
    using key_type = std::string;
    using mapped_type = Mapped;
    using value_type = std::pair<const std::string, Mapped>;
    using size_type = std::size_t;
    // Iterates in name order; adding an entry or clear() invalidates it.
    using const_iterator = boost::indirect_iterator<typename std::vector<const value_type*>::const_iterator>;
    using iterator = const_iterator;

    NameTable() = default;
    // A copy has the same entries, in the same order, and makes its own name order.
    NameTable(const NameTable& other)
        : entries_(other.entries_), slots_(other.slots_), indexed_(other.indexed_), live_(other.live_) {}
    NameTable& operator=(const NameTable& other) {
        if (this != &other) {
            NameTable copy(other);
            swap(copy);
        }
        return *this;
    }
    // Moving keeps the entries where they are.
    NameTable(NameTable&& other) noexcept { swap(other); }
    NameTable& operator=(NameTable&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(NameTable& other) noexcept {
        entries_.swap(other.entries_);
        slots_.swap(other.slots_);
        order_.swap(other.order_);
        std::swap(ordered_, other.ordered_);
        std::swap(indexed_, other.indexed_);
        std::swap(live_, other.live_);
    }

    // Adds (name, value) unless the name is taken: the entry under the name, and true when it was
    // added (false: the earlier entry stays as it was).
    std::pair<const value_type*, bool> insert(const std::string& name, const Mapped& value) {
        const std::uint32_t hash = hashOf(name);
        const std::size_t at = probe(name, hash);
        if (const std::uint32_t entry = slots_[at].entry) return {&entries_[entry - 1], false};
        return {&add(at, name, hash, value), true};
    }
    // Adds (name, value) unless the name is taken, as insert() does, but looks for the name only
    // when the table is next read or changed: filling a table that nobody reads meanwhile (a
    // Graphical while its file loads) costs no probe per entry. The earlier entry of a name stays;
    // a later one is then dropped.
    void append(const std::string& name, const Mapped& value) {
        entries_.emplace_back(name, value);
        ordered_ = false;
        order_.clear();
    }
    // Sets the entry under `name` to `value`, adding it when there is none: the entry, and true
    // when it was added.
    std::pair<const value_type*, bool> assign(const std::string& name, Mapped value) {
        return assign(HashedName(name), std::move(value));
    }
    std::pair<const value_type*, bool> assign(const HashedName& hashed, Mapped value) {
        const std::string& name = hashed.name();
        const std::uint32_t hash = hashed.hash();
        const std::size_t at = probe(name, hash);
        if (const std::uint32_t entry = slots_[at].entry) {
            entries_[entry - 1].second = std::move(value);
            return {&entries_[entry - 1], false};
        }
        return {&add(at, name, hash, std::move(value)), true};
    }

    // The same with the value made from `parts` (in the entry itself when the name is new), for a
    // value with a string of its own, which is then copied once instead of copied and moved.
    template <class... Parts>
    std::pair<const value_type*, bool> assignMade(const std::string& name, Parts&&... parts) {
        return assignMade(HashedName(name), std::forward<Parts>(parts)...);
    }
    template <class... Parts>
    std::pair<const value_type*, bool> assignMade(const HashedName& hashed, Parts&&... parts) {
        const std::string& name = hashed.name();
        const std::uint32_t hash = hashed.hash();
        const std::size_t at = probe(name, hash);
        if (const std::uint32_t entry = slots_[at].entry) {
            entries_[entry - 1].second = Mapped(std::forward<Parts>(parts)...);
            return {&entries_[entry - 1], false};
        }
        return {&addMade(at, name, hash, std::forward<Parts>(parts)...), true};
    }

    // Makes room in the index for `count` entries in all, so that adding up to that many grows it
    // no more (each growth places every indexed entry again). Changes no entry.
    void reserve(size_type count) {
        index();
        std::size_t wanted = std::max<std::size_t>(16, slots_.size());
        while (2 * count > wanted) wanted *= 2;
        if (wanted != slots_.size()) rehash(wanted);
    }

    // Starts loading the index slot where `name` is looked for into the cache, for a look-up or a
    // change of it shortly after: in a large table that slot is mostly a cache miss, which other
    // work can then overlap. Changes nothing.
    void prefetch(const std::string& name) const { prefetch(HashedName(name)); }
    void prefetch(const HashedName& hashed) const {
        if (slots_.empty()) return;
        const Slot& slot = slots_[hashed.hash() & (slots_.size() - 1)];
#if defined(__x86_64__) || defined(__i386__)
        // GCC drops a __builtin_prefetch of an address computed by a loop.
        asm volatile("prefetcht0 %0" : : "m"(slot));
#else
        __builtin_prefetch(&slot);
#endif
    }

    // The value under `name`, or null.
    const Mapped* find(const std::string& name) const {
        const value_type* entry = findEntry(name);
        return entry == nullptr ? nullptr : &entry->second;
    }
    // The entry (name and value) under `name`, or null.
    const value_type* findEntry(const std::string& name) const { return findEntry(HashedName(name)); }
    const value_type* findEntry(const HashedName& hashed) const {
        const std::uint32_t entry = entryOf(hashed.name(), hashed.hash());
        return entry == 0 ? nullptr : &entries_[entry - 1];
    }
    // The value under `name`; throws std::out_of_range when there is none.
    const Mapped& at(const std::string& name) const {
        if (const Mapped* value = find(name)) return *value;
        throw std::out_of_range("NameTable::at(): no entry '" + name + "'");
    }
    size_type count(const std::string& name) const { return find(name) != nullptr ? 1 : 0; }
    size_type size() const {
        index();
        return live_;
    }
    bool empty() const { return entries_.empty(); }
    // Removes every entry and gives their memory back.
    void clear() {
        NameTable none;
        swap(none);
    }

    // The entries in name order.
    const_iterator begin() const { return const_iterator(order().begin()); }
    const_iterator end() const { return const_iterator(order().end()); }

    // Equal when both hold the same names with equal values.
    friend bool operator==(const NameTable& a, const NameTable& b) {
        if (a.size() != b.size()) return false;
        for (const Slot& slot : a.slots_) {
            if (slot.entry == 0) continue;
            const value_type& entry = a.entries_[slot.entry - 1];
            const Mapped* other = b.find(entry.first);
            if (other == nullptr || !(*other == entry.second)) return false;
        }
        return true;
    }
    friend bool operator!=(const NameTable& a, const NameTable& b) { return !(a == b); }

private:
    // A slot of the index: an entry's number plus one (0 for a free slot) and its name's hash.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t entry;
    };
    using Entries = GrowingBlocks<value_type>;

    static std::uint32_t hashOf(const std::string& name) { return HashedName::hashOf(name); }

    // The slot holding `name`, or the free slot where it would go. The index is never full.
    std::size_t slotOf(const std::string& name, std::uint32_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.entry == 0 || (slot.hash == hash && entries_[slot.entry - 1].first == name)) return at;
        }
    }

    // The number plus one of the entry under `name`, or 0.
    std::uint32_t entryOf(const std::string& name, std::uint32_t hash) const {
        index();
        return slots_.empty() ? 0 : slots_[slotOf(name, hash)].entry;
    }

    // Indexes the appended entries in the order they came, the index grown once for all of them;
    // an entry whose name is taken is left out of the index (it stays unseen in its block).
    void index() const {
        if (indexed_ != entries_.size()) indexAppended();
    }
    void indexAppended() const {
        std::size_t wanted = std::max<std::size_t>(16, slots_.size());
        while (2 * entries_.size() > wanted) wanted *= 2;
        if (wanted != slots_.size()) rehash(wanted);
        for (; indexed_ < entries_.size(); ++indexed_) {
            const std::string& name = entries_[indexed_].first;
            const std::uint32_t hash = hashOf(name);
            Slot& slot = slots_[slotOf(name, hash)];
            if (slot.entry != 0) continue;
            slot = Slot{hash, static_cast<std::uint32_t>(indexed_ + 1)};
            ++live_;
        }
    }

    // The slot holding `name`, or the free slot where an entry of it goes: the index is grown
    // first when one more entry would fill more than half of it, so that the slot stays valid
    // for add(). One probe serves both the look-up and the insertion.
    std::size_t probe(const std::string& name, std::uint32_t hash) {
        index();
        if (2 * (entries_.size() + 1) > slots_.size()) rehash(std::max<std::size_t>(16, 2 * slots_.size()));
        return slotOf(name, hash);
    }

    // Makes the entry for the free slot `at` that probe() found.
    template <class Value>
    value_type& add(std::size_t at, const std::string& name, std::uint32_t hash, Value&& value) {
        value_type& made = entries_.emplace_back(name, std::forward<Value>(value));
        noteAdded(at, hash);
        return made;
    }

    template <class... Parts>
    value_type& addMade(std::size_t at, const std::string& name, std::uint32_t hash, Parts&&... parts) {
        value_type& made = entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                                                 std::forward_as_tuple(std::forward<Parts>(parts)...));
        noteAdded(at, hash);
        return made;
    }
    void noteAdded(std::size_t at, std::uint32_t hash) {
        slots_[at] = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
        indexed_ = entries_.size();
        ++live_;
        ordered_ = false;
        order_.clear();
    }

    // Makes the index `count` slots (a power of two) large; the slots keep their hashes, so no name
    // is hashed again.
    void rehash(std::size_t count) const {
        std::vector<Slot> old(count, Slot{0, 0});
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry == 0) continue;
            std::size_t at = slot.hash & mask;
            while (slots_[at].entry != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    // The first eight bytes of `name` as one number, zeros after a shorter name: when it differs
    // between two names it orders them as their bytes do, and a name's bytes are read once.
    static std::uint64_t prefixOf(const std::string& name) {
        std::uint64_t prefix = 0;
        const std::size_t length = std::min<std::size_t>(8, name.size());
        for (std::size_t i = 0; i < length; ++i) {
            prefix |= std::uint64_t(static_cast<unsigned char>(name[i])) << (56 - 8 * i);
        }
        return prefix;
    }

    // Sorts the entries by name, byte-wise: by their prefixes, the names compared only where
    // those are equal (a file's names mostly differ within their first eight bytes).
    static void sortByName(std::vector<const value_type*>& entries) {
        struct Keyed {
            std::uint64_t prefix;
            const value_type* entry;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(entries.size());
        for (const value_type* entry : entries) keyed.push_back(Keyed{prefixOf(entry->first), entry});
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.prefix != b.prefix ? a.prefix < b.prefix : a.entry->first < b.entry->first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].entry;
    }

    const std::vector<const value_type*>& order() const {
        if (!ordered_) {
            index();
            order_.clear();
            order_.reserve(live_);
            if (live_ == entries_.size()) {
                for (const value_type& entry : entries_) order_.push_back(&entry);
            } else {
                // Some appended entries were left out: the index knows the others.
                for (const Slot& slot : slots_) {
                    if (slot.entry != 0) order_.push_back(&entries_[slot.entry - 1]);
                }
            }
            sortByName(order_);
            ordered_ = true;
        }
        return order_;
    }

    Entries entries_;
    mutable std::vector<Slot> slots_;  // a power of two of them, once there is an entry
    mutable std::size_t indexed_ = 0;  // entries_ before this one are indexed (or left out)
    mutable std::size_t live_ = 0;     // the indexed entries not left out
    mutable std::vector<const value_type*> order_;
    mutable bool ordered_ = false;
};

}  // namespace model
}  // namespace ovra
