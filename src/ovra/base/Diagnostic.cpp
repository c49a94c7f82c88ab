/*
 * Turns a diagnostic into text, with format() putting the place from location() before reporter
 * and message, and compares diagnostics field by field.
 */
#include <ovra/base/Diagnostic.h>

#include <tuple>

namespace ovra {
namespace logging {

std::string Diagnostic::location() const {
    if (file.empty()) return {};
    std::string text = file;
    if (line == 0) return text;
    text += ':';
    text += std::to_string(line);
    if (column == 0) return text;
    text += ':';
    text += std::to_string(column);
    return text;
}

std::string Diagnostic::format() const {
    std::string text = location();
    if (!text.empty()) text += ": ";
    if (!reporter.empty()) {
        text += reporter;
        text += "(): ";
    }
    text += message;
    return text;
}

bool operator==(const Diagnostic& a, const Diagnostic& b) {
    return std::tie(a.severity, a.domain, a.file, a.line, a.column, a.reporter, a.message) ==
           std::tie(b.severity, b.domain, b.file, b.line, b.column, b.reporter, b.message);
}

}  // namespace logging
}  // namespace ovra
