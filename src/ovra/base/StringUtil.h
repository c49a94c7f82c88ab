#pragma once
// String helpers shared by the readers.
#include <ovra/base/ovra_base_export.h>

#include <string>

namespace ovra {

struct OVRA_BASE_EXPORT StringUtil {
    // Returns a copy with ASCII letters A-Z turned into a-z; other bytes unchanged.
    static std::string toLowerCase(const std::string& text);
};

}  // namespace ovra
