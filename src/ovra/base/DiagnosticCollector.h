#pragma once
// Collects, while in scope, the diagnostics of what a host calls (loading templates, creating a
// model) as data. Collectors nest: every collector in scope receives every diagnostic.
//
//     logging::DiagnosticCollector collector;  // errors and warnings
//     manager.loadTemplatesFromDotModel("ship.model");
//     for (const auto& d : collector.diagnostics()) std::cout << d.format() << '\n';
#include <ovra/base/Diagnostic.h>
#include <ovra/base/ovra_base_export.h>

#include <cstddef>
#include <vector>

namespace ovra {
namespace logging {

class OVRA_BASE_EXPORT DiagnosticCollector {
public:
    // Collects what has a level <= `maxLevel` (by default errors and warnings).
    explicit DiagnosticCollector(int maxLevel = kWarning);
    ~DiagnosticCollector();
    DiagnosticCollector(const DiagnosticCollector&) = delete;
    DiagnosticCollector& operator=(const DiagnosticCollector&) = delete;

    // What was reported, in order.
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
    // How many of them are errors.
    std::size_t errorCount() const;
    bool empty() const { return diagnostics_.empty(); }
    void clear() { diagnostics_.clear(); }

private:
    std::vector<Diagnostic> diagnostics_;
    std::size_t sinkId_;
};

}  // namespace logging
}  // namespace ovra
