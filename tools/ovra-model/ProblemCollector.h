#pragma once
// Collects the problems of one tool run as data: the diagnostics the library reports (errors and
// warnings, through a diagnostic sink held while the collector lives) and the tool's own findings.
// A place the tool has reported on is its own: what the library reports there, or while the
// component with a finding of the tool is being built, is a consequence and is dropped.
#include <ovra/base/Diagnostic.h>
#include <ovra/data/dom/AttributeValue.h>

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace ovra {
namespace tool {

// "file:line[:column]: error: message" (or "warning:"); without the location parts that are
// unknown.
std::string formatProblem(const logging::Diagnostic& diagnostic);

class ProblemCollector {
public:
    // Attaches the diagnostic sink.
    ProblemCollector();
    // Removes the diagnostic sink.
    ~ProblemCollector();
    ProblemCollector(const ProblemCollector&) = delete;
    ProblemCollector& operator=(const ProblemCollector&) = delete;

    // Records a problem; one with the same severity, place and message recorded before is not repeated.
    void add(const logging::Diagnostic& diagnostic);
    // Records a finding of the tool and claims its place.
    void addError(const std::string& file, unsigned int line, const std::string& message);
    void addWarning(const std::string& file, unsigned int line, const std::string& message);
    // Records the error of an attribute a reader requires and an element lacks, at its element.
    void addMissingAttribute(const data::dom::MissingAttributeError& error);
    // Claims a place without reporting anything there: the library's diagnostics there are
    // consequences of a problem reported elsewhere.
    void claim(const std::string& file, unsigned int line);
    // The component being built from now on (an empty file: none).
    void setComponent(const std::string& file, unsigned int line);
    // How many library errors arrived since the last setComponent().
    std::size_t libraryErrorsForComponent() const { return componentErrors_; }

    // True when some problem is recorded at that file and line.
    bool hasDiagnosticAt(const std::string& file, unsigned int line) const;

    const std::vector<logging::Diagnostic>& diagnostics() const { return diagnostics_; }
    std::size_t errorCount() const;
    std::size_t warningCount() const;

private:
    void onLibraryDiagnostic(const logging::Diagnostic& diagnostic);
    bool claimed(const std::string& file, unsigned int line) const;
    // "file\nline" of a place; the key of the hashed look-ups below.
    static std::string placeKey(const std::string& file, unsigned int line);

    std::vector<logging::Diagnostic> diagnostics_;
    // Hashed, so that each new problem costs the same however many came before.
    std::unordered_set<std::string> recorded_;  // severity, place and message of each
    std::unordered_set<std::string> places_;    // where a problem is recorded
    std::unordered_set<std::string> claimed_;   // places the tool reported on itself
    std::size_t errors_ = 0;
    std::string componentFile_;
    unsigned int componentLine_ = 0;
    std::size_t componentErrors_ = 0;
    std::size_t sinkId_ = 0;
};

}  // namespace tool
}  // namespace ovra
