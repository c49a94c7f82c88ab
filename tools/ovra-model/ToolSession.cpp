/*
 * Redirects the library's process-wide logger and resource directories for the lifetime of a
 * session. The constructor saves the previous state before changing it, and the destructor puts it
 * back, so sessions that overlap have to end in reverse order.
 */
#include "ToolSession.h"

#include <ovra/base/Logger.h>
#include <ovra/data/dom/ResourceLocator.h>

#include <filesystem>

namespace ovra {
namespace tool {

namespace {
constexpr int kProgressLevel = 6;
}

ToolSession::ToolSession(const GlobalOptions& options, std::ostream& err)
    : previousStderrLevel_(logging::logger::instance().getStderrLevel()),
      previousDirectories_(data::dom::ResourceLocator::getDirectories()),
      showsLibraryProgress_(options.logLevel >= kProgressLevel) {
    logging::logger& log = logging::logger::instance();
    log.setStderrLevel(-1);
    if (options.logLevel >= 0) {
        const int threshold = options.logLevel;
        // The sink keeps a reference to err but its own copy of the threshold. With a negative log
        // level no sink is added and sinkId_ stays 0, which the destructor reads as nothing to
        // remove.
        sinkId_ = log.addSink([&err, threshold](int level, const std::string& domain, const std::string& text) {
            if (level <= threshold) err << '[' << level << "] " << domain << ": " << text << '\n';
        });
    }
}

ToolSession::~ToolSession() {
    if (sinkId_ != 0) logging::logger::instance().removeSink(sinkId_);
    data::dom::ResourceLocator::setDirectories(previousDirectories_);
    logging::logger::instance().setStderrLevel(previousStderrLevel_);
}

void ToolSession::useModelFolder(const std::string& modelFile) {
    std::filesystem::path folder = std::filesystem::path(modelFile).parent_path();
    // A bare name such as "ship.model" has an empty parent path, which stands for the current
    // folder.
    if (folder.empty()) folder = ".";
    data::dom::ResourceLocator::setDirectories(previousDirectories_);
    data::dom::ResourceLocator::addDirectory(folder.string());
}

}  // namespace tool
}  // namespace ovra
