#pragma once
// How every scene reader reads attribute text: one vocabulary for numbers and booleans.
//
// - A number is a C-locale decimal ("-12.5", "1e-3", "+2") with optional blanks around it that
//   fits a float; "nan", "inf", hexadecimal, trailing text and values beyond the float range are
//   refused.
// - A boolean is true/false, yes/no or 1/0, in any case, with optional blanks around it.
#include <ovra/data/parser/ovra_loader_export.h>

#include <string_view>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

// Reads a number; false, with `out` untouched, for anything else.
OVRA_LOADER_EXPORT bool parseFloat(std::string_view text, float& out);
// The same for a NUL-terminated text (as attribute texts are), without measuring it first.
OVRA_LOADER_EXPORT bool parseFloatText(const char* text, float& out);
// Reads a boolean; false, with `out` untouched, for anything else.
OVRA_LOADER_EXPORT bool parseBool(std::string_view text, bool& out);
// ASCII case-insensitive comparison of `text` with the lower-case word `lowerCase`.
OVRA_LOADER_EXPORT bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase);

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
