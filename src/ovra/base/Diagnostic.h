#pragma once
// One reported fault or event as data: how severe, where (file, line, column), who reported it and
// what happened. The logger turns it into its one text line for text sinks and hands the struct
// itself to diagnostic sinks and collectors.
#include <ovra/base/ovra_base_export.h>

#include <string>

namespace ovra {
namespace logging {

// Severity levels, as the logger numbers them: lower is more severe.
enum Severity : int { kError = 3, kWarning = 4, kProgress = 6 };

struct OVRA_BASE_EXPORT Diagnostic {
    int severity = kError;
    std::string domain;     // the logging domain ("model", "loader.dotscene", ...)
    std::string file;       // the file the fault is in; empty when it is in no file
    unsigned int line = 0;  // 1-based; 0 when unknown
    unsigned int column = 0;  // 1-based; 0 when unknown
    std::string reporter;   // the reporting function, "Class::function" without "()"; may be empty
    std::string message;    // what happened, without location or reporter

    // "file:line:column: reporter(): message"; the location parts that are unknown and an empty
    // reporter are left out ("file: message", "reporter(): message", "message").
    std::string format() const;
    // "file:line:column" as far as known; empty when there is no file.
    std::string location() const;
};

// Equal when every field is equal (tests compare whole diagnostics).
OVRA_BASE_EXPORT bool operator==(const Diagnostic& a, const Diagnostic& b);
inline bool operator!=(const Diagnostic& a, const Diagnostic& b) { return !(a == b); }

}  // namespace logging
}  // namespace ovra
