/*
 * Links recorders through the logger's single recorder pointer and feeds kept events back into the
 * logger. Each recorder restores the one it displaced, so scopes have to end in the reverse order
 * of their start.
 */
#include <ovra/base/Logger.h>
#include <ovra/base/detail/LogRecorder.h>

#include <utility>

namespace ovra {
namespace logging {
namespace detail {

// The outer recorder is saved in the initialiser list, before the body overwrites the pointer.
LogRecorder::LogRecorder(Keep keep) : keep_(std::move(keep)), previous_(logger::instance().recorder_) {
    logger::instance().recorder_ = this;
}

LogRecorder::~LogRecorder() { logger::instance().recorder_ = previous_; }

void replay(const LoggedEvent& event) {
    logger& log = logger::instance();
    switch (event.kind) {
        case LoggedEvent::Kind::Line:
            log.log(event.diagnostic.severity, event.diagnostic.domain, event.diagnostic.message);
            break;
        case LoggedEvent::Kind::Report: log.report(event.diagnostic); break;
        case LoggedEvent::Kind::ReportWithText: log.report(event.diagnostic, event.text); break;
        case LoggedEvent::Kind::Note: log.note(event.diagnostic); break;
    }
}

}  // namespace detail
}  // namespace logging
}  // namespace ovra
