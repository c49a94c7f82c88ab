#include "ToolSession.h"

#include <ovra/base/Logger.h>
#include <ovra/data/dom/ResourceLocator.h>

#include <filesystem>
#include <iostream>

namespace ovra {
namespace tool {

namespace {
constexpr int kProgressLevel = 6;
}

ToolSession::ToolSession(const GlobalOptions& options, std::ostream& err)
    : previousStderrLevel_(logging::logger::instance().getStderrLevel()),
      previousDirectories_(data::dom::ResourceLocator::getDirectories()),
      keepLibraryStream_(options.logLevel >= kProgressLevel) {
    logging::logger& log = logging::logger::instance();
    log.setStderrLevel(-1);
    if (options.logLevel >= 0) {
        const int threshold = options.logLevel;
        sinkId_ = log.addSink([&err, threshold](int level, const std::string& domain, const std::string& text) {
            if (level <= threshold) err << '[' << level << "] " << domain << ": " << text << '\n';
        });
    }
}

ToolSession::~ToolSession() {
    restoreLibraryStream();
    if (sinkId_ != 0) logging::logger::instance().removeSink(sinkId_);
    data::dom::ResourceLocator::setDirectories(previousDirectories_);
    logging::logger::instance().setStderrLevel(previousStderrLevel_);
}

void ToolSession::useModelFolder(const std::string& modelFile) {
    std::filesystem::path folder = std::filesystem::path(modelFile).parent_path();
    if (folder.empty()) folder = ".";
    data::dom::ResourceLocator::setDirectories(previousDirectories_);
    data::dom::ResourceLocator::addDirectory(folder.string());
}

void ToolSession::silenceLibraryStream() {
    if (keepLibraryStream_ || savedBuffer_ != nullptr) return;
    savedBuffer_ = std::cerr.rdbuf(&nullBuffer_);
}

void ToolSession::restoreLibraryStream() {
    if (savedBuffer_ == nullptr) return;
    std::cerr.rdbuf(savedBuffer_);
    savedBuffer_ = nullptr;
}

}  // namespace tool
}  // namespace ovra
