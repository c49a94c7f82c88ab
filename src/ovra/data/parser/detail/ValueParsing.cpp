#include <ovra/data/parser/detail/ValueParsing.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ovra {
namespace data {
namespace parser {
namespace detail {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The plain decimals exporters write ("-12.5", "0.923880"): an optional '-', digits with at most
// one point, at most ten of them after it, and at most 2^24 once the point is dropped. Both
// operands of the division are then exact floats, so its one rounding gives the correctly rounded
// value, as from_chars would. False for anything else, which from_chars reads.
bool parsePlainDecimal(std::string_view text, float& out) {
    static const float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    auto digit = [](char c) { return static_cast<unsigned int>(c - '0'); };
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    // Unsigned arithmetic may wrap for long inputs; those are refused by their length below.
    std::uint32_t mantissa = 0;
    const char* first = p;
    for (; p != end && digit(*p) < 10; ++p) mantissa = mantissa * 10 + digit(*p);
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && *p == '.') {
        const char* point = ++p;
        for (; p != end && digit(*p) < 10; ++p) mantissa = mantissa * 10 + digit(*p);
        fractionDigits = p - point;
        digits += fractionDigits;
    }
    if (p != end) return false;
    if (digits == 0 || digits > 9 || mantissa > (1u << 24) || fractionDigits > 10) return false;
    const float value = static_cast<float>(mantissa) / kPowersOfTen[fractionDigits];
    out = negative ? -value : value;
    return true;
}

}  // namespace

bool parseFloat(std::string_view text, float& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    if (parsePlainDecimal(text, out)) return true;
    // Read as a double: a value below the float range becomes zero (or a subnormal) instead of
    // being refused, one beyond it is refused.
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) return false;
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(value);
    return true;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i]) return false;
    }
    return true;
}

bool parseBool(std::string_view text, bool& out) {
    const std::string_view word = trimmed(text);
    if (equalsIgnoringCase(word, "true") || equalsIgnoringCase(word, "yes") || word == "1") {
        out = true;
        return true;
    }
    if (equalsIgnoringCase(word, "false") || equalsIgnoringCase(word, "no") || word == "0") {
        out = false;
        return true;
    }
    return false;
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
