#pragma once
// Sorted-vector map with unique keys: binary-search lookup, ordered iteration, cheap to copy.
#include <boost/container/flat_map.hpp>

#include <functional>

namespace ovra {

template <class Key, class Value, class Compare = std::less<Key>>
using AssocVector = boost::container::flat_map<Key, Value, Compare>;

}  // namespace ovra
