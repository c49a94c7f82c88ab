#include "DiagnosticCollector.h"

#include <ovra/base/Logger.h>

#include <algorithm>

namespace ovra {
namespace tool {

DiagnosticCollector::DiagnosticCollector() {
    sinkId_ = logging::logger::instance().addSink(
        [this](int level, const std::string&, const std::string& text) { onLogLine(level, text); });
}

DiagnosticCollector::~DiagnosticCollector() { logging::logger::instance().removeSink(sinkId_); }

void DiagnosticCollector::add(const Diagnostic& diagnostic) {
    if (std::find(diagnostics_.begin(), diagnostics_.end(), diagnostic) != diagnostics_.end()) return;
    diagnostics_.push_back(diagnostic);
}

void DiagnosticCollector::addError(const std::string& file, unsigned int line, const std::string& message) {
    claim(file, line);
    add(Diagnostic{Severity::Error, file, line, 0, message});
}

void DiagnosticCollector::addWarning(const std::string& file, unsigned int line, const std::string& message) {
    claim(file, line);
    add(Diagnostic{Severity::Warning, file, line, 0, message});
}

void DiagnosticCollector::addText(Severity severity, const std::string& text) {
    if (auto located = parseLocatedText(text, severity)) {
        add(*located);
        locatedSinceFallback_ = true;
        return;
    }
    // A vague line about a component that already has a precise finding adds nothing.
    if (locatedSinceFallback_) return;
    if (!fallbackFile_.empty() && hasDiagnosticAt(fallbackFile_, fallbackLine_)) return;
    if (auto fileOnly = parseFileText(text, severity)) {
        add(*fileOnly);
        return;
    }
    add(Diagnostic{severity, fallbackFile_, fallbackLine_, 0, withoutReporter(text)});
}

void DiagnosticCollector::setFallbackLocation(const std::string& file, unsigned int line) {
    fallbackFile_ = file;
    fallbackLine_ = file.empty() ? 0 : line;
    locatedSinceFallback_ = false;
}

bool DiagnosticCollector::hasDiagnosticAt(const std::string& file, unsigned int line) const {
    return std::any_of(diagnostics_.begin(), diagnostics_.end(),
                       [&](const Diagnostic& d) { return d.file == file && d.line == line; });
}

std::size_t DiagnosticCollector::errorCount() const {
    return static_cast<std::size_t>(std::count_if(diagnostics_.begin(), diagnostics_.end(),
                                                  [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

std::size_t DiagnosticCollector::warningCount() const { return diagnostics_.size() - errorCount(); }

void DiagnosticCollector::onLogLine(int level, const std::string& text) {
    const auto severity = severityOfLevel(level);
    if (!severity) return;
    const auto located = parseLocatedText(text, *severity);
    if (located && claimed(located->file, located->line)) return;
    addText(*severity, text);
}

void DiagnosticCollector::claim(const std::string& file, unsigned int line) {
    if (!file.empty() && line > 0 && !claimed(file, line)) claimed_.emplace_back(file, line);
}

bool DiagnosticCollector::claimed(const std::string& file, unsigned int line) const {
    return std::find(claimed_.begin(), claimed_.end(), std::make_pair(file, line)) != claimed_.end();
}

}  // namespace tool
}  // namespace ovra
