#pragma once
// One table of a Graphical: name -> (object, topLevel), each name once, the first insertion
// keeping it. Lookup by exact name is a hash lookup; iteration runs in name order (byte-wise,
// case-sensitive), through an order made on the first iteration after a change and kept until the
// next one. So filling a table costs one hash insertion per name and no ordering, and loading a
// large scene does not pay for a sorted container's upkeep. Entries cannot be removed. Holds plain
// pointers; owns only the names. Like the rest of a model, one thread at a time (iterating may
// build the order).
#include <boost/iterator/indirect_iterator.hpp>

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

template <class T>
class GraphicalTable {
public:
    using key_type = std::string;
    using mapped_type = std::pair<T*, bool>;  // (object, topLevel)
    using value_type = std::pair<const std::string, mapped_type>;
    using size_type = std::size_t;
    // Iterates in name order; an insertion or clear() invalidates it.
    using const_iterator = boost::indirect_iterator<typename std::vector<const value_type*>::const_iterator>;
    using iterator = const_iterator;

    GraphicalTable() : entries_(&memory_) {}
    // A copy has the same entries, in memory of its own, and makes its own order. (A move copies
    // too: the entries live in the table's own memory.)
    GraphicalTable(const GraphicalTable& other) : entries_(other.entries_, &memory_) {}
    GraphicalTable& operator=(const GraphicalTable& other) {
        if (this != &other) {
            entries_ = other.entries_;
            invalidateOrder();
        }
        return *this;
    }

    // Records (object, topLevel) under `name` unless the name is taken; true when it recorded.
    bool insert(const std::string& name, T* object, bool topLevel) {
        const bool inserted = entries_.try_emplace(name, object, topLevel).second;
        if (inserted) invalidateOrder();
        return inserted;
    }
    // The entry under `name`, or null.
    const mapped_type* find(const std::string& name) const {
        const auto found = entries_.find(name);
        return found == entries_.end() ? nullptr : &found->second;
    }
    // The entry under `name`; throws std::out_of_range when there is none.
    const mapped_type& at(const std::string& name) const {
        if (const mapped_type* entry = find(name)) return *entry;
        throw std::out_of_range("GraphicalTable::at(): no entry '" + name + "'");
    }
    size_type count(const std::string& name) const { return entries_.count(name); }
    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The entries in name order.
    const_iterator begin() const { return const_iterator(order().begin()); }
    const_iterator end() const { return const_iterator(order().end()); }

private:
    void invalidateOrder() {
        ordered_ = false;
        order_.clear();
    }

    const std::vector<const value_type*>& order() const {
        if (!ordered_) {
            order_.clear();
            order_.reserve(entries_.size());
            for (const value_type& entry : entries_) order_.push_back(&entry);
            std::sort(order_.begin(), order_.end(),
                      [](const value_type* a, const value_type* b) { return a->first < b->first; });
            ordered_ = true;
        }
        return order_;
    }

    // Entries are only ever added, so their memory is taken in growing blocks and given back all at
    // once with the table.
    std::pmr::monotonic_buffer_resource memory_;
    std::pmr::unordered_map<std::string, mapped_type> entries_;  // nodes never move: the order points at them
    mutable std::vector<const value_type*> order_;
    mutable bool ordered_ = false;
};

}  // namespace model
}  // namespace ovra
