#pragma once
// The engine logger: one per process. Every line goes to every text sink; every diagnostic goes to
// every diagnostic sink (a DiagnosticCollector is one).
// Levels: lower is more severe (3 error, 4 warning, 6 progress).
#include <ovra/base/Diagnostic.h>
#include <ovra/base/ovra_base_export.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace ovra {
namespace logging {

class ScopedLocation;
namespace detail {
class LogRecorder;
}

class OVRA_BASE_EXPORT logger {
public:
    using Sink = std::function<void(int level, const std::string& domain, const std::string& text)>;
    using DiagnosticSink = std::function<void(const Diagnostic& diagnostic)>;

    // The process-wide logger. Inline: every record of a file asks for it several times.
    static logger& instance() { return instance_ != nullptr ? *instance_ : make(); }

    // Passes one line to every text sink, in the order the sinks were added; diagnostic sinks
    // receive it as a diagnostic with only severity, domain and message set.
    void log(int level, const std::string& domain, const std::string& text);

    // Reports a diagnostic: text sinks and standard error get its formatted line
    // (Diagnostic::format), diagnostic sinks the struct. A diagnostic without a file is placed at
    // the innermost ScopedLocation, if any.
    void report(Diagnostic diagnostic);
    // The same, but text sinks and standard error get `text` exactly, for lines whose text is fixed.
    void report(Diagnostic diagnostic, const std::string& text);
    // Hands a diagnostic to the diagnostic sinks only, for events that write no log line.
    void note(Diagnostic diagnostic);

    // Adds a text sink; returns the id to remove it with. A sink may add or remove other sinks, not itself.
    std::size_t addSink(Sink sink);
    // Adds a diagnostic sink that receives what has a level <= `maxLevel`; returns its id.
    std::size_t addDiagnosticSink(DiagnosticSink sink, int maxLevel = 1000);
    // Removes a sink of either kind; an unknown id is ignored.
    void removeSink(std::size_t id);

    // True when a line of `level` would reach anyone (a sink, or standard error); callers may skip
    // building the text of a line nobody receives.
    bool accepts(int level) const {
        return !sinks_.empty() || level <= diagnosticLevel_ || (stderrLevel_ >= 0 && level <= stderrLevel_) ||
               recorder_ != nullptr;
    }
    // True when a diagnostic of `level` would reach a diagnostic sink (what note() needs).
    bool collects(int level) const { return level <= diagnosticLevel_ || recorder_ != nullptr; }

    // Lines with level <= threshold go to standard error as "[level] domain: text"; -1 silences it.
    void setStderrLevel(int threshold);
    int getStderrLevel() const { return stderrLevel_; }

private:
    friend class ScopedLocation;
    friend class detail::LogRecorder;
    struct DiagnosticEntry {
        DiagnosticSink sink;
        int maxLevel;
    };

    logger();
    // Makes the logger at the first call, from any library's static initialisation on.
    static logger& make();
    void writeText(int level, const std::string& domain, const std::string& text);
    void passOn(const Diagnostic& diagnostic);
    void place(Diagnostic& diagnostic) const;
    void updateDiagnosticLevel();

    std::map<std::size_t, Sink> sinks_;
    std::map<std::size_t, DiagnosticEntry> diagnosticSinks_;
    std::size_t nextId_ = 1;
    int stderrLevel_ = 4;
    int diagnosticLevel_ = -1;  // the highest maxLevel of the diagnostic sinks; -1 when none
    const ScopedLocation* location_ = nullptr;
    const detail::LogRecorder* recorder_ = nullptr;  // keeps what is handed over while a file is read

    static logger* instance_;  // make()'s logger, set once when this library is loaded
};

// Reports `message` from `reporter` ("Class::function") at the given place, in one call:
// the helper every reader and backend uses instead of building "file:line: reporter(): " itself.
// Does nothing when nobody would receive it.
OVRA_BASE_EXPORT void report(int severity, const std::string& domain, const std::string& reporter,
                             const std::string& message, const std::string& file = std::string(),
                             unsigned int line = 0, unsigned int column = 0);

// While in scope, diagnostics reported without a file are placed at this location: a reader sets
// it around the engine calls it makes for one element, so that what the engine refuses is reported
// at that element. The file is referenced, not copied; it must outlive the scope. Scopes nest.
class OVRA_BASE_EXPORT ScopedLocation {
public:
    ScopedLocation(const std::string& file, unsigned int line, unsigned int column)
        : file_(file), line_(line), column_(column), previous_(logger::instance().location_) {
        logger::instance().location_ = this;
    }
    ~ScopedLocation() { logger::instance().location_ = previous_; }
    ScopedLocation(const ScopedLocation&) = delete;
    ScopedLocation& operator=(const ScopedLocation&) = delete;

    const std::string& file() const { return file_; }
    unsigned int line() const { return line_; }
    unsigned int column() const { return column_; }

private:
    const std::string& file_;
    unsigned int line_;
    unsigned int column_;
    const ScopedLocation* previous_;
};

}  // namespace logging
}  // namespace ovra
