#pragma once
// One problem found in an asset file, printed as "file:line:column: error: message" (or "warning:").
#include <optional>
#include <string>

namespace ovra {
namespace tool {

enum class Severity { Error, Warning };

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string file;
    unsigned int line = 0;    // 0 when only the file is known
    unsigned int column = 0;  // 0 when unknown
    std::string message;

    // "file:line:column: error: message"; without ":column" or ":line" when they are unknown,
    // and with no location at all when the file is unknown.
    std::string format() const;

    bool operator==(const Diagnostic& other) const;
};

// Reads a located log text "<file>:<line>[:<column>]: [<Class>::<function>(): ]<message>" into a
// diagnostic of the given severity; empty when the text carries no location.
std::optional<Diagnostic> parseLocatedText(const std::string& text, Severity severity);

// Reads a text that names only a file, "<file>: <Class>::<function>(): <message>", into a
// diagnostic without a line; empty for any other text.
std::optional<Diagnostic> parseFileText(const std::string& text, Severity severity);

// The text without a leading "<Class>::<function>(): ".
std::string withoutReporter(const std::string& text);

// The severity of a log level: 3 and below are errors, 4 is a warning; empty for the others.
std::optional<Severity> severityOfLevel(int level);

}  // namespace tool
}  // namespace ovra
