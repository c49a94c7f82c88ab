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

// Exporters write plain decimals ("-12.500000"): digits, a point and digits. When the digits fit
// a double's 53-bit mantissa exactly and there are at most 22 after the point, the digits and the
// power of ten are both exact doubles, so one division gives the correctly rounded double, the same
// value std::from_chars gives. Reads from `at` up to `end`; returns false, with `out` untouched, for
// anything else. (parsePlainDecimalText() is the same for a NUL-terminated text.)
bool parsePlainDecimal(const char* at, const char* end, double& out) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    auto digitAt = [end](const char* p) { return p != end && unsigned(*p - '0') < 10u; };
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    std::uint64_t digits = 0;  // wraps beyond 19 digits, which are refused below
    const char* const integerStart = at;
    for (; digitAt(at); ++at) digits = digits * 10 + unsigned(*at - '0');
    std::ptrdiff_t count = at - integerStart;  // digits read, leading zeros included
    if (count == 0) return false;
    std::ptrdiff_t fraction = 0;
    if (at != end && *at == '.') {
        const char* const fractionStart = ++at;
        for (; digitAt(at); ++at) digits = digits * 10 + unsigned(*at - '0');
        fraction = at - fractionStart;
        if (fraction == 0) return false;
        count += fraction;
    }
    if (at != end || count > 19 || fraction > 22 || digits > (std::uint64_t(1) << 53)) return false;
    const double value = double(digits) / kPowersOfTen[fraction];
    out = negative ? -value : value;
    return true;
}

// The double as the float every reader gives; false when it lies beyond the float range.
bool narrow(double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace

bool parseFloat(std::string_view text, float& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Read as a double: a value below the float range becomes zero (or a subnormal) instead of
    // being refused, one beyond it is refused.
    double value = 0.0;
    if (parsePlainDecimal(text.data(), text.data() + text.size(), value)) return narrow(value, out);
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) return false;
    return narrow(value, out);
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
