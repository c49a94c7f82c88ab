#pragma once
// Expected diagnostics for tests, and their printing in failure messages.
#include <ovra/base/Diagnostic.h>

#include <ostream>
#include <string>

namespace ovra {
namespace logging {

// gtest prints a diagnostic as its severity, domain and text line.
inline void PrintTo(const Diagnostic& d, std::ostream* out) {
    *out << '[' << d.severity << "] " << d.domain << ": " << d.format();
}

}  // namespace logging

namespace test {

// The diagnostic with these fields.
inline logging::Diagnostic diagnostic(int severity, const std::string& domain, const std::string& file,
                                      unsigned int line, unsigned int column, const std::string& reporter,
                                      const std::string& message) {
    logging::Diagnostic d;
    d.severity = severity;
    d.domain = domain;
    d.file = file;
    d.line = line;
    d.column = column;
    d.reporter = reporter;
    d.message = message;
    return d;
}

}  // namespace test
}  // namespace ovra
