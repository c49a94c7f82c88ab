#include "ProblemCollector.h"

#include <ovra/base/Logger.h>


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

ProblemCollector::ProblemCollector() {
    sinkId_ = logging::logger::instance().addDiagnosticSink(
        [this](const logging::Diagnostic& diagnostic) { onLibraryDiagnostic(diagnostic); }, logging::kWarning);
}

ProblemCollector::~ProblemCollector() { logging::logger::instance().removeSink(sinkId_); }

void ProblemCollector::add(const logging::Diagnostic& diagnostic) {
    const std::string place = placeKey(diagnostic.file, diagnostic.line);
    if (!recorded_.insert(std::to_string(diagnostic.severity) + '\n' + place + '\n' + diagnostic.message).second) return;
    places_.insert(place);
    if (diagnostic.severity <= logging::kError) ++errors_;
    diagnostics_.push_back(diagnostic);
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
    if (!file.empty() && line > 0) claimed_.insert(placeKey(file, line));
}

void ProblemCollector::setComponent(const std::string& file, unsigned int line) {
    componentFile_ = file;
    componentLine_ = file.empty() ? 0 : line;
    componentErrors_ = 0;
}

bool ProblemCollector::hasDiagnosticAt(const std::string& file, unsigned int line) const {
    return places_.count(placeKey(file, line)) != 0;
}

std::size_t ProblemCollector::errorCount() const { return errors_; }

std::size_t ProblemCollector::warningCount() const { return diagnostics_.size() - errors_; }

void ProblemCollector::onLibraryDiagnostic(const logging::Diagnostic& reported) {
    logging::Diagnostic diagnostic = reported;
    if (diagnostic.severity <= logging::kError) ++componentErrors_;
    const bool inComponent = !componentFile_.empty();
    if (diagnostic.file.empty() && inComponent) {
        diagnostic.file = componentFile_;
        diagnostic.line = componentLine_;
    }
    if (claimed(diagnostic.file, diagnostic.line)) return;
    if (inComponent && claimed(componentFile_, componentLine_)) return;
    add(diagnostic);
}

bool ProblemCollector::claimed(const std::string& file, unsigned int line) const {
    return claimed_.count(placeKey(file, line)) != 0;
}

std::string ProblemCollector::placeKey(const std::string& file, unsigned int line) {
    return file + '\n' + std::to_string(line);
}

}  // namespace tool
}  // namespace ovra
