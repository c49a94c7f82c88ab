/*
 * Builds JSON text by appending to the caller's string. Each value, key and opening bracket first
 * goes through separate(), which decides from a stack of open containers, and from whether a key
 * was just written, if a comma is due. Closing brackets skip it and pop the stack, so begin and
 * end calls must pair up, and inside an object each value needs a key() call before it.
 */
#include "JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace ovra {
namespace tool {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

void JsonWriter::separate() {
    // key() has already written any comma, so the value after it takes none and leaves the
    // container's flag alone.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendEscaped(out_, name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    appendEscaped(out_, text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(int number) { return value(static_cast<long long>(number)); }

JsonWriter& JsonWriter::value(std::size_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(long long number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number, int decimals) {
    // Checked before separate(), because null() calls it itself; a second call could add a stray
    // comma.
    if (!std::isfinite(number)) return null();
    separate();
    char buffer[64];
    // %f of a huge number needs more room than the buffer: those go out in exponent form.
    const int length = std::fabs(number) < 1e15 ? std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number)
                                                : std::snprintf(buffer, sizeof buffer, "%.17g", number);
    std::string text(buffer, static_cast<std::size_t>(length));
    // Only fixed-point text with a point is trimmed: "2.500000" becomes "2.5" and "3.000000"
    // becomes "3", while "100" and "1e+20" keep their zeros.
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // -0.0000001 at six decimals rounds to "-0.000000", which the trimming leaves as "-0".
    if (text == "-0") text = "0";
    out_ += text;
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

}  // namespace tool
}  // namespace ovra
