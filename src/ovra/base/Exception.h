#pragma once
// The engine's exception: a message, a second text, and the source file and line that raised it.
#include <ovra/base/ovra_base_export.h>

#include <stdexcept>
#include <string>

namespace ovra {

class OVRA_BASE_EXPORT Exception : public std::runtime_error {
public:
    Exception(const std::string& message, const std::string& detail, const std::string& file, long line);
    ~Exception() override;

    const std::string& getMessage() const { return message_; }
    const std::string& getDetail() const { return detail_; }
    const std::string& getFile() const { return file_; }
    long getLine() const { return line_; }

private:
    std::string message_;
    std::string detail_;
    std::string file_;
    long line_;
};

}  // namespace ovra
