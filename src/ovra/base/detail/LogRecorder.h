#pragma once
// Keeps what the logger is handed while a file is read, so that a later use of the same records
// can hand the logger the same lines and diagnostics again without reading the file (the model
// manager's file cache). Internal: hosts do not see it.
#include <ovra/base/Diagnostic.h>
#include <ovra/base/Logger.h>
#include <ovra/base/ovra_base_export.h>

#include <functional>
#include <string>

namespace ovra {
namespace logging {
namespace detail {

// One call the logger was handed, as it was handed (before the logger placed it at a location).
struct OVRA_BASE_EXPORT LoggedEvent {
    enum class Kind { Line, Report, ReportWithText, Note };
    Kind kind = Kind::Line;
    Diagnostic diagnostic;  // Line: severity, domain and message (the line's text) only
    std::string text;       // ReportWithText: the exact line
};

// While in scope, every line and diagnostic the logger is handed goes to `keep` as well, and the
// logger accepts every level, so that what is kept does not depend on who listens at that moment.
// Scopes nest; the innermost one keeps.
class OVRA_BASE_EXPORT LogRecorder {
public:
    using Keep = std::function<void(const LoggedEvent&)>;

    explicit LogRecorder(Keep keep);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    void keep(const LoggedEvent& event) const { keep_(event); }

    // While in scope, no recorder keeps anything (what a listener reports while it makes the
    // objects of a record belongs to that instance, not to the file).
    class OVRA_BASE_EXPORT Pause {
    public:
        Pause() : paused_(logger::instance().recorder_) { logger::instance().recorder_ = nullptr; }
        ~Pause() { logger::instance().recorder_ = paused_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        const LogRecorder* paused_;
    };

private:
    Keep keep_;
    const LogRecorder* previous_;
};

// Hands `event` to the logger again, through the call it came by the first time.
OVRA_BASE_EXPORT void replay(const LoggedEvent& event);

}  // namespace detail
}  // namespace logging
}  // namespace ovra
