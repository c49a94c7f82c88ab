#pragma once
// Collects the problems of one tool run: the located error and warning lines the library logs
// while it reads and builds models (through a log sink held while the collector lives), and the
// tool's own findings. Lines without a location are placed at the fallback location, the
// component being built, unless a problem is already known there or a located problem was
// reported since the fallback was set (the vague line is then an echo of the precise one). A
// location the tool has reported on itself is its own: the library's lines there add nothing.
#include "Diagnostic.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace ovra {
namespace tool {

class DiagnosticCollector {
public:
    // Attaches the log sink.
    DiagnosticCollector();
    // Removes the log sink.
    ~DiagnosticCollector();
    DiagnosticCollector(const DiagnosticCollector&) = delete;
    DiagnosticCollector& operator=(const DiagnosticCollector&) = delete;

    // Records a problem; an identical one recorded before is not repeated.
    void add(const Diagnostic& diagnostic);
    // Records a finding of the tool and claims its location.
    void addError(const std::string& file, unsigned int line, const std::string& message);
    void addWarning(const std::string& file, unsigned int line, const std::string& message);
    // Records the text of a located log line or exception; unlocated text goes to the fallback.
    void addText(Severity severity, const std::string& text);

    // Claims a location without reporting anything there: the library's lines about it are
    // consequences of a problem reported elsewhere.
    void claim(const std::string& file, unsigned int line);

    // Where unlocated lines go from now on; an empty file clears it.
    void setFallbackLocation(const std::string& file, unsigned int line);

    // True when some problem is recorded at that file and line.
    bool hasDiagnosticAt(const std::string& file, unsigned int line) const;

    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
    std::size_t errorCount() const;
    std::size_t warningCount() const;

private:
    void onLogLine(int level, const std::string& text);
    bool claimed(const std::string& file, unsigned int line) const;

    // "file\nline" of a location; the key of the hashed look-ups below.
    static std::string locationKey(const std::string& file, unsigned int line);

    std::vector<Diagnostic> diagnostics_;
    // Hashed, so that each new problem costs the same however many came before (100,000 bad
    // numbers used to take 85 s, comparing every problem with all earlier ones).
    std::unordered_set<std::string> recorded_;           // severity, location and message of each
    std::unordered_set<std::string> locations_;          // where a problem is recorded
    std::unordered_set<std::string> claimed_;            // locations the tool reported on itself
    std::size_t errors_ = 0;
    std::string fallbackFile_;
    unsigned int fallbackLine_ = 0;
    bool locatedSinceFallback_ = false;
    std::size_t sinkId_ = 0;
};

}  // namespace tool
}  // namespace ovra
