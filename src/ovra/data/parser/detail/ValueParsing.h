#pragma once
// How every scene reader reads attribute text: one vocabulary for numbers and booleans.
//
// - A number is a C-locale decimal ("-12.5", "1e-3", "+2") with optional blanks around it that
//   fits a float; "nan", "inf", hexadecimal, trailing text and values beyond the float range are
//   refused.
// - A boolean is true/false, yes/no or 1/0, in any case, with optional blanks around it.
#include <ovra/data/parser/ovra_loader_export.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

// Reads a number; false, with `out` untouched, for anything else.
OVRA_LOADER_EXPORT bool parseFloat(std::string_view text, float& out);
// Reads a boolean; false, with `out` untouched, for anything else.
OVRA_LOADER_EXPORT bool parseBool(std::string_view text, bool& out);
// ASCII case-insensitive comparison of `text` with the lower-case word `lowerCase`.
OVRA_LOADER_EXPORT bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase);

// Reads the plain decimal exporters write ("-12.500000": an optional '-', digits, and a point with
// digits) that fills the NUL-terminated `text` when at most 19 digits make a value of at most
// 2^53. Then the digits and the power of ten are both exact doubles, so one division gives the
// correctly rounded double, the same value std::from_chars gives, and it lies within the float
// range. Returns false, with `out` untouched, for anything else (which parseFloat() reads).
// Inline: the readers call it for every number of a file.
inline bool parsePlainDecimalText(const char* text, float& out) {
    // The power of ten for the digits after the point, negated for a text with a '-': the sign
    // comes with the division, exact either way, instead of a branch.
    static constexpr double kDivisors[20][2] = {
        {1e0, -1e0},   {1e1, -1e1},   {1e2, -1e2},   {1e3, -1e3},   {1e4, -1e4},   {1e5, -1e5},   {1e6, -1e6},
        {1e7, -1e7},   {1e8, -1e8},   {1e9, -1e9},   {1e10, -1e10}, {1e11, -1e11}, {1e12, -1e12}, {1e13, -1e13},
        {1e14, -1e14}, {1e15, -1e15}, {1e16, -1e16}, {1e17, -1e17}, {1e18, -1e18}, {1e19, -1e19}};
    const unsigned char* const start = reinterpret_cast<const unsigned char*>(text);
    const std::size_t negative = *start == '-';
    const unsigned char* at = start + negative;
    const unsigned char* const integerStart = at;
    // The character at `at` less '0': 10 or more for anything but a digit (NUL too, so that no
    // loop reads past the end).
    constexpr std::uint64_t kZero = '0';
    constexpr std::uint64_t kPoint = std::uint64_t('.') - kZero;
    constexpr std::uint64_t kEnd = std::uint64_t(0) - kZero;
    std::uint64_t digit = *at - kZero;
    std::uint64_t digits = 0;  // wraps beyond 19 digits, which are refused below
    for (; digit < 10u; digit = *++at - kZero) digits = digits * 10 + digit;
    if (at == integerStart) return false;  // no digit before the point (".5", "+1", blanks)
    std::size_t fractionDigits = 0;
    if (digit == kPoint) {
        const unsigned char* const fractionStart = ++at;
        for (digit = *at - kZero; digit < 10u; digit = *++at - kZero) digits = digits * 10 + digit;
        fractionDigits = std::size_t(at - fractionStart);
        if (fractionDigits == 0) return false;  // no digit after the point ("5.")
    }
    if (digit != kEnd) return false;  // anything after the digits
    // A text of at most 15 characters holds at most 15 digits, always less than 2^53.
    const std::size_t length = std::size_t(at - start);
    if (length > 15) {
        const std::size_t count = length - negative - (fractionDigits != 0);
        if (count > 19 || digits > (std::uint64_t(1) << 53)) return false;
    }
    out = static_cast<float>(double(std::int64_t(digits)) / kDivisors[fractionDigits][negative]);
    return true;
}

// parseFloat() for a NUL-terminated text (as attribute texts are), without measuring it first when
// it is a plain decimal.
inline bool parseFloatText(const char* text, float& out) {
    return parsePlainDecimalText(text, out) || parseFloat(std::string_view(text), out);
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
