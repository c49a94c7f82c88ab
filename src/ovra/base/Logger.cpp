/*
 * Delivers log lines and diagnostics to the sinks registered for them. The entry points first hand
 * the event to the recorder, if one is set, then write text to standard error and the text sinks,
 * and last pass the struct to the diagnostic sinks; note() leaves out the text. Both kinds of sink
 * sit in maps keyed by id, so they are called in the order they were added. No lock is taken
 * around the shared state.
 */
#include <ovra/base/Logger.h>
#include <ovra/base/detail/LogRecorder.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace ovra {
namespace logging {

logger::logger() = default;

logger& logger::make() {
    // Never destroyed: static destructors of other libraries may still log.
    static logger* theLogger = new logger();
    return *theLogger;
}

// Until this initialiser has run the pointer is null, and instance() falls back on make(), which
// returns the same object.
logger* logger::instance_ = &logger::make();

void logger::writeText(int level, const std::string& domain, const std::string& text) {
    if (stderrLevel_ >= 0 && level <= stderrLevel_) {
        std::cerr << '[' << level << "] " << domain << ": " << text << '\n';
    }
    // Stepping by id keeps the walk valid when a sink adds or removes other sinks.
    for (auto entry = sinks_.begin(); entry != sinks_.end();) {
        const std::size_t id = entry->first;
        entry->second(level, domain, text);
        // Ids only grow, so a sink added during the walk is reached by it as well.
        entry = sinks_.upper_bound(id);
    }
}

void logger::passOn(const Diagnostic& diagnostic) {
    // The highest maxLevel rules out what no sink wants; the loop then tests each sink's own. With
    // sinks at 4 and 6, severity 6 gets past this line but reaches only the second.
    if (diagnostic.severity > diagnosticLevel_) return;
    for (auto entry = diagnosticSinks_.begin(); entry != diagnosticSinks_.end();) {
        const std::size_t id = entry->first;
        if (diagnostic.severity <= entry->second.maxLevel) entry->second.sink(diagnostic);
        entry = diagnosticSinks_.upper_bound(id);
    }
}

void logger::place(Diagnostic& diagnostic) const {
    // A file set by the reporter wins over the scoped location.
    if (!diagnostic.file.empty() || location_ == nullptr) return;
    diagnostic.file = location_->file();
    diagnostic.line = location_->line();
    diagnostic.column = location_->column();
}

void logger::log(int level, const std::string& domain, const std::string& text) {
    if (recorder_ != nullptr) {
        detail::LoggedEvent event;
        event.diagnostic.severity = level;
        event.diagnostic.domain = domain;
        event.diagnostic.message = text;
        recorder_->keep(event);
    }
    writeText(level, domain, text);
    if (level <= diagnosticLevel_) {
        Diagnostic diagnostic;
        diagnostic.severity = level;
        diagnostic.domain = domain;
        diagnostic.message = text;
        passOn(diagnostic);
    }
}

void logger::report(Diagnostic diagnostic) {
    // Recorded before place(), so the kept copy does not carry the scoped location.
    if (recorder_ != nullptr) recorder_->keep({detail::LoggedEvent::Kind::Report, diagnostic, std::string()});
    place(diagnostic);
    // Spares the formatting when no text would be written; place() must come first because
    // format() prints the location.
    if (!sinks_.empty() || (stderrLevel_ >= 0 && diagnostic.severity <= stderrLevel_)) {
        writeText(diagnostic.severity, diagnostic.domain, diagnostic.format());
    }
    passOn(diagnostic);
}

void logger::report(Diagnostic diagnostic, const std::string& text) {
    if (recorder_ != nullptr) recorder_->keep({detail::LoggedEvent::Kind::ReportWithText, diagnostic, text});
    place(diagnostic);
    writeText(diagnostic.severity, diagnostic.domain, text);
    passOn(diagnostic);
}

void logger::note(Diagnostic diagnostic) {
    if (recorder_ != nullptr) recorder_->keep({detail::LoggedEvent::Kind::Note, diagnostic, std::string()});
    place(diagnostic);
    passOn(diagnostic);
}

std::size_t logger::addSink(Sink sink) {
    const std::size_t id = nextId_++;
    sinks_.emplace(id, std::move(sink));
    return id;
}

std::size_t logger::addDiagnosticSink(DiagnosticSink sink, int maxLevel) {
    // Both maps draw on one counter, so an id names one sink of either kind and removeSink() can
    // try both.
    const std::size_t id = nextId_++;
    diagnosticSinks_.emplace(id, DiagnosticEntry{std::move(sink), maxLevel});
    updateDiagnosticLevel();
    return id;
}

void logger::removeSink(std::size_t id) {
    sinks_.erase(id);
    if (diagnosticSinks_.erase(id) != 0) updateDiagnosticLevel();
}

void logger::updateDiagnosticLevel() {
    // Recomputed from nothing, since a removal can lower the maximum: with sinks at 4 and 1000,
    // removing the second brings it back to 4.
    diagnosticLevel_ = -1;
    for (const auto& entry : diagnosticSinks_) diagnosticLevel_ = std::max(diagnosticLevel_, entry.second.maxLevel);
}

void logger::setStderrLevel(int threshold) { stderrLevel_ = threshold; }

void report(int severity, const std::string& domain, const std::string& reporter, const std::string& message,
            const std::string& file, unsigned int line, unsigned int column) {
    logger& log = logger::instance();
    // Leaves before the strings are copied into a diagnostic.
    if (!log.accepts(severity)) return;
    Diagnostic diagnostic;
    diagnostic.severity = severity;
    diagnostic.domain = domain;
    diagnostic.file = file;
    diagnostic.line = line;
    diagnostic.column = column;
    diagnostic.reporter = reporter;
    diagnostic.message = message;
    log.report(std::move(diagnostic));
}

}  // namespace logging
}  // namespace ovra
