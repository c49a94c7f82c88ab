#pragma once
// Collects the problems of one tool run as data: the diagnostics the library reports (errors and
// warnings, through a diagnostic sink held while the collector lives) and the tool's own findings.
// A place the tool has reported on is its own: what the library reports there, or while the
// component with a finding of the tool is being built, is a consequence and is dropped.
#include <ovra/base/Diagnostic.h>
#include <ovra/data/dom/AttributeValue.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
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
    // A place as one number: the index of its file among the files seen, and the line.
    using Place = std::uint64_t;
    // Equal when severity, file, line and message are: the problems that are not repeated.
    struct SameProblem {
        const ProblemCollector* collector;
        bool operator()(std::size_t a, std::size_t b) const;
    };
    struct ProblemHash {
        const ProblemCollector* collector;
        std::size_t operator()(std::size_t index) const { return collector->hashes_[index]; }
    };

    void onLibraryDiagnostic(const logging::Diagnostic& diagnostic);
    void record(logging::Diagnostic diagnostic);
    bool claimed(const std::string& file, unsigned int line) const;
    // The place of a file and line; the file is remembered from now on.
    Place placeOf(const std::string& file, unsigned int line);
    // The place, or false when nothing was ever recorded or claimed in that file.
    bool findPlace(const std::string& file, unsigned int line, Place& place) const;

    std::vector<logging::Diagnostic> diagnostics_;
    std::vector<std::size_t> hashes_;  // of each diagnostic's severity, place and message
    // Hashed, and keyed by numbers and indices rather than by strings built per problem, so that
    // each new problem costs the same small work however many came before.
    std::unordered_map<std::string, std::uint32_t> files_;  // every file named by a place, numbered
    std::unordered_set<std::size_t, ProblemHash, SameProblem> recorded_;  // indices into diagnostics_
    std::unordered_set<Place> places_;   // where a problem is recorded
    std::unordered_set<Place> claimed_;  // places the tool reported on itself
    std::size_t errors_ = 0;
    std::string componentFile_;
    unsigned int componentLine_ = 0;
    std::size_t componentErrors_ = 0;
    std::size_t sinkId_ = 0;
};

}  // namespace tool
}  // namespace ovra
