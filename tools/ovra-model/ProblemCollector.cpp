/*
 * Keeps one list of problems without repeats, fed by the library's log sink and by the tool's own
 * calls, and renders it as text or as diagnostics. Both sources end in record(), which turns names
 * into numbers, looks up the place and drops a repeat. The library's diagnostics first pass
 * through onLibraryDiagnostic(), which attaches the current component and filters by claimed
 * places. Claims therefore affect only what arrives after them; what is already recorded stays.
 */
#include "ProblemCollector.h"

#include <ovra/base/Logger.h>

#include <cstring>
#include <ostream>
#include <sstream>

namespace ovra {
namespace tool {

namespace {

const char* const kToolDomain = "ovra-model";

logging::Diagnostic finding(int severity, const std::string& file, unsigned int line, const std::string& message) {
    logging::Diagnostic diagnostic;
    diagnostic.severity = severity;
    diagnostic.domain = kToolDomain;
    diagnostic.file = file;
    diagnostic.line = line;
    diagnostic.message = message;
    return diagnostic;
}

// formatProblem's text without the line break.
void writeText(std::ostream& out, const logging::Diagnostic& diagnostic) {
    if (!diagnostic.file.empty()) {
        out << diagnostic.file;
        if (diagnostic.line != 0) {
            out << ':' << diagnostic.line;
            if (diagnostic.column != 0) out << ':' << diagnostic.column;
        }
        out << ": ";
    }
    out << (diagnostic.severity <= logging::kError ? "error: " : "warning: ") << diagnostic.message;
}

}  // namespace

std::string formatProblem(const logging::Diagnostic& diagnostic) {
    std::ostringstream text;
    writeText(text, diagnostic);
    return text.str();
}

void writeProblem(std::ostream& out, const logging::Diagnostic& diagnostic) {
    writeText(out, diagnostic);
    out << '\n';
}

ProblemCollector::ProblemCollector() {
    // The callback holds `this`, so it must not outlive the collector; the destructor removes it
    // by the id kept here.
    sinkId_ = logging::logger::instance().addDiagnosticSink(
        [this](const logging::Diagnostic& diagnostic) { onLibraryDiagnostic(diagnostic); }, logging::kWarning);
}

ProblemCollector::~ProblemCollector() { logging::logger::instance().removeSink(sinkId_); }

void ProblemCollector::add(const logging::Diagnostic& diagnostic) { record(diagnostic); }

void ProblemCollector::record(const logging::Diagnostic& diagnostic) {
    Problem problem;
    problem.file = nameOf(diagnostic.file);
    problem.domain = nameOf(diagnostic.domain);
    problem.reporter = nameOf(diagnostic.reporter);
    // Nothing below calls at() again before the last use of this reference; a call in between
    // could move the slots and leave it dangling.
    PlaceTable::Entry& place = places_.at(PlaceTable::placeOf(problem.file, diagnostic.line));
    if (repeats(place, diagnostic)) return;
    problem.messageBegin = messages_.size();
    problem.messageSize = std::uint32_t(diagnostic.message.size());
    problem.line = diagnostic.line;
    problem.column = diagnostic.column;
    problem.severity = diagnostic.severity;
    problem.previousAtPlace = place.lastProblem;
    messages_ += diagnostic.message;
    problems_.push_back(problem);
    // The problems of one place form a chain of index + 1 values. If problems 0 and 4 share a
    // place, the first leaves lastProblem at 1; the second stores that 1 in previousAtPlace and
    // sets lastProblem to 5.
    place.lastProblem = std::uint32_t(problems_.size());
    if (diagnostic.severity <= logging::kError) ++errors_;
    if (stream_ != nullptr) writeProblem(*stream_, diagnostic);
}

// True when a problem of the same severity and message is recorded at that place.
bool ProblemCollector::repeats(const PlaceTable::Entry& place, const logging::Diagnostic& diagnostic) const {
    // Walks the place's chain from newest to oldest: 5, then 1, then 0 ends it. Column, domain and
    // reporter are not compared. The sizes are checked first, so memcmp reads equally long texts.
    for (std::uint32_t index = place.lastProblem; index != 0; index = problems_[index - 1].previousAtPlace) {
        const Problem& earlier = problems_[index - 1];
        if (earlier.severity == diagnostic.severity && earlier.messageSize == diagnostic.message.size() &&
            std::memcmp(messages_.data() + earlier.messageBegin, diagnostic.message.data(), earlier.messageSize) == 0) {
            return true;
        }
    }
    return false;
}

void ProblemCollector::addError(const std::string& file, unsigned int line, const std::string& message) {
    // add() goes straight to record(), which does not look at claims, so claiming first does not
    // swallow the tool's own finding.
    claim(file, line);
    add(finding(logging::kError, file, line, message));
}

void ProblemCollector::addWarning(const std::string& file, unsigned int line, const std::string& message) {
    claim(file, line);
    add(finding(logging::kWarning, file, line, message));
}

void ProblemCollector::addMissingAttribute(const data::dom::MissingAttributeError& error) {
    const data::dom::AttributeLocation& where = error.location();
    // Unlike addError(), this claims nothing, so it causes no later library diagnostic to be
    // dropped.
    add(finding(logging::kError, where.file, where.line,
                "element '" + where.element + "' has no attribute '" + where.attribute + "'"));
}

void ProblemCollector::claim(const std::string& file, unsigned int line) {
    if (file.empty() || line == 0) return;
    PlaceTable::Entry& place = places_.at(PlaceTable::placeOf(nameOf(file), line));
    // `claimed` is 0 or 1, so this adds 1 for a new claim and 0 for a repeated one; claims_ counts
    // places, not calls.
    claims_ += 1 - place.claimed;
    place.claimed = 1;
}

void ProblemCollector::setComponent(const std::string& file, unsigned int line) {
    componentFile_ = file;
    componentLine_ = file.empty() ? 0 : line;
    componentErrors_ = 0;
}

bool ProblemCollector::hasDiagnosticAt(const std::string& file, unsigned int line) const {
    const PlaceTable::Entry* place = places_.find(knownPlace(file, line));
    return place != nullptr && place->lastProblem != 0;
}

std::vector<logging::Diagnostic> ProblemCollector::diagnostics() const {
    std::vector<logging::Diagnostic> result;
    result.reserve(problems_.size());
    for (const Problem& problem : problems_) result.push_back(diagnosticOf(problem));
    return result;
}

void ProblemCollector::print(std::ostream& out, std::size_t from) const {
    for (std::size_t i = from; i < problems_.size(); ++i) writeProblem(out, diagnosticOf(problems_[i]));
}

std::size_t ProblemCollector::errorCount() const { return errors_; }

std::size_t ProblemCollector::warningCount() const { return problems_.size() - errors_; }

void ProblemCollector::onLibraryDiagnostic(const logging::Diagnostic& reported) {
    // Counted before the filters below, so libraryErrorsForComponent() includes errors that are
    // then dropped.
    if (reported.severity <= logging::kError) ++componentErrors_;
    const bool inComponent = !componentFile_.empty();
    const bool placedAtComponent = reported.file.empty() && inComponent;
    const std::string& file = placedAtComponent ? componentFile_ : reported.file;
    const unsigned int line = placedAtComponent ? componentLine_ : reported.line;
    if (claimed(file, line)) return;
    // A claim on the component's own place silences the library for as long as that component is
    // set, even for diagnostics that name another file.
    if (inComponent && claimed(componentFile_, componentLine_)) return;
    if (!placedAtComponent) {
        record(reported);
        return;
    }
    logging::Diagnostic placed = reported;
    placed.file = componentFile_;
    placed.line = componentLine_;
    record(placed);
}

bool ProblemCollector::claimed(const std::string& file, unsigned int line) const {
    if (claims_ == 0) return false;
    const PlaceTable::Entry* place = places_.find(knownPlace(file, line));
    return place != nullptr && place->claimed != 0;
}

std::uint32_t ProblemCollector::nameOf(const std::string& name) {
    auto found = numbers_.find(name);
    if (found == numbers_.end()) {
        // Numbers start at 0 in order of first use and are shared by files, domains and reporters;
        // an empty name gets one too. names_ may point at the keys because an unordered_map does
        // not move its elements when it rehashes.
        found = numbers_.emplace(name, std::uint32_t(names_.size())).first;
        names_.push_back(&found->first);
    }
    return found->second;
}

PlaceTable::Place ProblemCollector::knownPlace(const std::string& file, unsigned int line) const {
    const auto found = numbers_.find(file);
    return found == numbers_.end() ? 0 : PlaceTable::placeOf(found->second, line);
}

logging::Diagnostic ProblemCollector::diagnosticOf(const Problem& problem) const {
    logging::Diagnostic diagnostic;
    diagnostic.severity = problem.severity;
    diagnostic.domain = *names_[problem.domain];
    diagnostic.file = *names_[problem.file];
    diagnostic.line = problem.line;
    diagnostic.column = problem.column;
    diagnostic.reporter = *names_[problem.reporter];
    diagnostic.message.assign(messages_, problem.messageBegin, problem.messageSize);
    return diagnostic;
}

}  // namespace tool
}  // namespace ovra
