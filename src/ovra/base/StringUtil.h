#pragma once
// String helpers shared by the readers.
#include <ovra/base/ovra_base_export.h>

#include <string>
#include <string_view>

namespace ovra {

struct OVRA_BASE_EXPORT StringUtil {
    // Returns a copy with ASCII letters A-Z turned into a-z; other bytes unchanged.
    static std::string toLowerCase(std::string_view text);
    // True when `text` with its ASCII letters lower-cased equals `lower`.
    static bool equalsLowerCase(std::string_view text, std::string_view lower);
    // True when `text` is well-formed UTF-8 (no stray, truncated, overlong or surrogate sequence,
    // nothing beyond U+10FFFF).
    static bool isValidUtf8(const std::string& text);
    // `text` with each byte of an ill-formed UTF-8 sequence written as \xHH, for messages.
    static std::string escapeInvalidUtf8(const std::string& text);
};

}  // namespace ovra
