/*
 * Recovers file, line, column and message from plain log text, and prints them back in one fixed
 * form. The parsers scan for colons from the left and take the first one whose surroundings fit,
 * since a path may hold colons itself. A leading "Class::function(): " is dropped from the
 * message. In text that names a file without a line, that same prefix is the proof that the part
 * before it is a file.
 */
#include "Diagnostic.h"

#include <cctype>
#include <sstream>

namespace ovra {
namespace tool {

namespace {

bool isDigits(const std::string& text, std::size_t begin, std::size_t end) {
    // An empty range is no number, so "a::" does not pass for a location.
    if (begin >= end) return false;
    for (std::size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '~'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of a leading "Class::function(): " (any number of "::" parts), or 0 when there is none.
std::size_t reporterPrefixLength(const std::string& text) {
    std::size_t i = 0;
    bool scoped = false;
    for (;;) {
        if (i >= text.size() || !isIdentifierStart(text[i])) return 0;
        ++i;
        while (i < text.size() && isIdentifierChar(text[i])) ++i;
        // compare() accepts i equal to the text's size, so a text that ends after an identifier
        // just leaves the loop.
        if (text.compare(i, 2, "::") != 0) break;
        i += 2;
        scoped = true;
    }
    // "A::f(): bad" gives 8, while "f(): bad" gives 0, because an unscoped name could be ordinary
    // message text.
    if (!scoped || text.compare(i, 4, "(): ") != 0) return 0;
    return i + 4;
}

// Expects digits already checked by isDigits(). Stops once the value has nine digits, so it stays
// at or below 999999999 and cannot overflow: "12345678901" gives 123456789.
unsigned int toNumber(const std::string& text, std::size_t begin, std::size_t end) {
    unsigned long value = 0;
    for (std::size_t i = begin; i < end && value < 100000000UL; ++i) value = value * 10 + (text[i] - '0');
    return static_cast<unsigned int>(value);
}

}  // namespace

std::string Diagnostic::format() const {
    std::ostringstream out;
    if (!file.empty()) {
        out << file;
        if (line > 0) out << ':' << line;
        if (line > 0 && column > 0) out << ':' << column;
        out << ": ";
    }
    out << (severity == Severity::Error ? "error: " : "warning: ") << message;
    return out.str();
}

bool Diagnostic::operator==(const Diagnostic& other) const {
    // The column is left out, so the same message on the same line counts as one problem.
    // DiagnosticCollector::add() builds its key from the same four fields; change both together.
    return severity == other.severity && file == other.file && line == other.line && message == other.message;
}

std::optional<Diagnostic> parseLocatedText(const std::string& text, Severity severity) {
    // The file name runs up to the first ":<digits>:" or ":<digits>:<digits>:" followed by a blank.
    for (std::size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', colon + 1)) {
        if (colon == 0) continue;
        const std::size_t lineEnd = text.find(':', colon + 1);
        if (lineEnd == std::string::npos) return std::nullopt;
        if (!isDigits(text, colon + 1, lineEnd)) continue;
        Diagnostic diagnostic;
        diagnostic.severity = severity;
        diagnostic.file = text.substr(0, colon);
        diagnostic.line = toNumber(text, colon + 1, lineEnd);
        std::size_t rest = lineEnd + 1;
        const std::size_t columnEnd = text.find(':', rest);
        if (columnEnd != std::string::npos && isDigits(text, rest, columnEnd)) {
            diagnostic.column = toNumber(text, rest, columnEnd);
            rest = columnEnd + 1;
        }
        // Without the blank the digits may belong to the name or to something else, so the search
        // goes on from the next colon.
        if (rest >= text.size() || text[rest] != ' ') continue;
        const std::string tail = text.substr(rest + 1);
        diagnostic.message = tail.substr(reporterPrefixLength(tail));
        return diagnostic;
    }
    return std::nullopt;
}

std::optional<Diagnostic> parseFileText(const std::string& text, Severity severity) {
    for (std::size_t colon = text.find(": "); colon != std::string::npos; colon = text.find(": ", colon + 1)) {
        // "a.model: Reader::load(): bad" gives the file "a.model" and the message "bad"; "note:
        // bad" has no reporter and is left to the caller.
        const std::size_t prefix = reporterPrefixLength(text.substr(colon + 2));
        if (colon == 0 || prefix == 0) continue;
        return Diagnostic{severity, text.substr(0, colon), 0, 0, text.substr(colon + 2 + prefix)};
    }
    return std::nullopt;
}

std::string withoutReporter(const std::string& text) { return text.substr(reporterPrefixLength(text)); }

std::optional<Severity> severityOfLevel(int level) {
    if (level <= 3) return Severity::Error;
    if (level == 4) return Severity::Warning;
    return std::nullopt;
}

}  // namespace tool
}  // namespace ovra
