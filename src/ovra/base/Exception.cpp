/*
 * Builds the exception's what() text from all its parts, while the parts stay readable one by one.
 */
#include <ovra/base/Exception.h>

#include <sstream>

namespace ovra {
namespace {

std::string describe(const std::string& message, const std::string& detail, const std::string& file, long line) {
    std::ostringstream out;
    out << message;
    if (!detail.empty()) out << " (" << detail << ")";
    // "Bad mesh", "ship", "a.cpp", 12 gives "Bad mesh (ship) [a.cpp:12]"; an empty detail loses
    // its parentheses too.
    out << " [" << file << ":" << line << "]";
    return out.str();
}

}  // namespace

Exception::Exception(const std::string& message, const std::string& detail, const std::string& file, long line)
    : std::runtime_error(describe(message, detail, file, line)),
      message_(message),
      detail_(detail),
      file_(file),
      line_(line) {}

Exception::~Exception() = default;

}  // namespace ovra
