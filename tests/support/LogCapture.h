#pragma once
// Captures every log line while in scope, as (level, domain, text) triples, and keeps standard
// error quiet meanwhile.
#include <ovra/base/Logger.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace ovra {
namespace test {

using LogLine = std::tuple<int, std::string, std::string>;

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // The lines of one level only.
    std::vector<LogLine> atLevel(int level) const;
    // The texts of one domain, in order.
    std::vector<std::string> texts(const std::string& domain) const;
    // True when the exact line was captured.
    bool contains(int level, const std::string& domain, const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    std::size_t sinkId_;
    int previousStderrLevel_;
};

}  // namespace test
}  // namespace ovra
