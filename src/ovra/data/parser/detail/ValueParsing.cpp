#include <ovra/data/parser/detail/ValueParsing.h>

#include <charconv>
#include <cmath>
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

}  // namespace

bool parseFloat(std::string_view text, float& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Read as a double: a value below the float range becomes zero (or a subnormal) instead of
    // being refused, one beyond it is refused. (A hand-written path for plain decimals was slower
    // than std::from_chars: bench/ReaderMachineryBench.cpp.)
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
