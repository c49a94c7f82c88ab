#include <ovra/base/Logger.h>

#include <iostream>

namespace ovra {
namespace logging {

logger::logger() = default;

logger& logger::instance() {
    // Never destroyed: static destructors of other libraries may still log.
    static logger* theLogger = new logger();
    return *theLogger;
}

void logger::log(int level, const std::string& domain, const std::string& text) {
    if (stderrLevel_ >= 0 && level <= stderrLevel_) {
        std::cerr << '[' << level << "] " << domain << ": " << text << '\n';
    }
    // Stepping by id keeps the walk valid when a sink adds or removes other sinks.
    for (auto entry = sinks_.begin(); entry != sinks_.end();) {
        const std::size_t id = entry->first;
        entry->second(level, domain, text);
        entry = sinks_.upper_bound(id);
    }
}

std::size_t logger::addSink(Sink sink) {
    const std::size_t id = nextId_++;
    sinks_.emplace(id, std::move(sink));
    return id;
}

void logger::removeSink(std::size_t id) { sinks_.erase(id); }

void logger::setStderrLevel(int threshold) { stderrLevel_ = threshold; }

}  // namespace logging
}  // namespace ovra
