/*
 * Merges what the library logs with the tool's own findings into one list without repeats. A log
 * line passes the severity filter and the claim test, then addText() gives it a location: its own,
 * the file it names, or the fallback. The hashed sets answer the look-ups, while the vector keeps
 * the order of arrival. Set the fallback before building a component, because doing so also starts
 * a new round of suppressing vague lines.
 */
#include "DiagnosticCollector.h"

#include <ovra/base/Logger.h>

#include <algorithm>

namespace ovra {
namespace tool {

DiagnosticCollector::DiagnosticCollector() {
    // The sink holds this, so the object must stay at its address until the destructor removes the
    // sink.
    sinkId_ = logging::logger::instance().addSink(
        [this](int level, const std::string&, const std::string& text) { onLogLine(level, text); });
}

DiagnosticCollector::~DiagnosticCollector() { logging::logger::instance().removeSink(sinkId_); }

void DiagnosticCollector::add(const Diagnostic& diagnostic) {
    // The fields Diagnostic::operator== compares.
    const std::string key = std::to_string(static_cast<int>(diagnostic.severity)) + '\n' +
                            locationKey(diagnostic.file, diagnostic.line) + '\n' + diagnostic.message;
    // A repeat leaves the error count and the list untouched.
    if (!recorded_.insert(key).second) return;
    locations_.insert(locationKey(diagnostic.file, diagnostic.line));
    if (diagnostic.severity == Severity::Error) ++errors_;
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
        // Set even when add() drops a repeat: the precise line was still seen, so vague ones after
        // it remain echoes.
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
    return locations_.count(locationKey(file, line)) != 0;
}

std::size_t DiagnosticCollector::errorCount() const { return errors_; }

std::size_t DiagnosticCollector::warningCount() const { return diagnostics_.size() - errors_; }

void DiagnosticCollector::onLogLine(int level, const std::string& text) {
    const auto severity = severityOfLevel(level);
    if (!severity) return;
    const auto located = parseLocatedText(text, *severity);
    // Tested here and not in addText(), so text passed to addText() directly is recorded even at a
    // claimed location.
    if (located && claimed(located->file, located->line)) return;
    addText(*severity, text);
}

void DiagnosticCollector::claim(const std::string& file, unsigned int line) {
    // A claim needs an exact line; a finding about a whole file does not silence the library
    // there.
    if (!file.empty() && line > 0) claimed_.insert(locationKey(file, line));
}

bool DiagnosticCollector::claimed(const std::string& file, unsigned int line) const {
    return claimed_.count(locationKey(file, line)) != 0;
}

std::string DiagnosticCollector::locationKey(const std::string& file, unsigned int line) {
    return file + '\n' + std::to_string(line);
}

}  // namespace tool
}  // namespace ovra
