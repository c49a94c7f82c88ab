#pragma once
// The engine logger: one per process; every line goes to every sink.
// Levels: lower is more severe (3 error, 4 warning, 6 progress).
#include <ovra/base/ovra_base_export.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace ovra {
namespace logging {

class OVRA_BASE_EXPORT logger {
public:
    using Sink = std::function<void(int level, const std::string& domain, const std::string& text)>;

    // The process-wide logger.
    static logger& instance();

    // Passes one line to every sink, in the order the sinks were added.
    void log(int level, const std::string& domain, const std::string& text);

    // Adds a sink; returns the id to remove it with. A sink may add or remove other sinks, not itself.
    std::size_t addSink(Sink sink);
    // Removes a sink; an unknown id is ignored.
    void removeSink(std::size_t id);

    // True when a line of `level` would reach anyone (a sink, or standard error); callers may skip
    // building the text of a line nobody receives.
    bool accepts(int level) const { return !sinks_.empty() || (stderrLevel_ >= 0 && level <= stderrLevel_); }

    // Lines with level <= threshold go to standard error as "[level] domain: text"; -1 silences it.
    void setStderrLevel(int threshold);
    int getStderrLevel() const { return stderrLevel_; }

private:
    logger();
    std::map<std::size_t, Sink> sinks_;
    std::size_t nextId_ = 1;
    int stderrLevel_ = 4;
};

}  // namespace logging
}  // namespace ovra
