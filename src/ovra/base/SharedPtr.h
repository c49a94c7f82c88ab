#pragma once
// Shared-ownership pointer of the engine: atomic counts, deletes through the type it was made from.
#include <memory>

namespace ovra {

template <class T>
using SharedPtr = std::shared_ptr<T>;

}  // namespace ovra
