#include <ovra/backends/ode/OdeLibrary.h>

#include <ovra/base/Logger.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

namespace ovra {
namespace physics {
namespace ode {
namespace {

std::mutex libraryMutex;
unsigned int worldCount = 0;

void report(int level, const char* kind, int number, const char* format, va_list args) {
    logging::logger& log = logging::logger::instance();
    if (!log.accepts(level)) return;
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    std::ostringstream line;
    line << "ODE " << kind << " " << number << ": " << text;
    log.log(level, "physics.ode", line.str());
}

// ODE aborts after an error or debug report returns; the world checks its input so that neither
// happens for anything a caller can pass.
void onError(int number, const char* format, va_list args) { report(3, "error", number, format, args); }
void onDebug(int number, const char* format, va_list args) { report(3, "internal error", number, format, args); }
void onMessage(int number, const char* format, va_list args) { report(4, "message", number, format, args); }

}  // namespace

void acquireOdeLibrary() {
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (worldCount++ == 0) {
        dSetErrorHandler(onError);
        dSetDebugHandler(onDebug);
        dSetMessageHandler(onMessage);
        dInitODE2(0);
    }
    dAllocateODEDataForThread(dAllocateMaskAll);
}

void releaseOdeLibrary() {
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (--worldCount == 0) dCloseODE();
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
