/*
 * Registers a sink with the process-wide logger that copies each line into a vector, which the
 * query methods then scan in arrival order. The constructor and destructor bracket the capture,
 * and the destructor puts the earlier standard error level back.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace ovra {
namespace test {

// lines_ is declared before sinkId_, so it exists before the sink can write to it. The old level
// is read before the body replaces it.
LogCapture::LogCapture()
    : sinkId_(logging::logger::instance().addSink(
          [this](int level, const std::string& domain, const std::string& text) {
              lines_.emplace_back(level, domain, text);
          })),
      previousStderrLevel_(logging::logger::instance().getStderrLevel()) {
    logging::logger::instance().setStderrLevel(-1);
}

// The sink holds this, so it must be gone before lines_ is destroyed.
LogCapture::~LogCapture() {
    logging::logger::instance().removeSink(sinkId_);
    logging::logger::instance().setStderrLevel(previousStderrLevel_);
}

std::vector<LogLine> LogCapture::atLevel(int level) const {
    std::vector<LogLine> result;
    std::copy_if(lines_.begin(), lines_.end(), std::back_inserter(result),
                 [level](const LogLine& line) { return std::get<0>(line) == level; });
    return result;
}

std::vector<std::string> LogCapture::texts(const std::string& domain) const {
    std::vector<std::string> result;
    for (const LogLine& line : lines_) {
        if (std::get<1>(line) == domain) result.push_back(std::get<2>(line));
    }
    return result;
}

bool LogCapture::contains(int level, const std::string& domain, const std::string& text) const {
    return std::find(lines_.begin(), lines_.end(), LogLine(level, domain, text)) != lines_.end();
}

}  // namespace test
}  // namespace ovra
