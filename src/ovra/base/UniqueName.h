#pragma once
// Process-wide generator of fresh names.
#include <ovra/base/ovra_base_export.h>

#include <string>

namespace ovra {
namespace uniqueName {

// Returns prefix + a number never returned before in this process (+ suffix when not empty).
OVRA_BASE_EXPORT std::string create(const std::string& prefix, const std::string& suffix);

}  // namespace uniqueName
}  // namespace ovra
