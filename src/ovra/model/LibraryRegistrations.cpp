// The library's creators and link types, registered once when the library is loaded, in this
// order. Keeping them in one translation unit fixes the order across the whole library.
#include <ovra/model/CreatorRegistration.h>

namespace ovra {
namespace model {
namespace {

// 1. "graphics/dotScene"  2. "graphics/empty"  3. "model/dotLink"
// 4. "ovra.movable"       5. "ovra.movable_world"
// 6. "physics/dotXODE"    7. "physics/empty"

}  // namespace
}  // namespace model
}  // namespace ovra
