#include "ProblemCollector.h"

#include <ovra/base/Logger.h>

#include <functional>
#include <utility>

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

}  // namespace

std::string formatProblem(const logging::Diagnostic& diagnostic) {
    std::string text = diagnostic.location();
    if (!text.empty()) text += ": ";
    text += diagnostic.severity <= logging::kError ? "error: " : "warning: ";
    return text + diagnostic.message;
}

ProblemCollector::ProblemCollector()
    : recorded_(16, ProblemHash{this}, SameProblem{this}) {
    sinkId_ = logging::logger::instance().addDiagnosticSink(
        [this](const logging::Diagnostic& diagnostic) { onLibraryDiagnostic(diagnostic); }, logging::kWarning);
}

ProblemCollector::~ProblemCollector() { logging::logger::instance().removeSink(sinkId_); }

void ProblemCollector::add(const logging::Diagnostic& diagnostic) { record(diagnostic); }

void ProblemCollector::record(logging::Diagnostic diagnostic) {
    const Place place = placeOf(diagnostic.file, diagnostic.line);
    std::size_t hash = std::hash<std::string>()(diagnostic.message);
    hash ^= std::hash<Place>()(place) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    hash ^= std::size_t(diagnostic.severity) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    const bool error = diagnostic.severity <= logging::kError;
    // Stored first, so that the set compares it with the earlier ones in place; taken back when
    // it repeats one.
    diagnostics_.push_back(std::move(diagnostic));
    hashes_.push_back(hash);
    if (!recorded_.insert(diagnostics_.size() - 1).second) {
        diagnostics_.pop_back();
        hashes_.pop_back();
        return;
    }
    places_.insert(place);
    if (error) ++errors_;
}

void ProblemCollector::addError(const std::string& file, unsigned int line, const std::string& message) {
    claim(file, line);
    add(finding(logging::kError, file, line, message));
}

void ProblemCollector::addWarning(const std::string& file, unsigned int line, const std::string& message) {
    claim(file, line);
    add(finding(logging::kWarning, file, line, message));
}

void ProblemCollector::addMissingAttribute(const data::dom::MissingAttributeError& error) {
    const data::dom::AttributeLocation& where = error.location();
    add(finding(logging::kError, where.file, where.line,
                "element '" + where.element + "' has no attribute '" + where.attribute + "'"));
}

void ProblemCollector::claim(const std::string& file, unsigned int line) {
    if (!file.empty() && line > 0) claimed_.insert(placeOf(file, line));
}

void ProblemCollector::setComponent(const std::string& file, unsigned int line) {
    componentFile_ = file;
    componentLine_ = file.empty() ? 0 : line;
    componentErrors_ = 0;
}

bool ProblemCollector::hasDiagnosticAt(const std::string& file, unsigned int line) const {
    Place place = 0;
    return findPlace(file, line, place) && places_.count(place) != 0;
}

std::size_t ProblemCollector::errorCount() const { return errors_; }

std::size_t ProblemCollector::warningCount() const { return diagnostics_.size() - errors_; }

void ProblemCollector::onLibraryDiagnostic(const logging::Diagnostic& reported) {
    if (reported.severity <= logging::kError) ++componentErrors_;
    const bool inComponent = !componentFile_.empty();
    const bool placedAtComponent = reported.file.empty() && inComponent;
    const std::string& file = placedAtComponent ? componentFile_ : reported.file;
    const unsigned int line = placedAtComponent ? componentLine_ : reported.line;
    if (claimed(file, line)) return;
    if (inComponent && claimed(componentFile_, componentLine_)) return;
    logging::Diagnostic diagnostic = reported;
    if (placedAtComponent) {
        diagnostic.file = componentFile_;
        diagnostic.line = componentLine_;
    }
    record(std::move(diagnostic));
}

bool ProblemCollector::claimed(const std::string& file, unsigned int line) const {
    Place place = 0;
    return !claimed_.empty() && findPlace(file, line, place) && claimed_.count(place) != 0;
}

ProblemCollector::Place ProblemCollector::placeOf(const std::string& file, unsigned int line) {
    auto found = files_.find(file);
    if (found == files_.end()) found = files_.emplace(file, std::uint32_t(files_.size())).first;
    return (Place(found->second) << 32) | line;
}

bool ProblemCollector::findPlace(const std::string& file, unsigned int line, Place& place) const {
    const auto found = files_.find(file);
    if (found == files_.end()) return false;
    place = (Place(found->second) << 32) | line;
    return true;
}

bool ProblemCollector::SameProblem::operator()(std::size_t a, std::size_t b) const {
    const logging::Diagnostic& x = collector->diagnostics_[a];
    const logging::Diagnostic& y = collector->diagnostics_[b];
    return x.severity == y.severity && x.line == y.line && x.file == y.file && x.message == y.message;
}

}  // namespace tool
}  // namespace ovra
