/*
 * Registers a diagnostic sink with the process-wide logger for the object's lifetime and appends
 * what arrives to a vector.
 */
#include <ovra/base/DiagnosticCollector.h>
#include <ovra/base/Logger.h>

#include <algorithm>

namespace ovra {
namespace logging {

DiagnosticCollector::DiagnosticCollector(int maxLevel)
    : sinkId_(logger::instance().addDiagnosticSink(
          [this](const Diagnostic& diagnostic) { diagnostics_.push_back(diagnostic); }, maxLevel)) {}

// The sink holds `this`, so it must be gone before the vector is.
DiagnosticCollector::~DiagnosticCollector() { logger::instance().removeSink(sinkId_); }

std::size_t DiagnosticCollector::errorCount() const {
    // Levels below kError are more severe and count too.
    return static_cast<std::size_t>(std::count_if(diagnostics_.begin(), diagnostics_.end(),
                                                   [](const Diagnostic& d) { return d.severity <= kError; }));
}

}  // namespace logging
}  // namespace ovra
