/*
 * Checks UTF-8 against the well-formed byte ranges and lower-cases ASCII letters without regard to
 * locale. Validation and escaping both walk a text by the length of the sequence at the current
 * position, where a length of 0 means that no well-formed sequence starts there. No state is kept
 * between calls.
 */
#include <ovra/base/StringUtil.h>

#include <cstdio>

namespace ovra {

namespace {

// Length of the well-formed UTF-8 sequence at `at`, or 0 when it is ill-formed.
std::size_t sequenceLength(const std::string& s, std::size_t at) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Bounds of the second byte only; some leads narrow them below, while later bytes may be
    // anything from 80 to BF. Leads C0, C1 and F5 upward are refused outright.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // Has to precede the reads below: a text ending in E2 82 needs 3 bytes but has 2 left, so it
    // is refused before the third is read.
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

namespace {

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string StringUtil::toLowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = lowered(c);
    return result;
}

bool StringUtil::equalsLowerCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only `text` is lowered, so an upper-case letter in `lower` never matches.
        if (lowered(text[i]) != lower[i]) return false;
    }
    return true;
}

bool StringUtil::isValidUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string StringUtil::escapeInvalidUtf8(const std::string& text) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length > 0) {
            result.append(text, at, length);
            at += length;
            continue;
        }
        // Room for the backslash, the x, two hex digits and the terminating NUL.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
        result += escaped;
        // Steps over one byte only, so the rest of a broken sequence is examined afresh: E2 82 41
        // gives two escapes and then a plain A.
        ++at;
    }
    return result;
}

}  // namespace ovra
