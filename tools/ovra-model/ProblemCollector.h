#pragma once
// Collects the problems of one tool run as data: the diagnostics the library reports (errors and
// warnings, through a diagnostic sink held while the collector lives) and the tool's own findings.
// A place the tool has reported on is its own: what the library reports there, or while the
// component with a finding of the tool is being built, is a consequence and is dropped.
#include "PlaceTable.h"

#include <ovra/base/Diagnostic.h>
#include <ovra/data/dom/AttributeValue.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovra {
namespace tool {

// "file:line[:column]: error: message" (or "warning:"); without the location parts that are
// unknown.
std::string formatProblem(const logging::Diagnostic& diagnostic);
// Writes formatProblem(diagnostic) and a line break to `out`.
void writeProblem(std::ostream& out, const logging::Diagnostic& diagnostic);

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

    // From now on, writes each problem to `out` (its writeProblem line) as it is recorded; null:
    // no more. The stream must outlive the collector or be unset first.
    void streamTo(std::ostream* out) { stream_ = out; }

    // True when some problem is recorded at that file and line.
    bool hasDiagnosticAt(const std::string& file, unsigned int line) const;

    // The problems recorded, in the order they came (made on each call).
    std::vector<logging::Diagnostic> diagnostics() const;
    // Writes the problems recorded from the `from`-th on, one writeProblem line each.
    void print(std::ostream& out, std::size_t from = 0) const;
    std::size_t size() const { return problems_.size(); }
    std::size_t errorCount() const;
    std::size_t warningCount() const;

private:
    // A recorded problem, with its strings as numbers in names_ and its message in messages_: a
    // file named by thousands of problems is kept once.
    struct Problem {
        std::size_t messageBegin = 0;
        std::uint32_t messageSize = 0;
        std::uint32_t file = 0;
        std::uint32_t line = 0;
        std::uint32_t column = 0;
        std::uint32_t domain = 0;
        std::uint32_t reporter = 0;
        std::uint32_t previousAtPlace = 0;  // index + 1 of the problem recorded before at the same place; 0: none
        int severity = 0;
    };

    void onLibraryDiagnostic(const logging::Diagnostic& diagnostic);
    void record(const logging::Diagnostic& diagnostic);
    bool repeats(const PlaceTable::Entry& place, const logging::Diagnostic& diagnostic) const;
    bool claimed(const std::string& file, unsigned int line) const;
    // The number of a file, domain or reporter; the name is kept from now on.
    std::uint32_t nameOf(const std::string& name);
    // The place of that file and line, or 0 when the file was never named.
    PlaceTable::Place knownPlace(const std::string& file, unsigned int line) const;
    logging::Diagnostic diagnosticOf(const Problem& problem) const;

    std::vector<Problem> problems_;
    std::string messages_;  // every recorded problem's message, one after the other
    std::unordered_map<std::string, std::uint32_t> numbers_;  // of each name in names_
    std::vector<const std::string*> names_;                   // the keys of numbers_, by number
    // Keyed by numbers, so that each new problem costs the same small work however many came before.
    PlaceTable places_;
    std::size_t claims_ = 0;  // places claimed
    std::size_t errors_ = 0;
    std::ostream* stream_ = nullptr;
    std::string componentFile_;
    unsigned int componentLine_ = 0;
    std::size_t componentErrors_ = 0;
    std::size_t sinkId_ = 0;
};

}  // namespace tool
}  // namespace ovra
