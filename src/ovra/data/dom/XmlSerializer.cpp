#include <ovra/base/Logger.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/dom/XmlDocument.h>
#include <ovra/data/dom/XmlNode.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace ovra {
namespace data {
namespace dom {
namespace xml {
namespace {

const char* const kDomain = "data";
const char* const kTooLarge = "cannot read file: larger than 1 GiB";

bool wantsErrors() { return logging::logger::instance().accepts(logging::kError); }

void logError(const std::string& file, const char* function, const std::string& message, unsigned int line = 0,
              unsigned int column = 0) {
    logging::report(logging::kError, kDomain, std::string("XmlSerializer::") + function, message, file, line, column);
}

std::string describeErrno(int error) { return std::error_code(error, std::generic_category()).message(); }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the whole file; on failure leaves what went wrong in `reason`.
bool readFile(const std::string& path, std::unique_ptr<char[]>& buffer, std::size_t& size, std::string& reason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        reason = "cannot read file: is a directory";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        reason = "cannot open file: " + describeErrno(errno);
        return false;
    }
    // One byte more than the expected size, so that the read which meets the end needs no growth.
    const std::uintmax_t expected = std::filesystem::file_size(path, error);
    if (!error && expected > XmlDocument::kMaxSize) {
        reason = kTooLarge;
        return false;
    }
    std::size_t capacity = (error ? 64 * 1024 : static_cast<std::size_t>(expected)) + 1;
    buffer.reset(new char[capacity]);
    size = 0;
    for (;;) {
        size += std::fread(buffer.get() + size, 1, capacity - size, file.get());
        if (std::ferror(file.get())) {
            reason = "cannot read file: " + describeErrno(errno);
            return false;
        }
        if (size < capacity) return true;
        if (size > XmlDocument::kMaxSize) {
            reason = kTooLarge;
            return false;
        }
        std::unique_ptr<char[]> larger(new char[capacity * 2]);
        std::memcpy(larger.get(), buffer.get(), size);
        buffer = std::move(larger);
        capacity *= 2;
    }
}

std::string notFoundText() {
    std::ostringstream text;
    text << "cannot open file: " << describeErrno(ENOENT);
    const std::vector<std::string> directories = ResourceLocator::getDirectories();
    if (!directories.empty()) {
        text << " (also looked in";
        for (std::size_t i = 0; i < directories.size(); ++i) text << (i == 0 ? " " : ", ") << directories[i];
        text << ')';
    }
    return text.str();
}

}  // namespace

XmlSerializer::XmlSerializer() = default;

XmlSerializer::~XmlSerializer() = default;

bool XmlSerializer::parse(const std::string& fileName, bool /*flag*/) {
    root_.reset();
    resolvedPath_ = ResourceLocator::resolve(fileName);
    if (resolvedPath_.empty()) {
        if (wantsErrors()) logError(fileName, "parse", notFoundText());
        return false;
    }
    std::unique_ptr<char[]> source;
    std::size_t size = 0;
    std::string reason;
    if (!readFile(resolvedPath_, source, size, reason)) {
        logError(resolvedPath_, "parse", reason);
        return false;
    }
    return load(resolvedPath_, std::move(source), size, "parse");
}

bool XmlSerializer::parseString(const std::string& text, const std::string& sourceName) {
    root_.reset();
    resolvedPath_.clear();
    if (text.size() > XmlDocument::kMaxSize) {
        logError(sourceName, "parseString", "larger than 1 GiB");
        return false;
    }
    std::unique_ptr<char[]> source(new char[text.size() + 1]);
    std::memcpy(source.get(), text.data(), text.size());
    return load(sourceName, std::move(source), text.size(), "parseString");
}

bool XmlSerializer::load(const std::string& file, std::unique_ptr<char[]> source, std::size_t size,
                         const char* function) {
    auto document = std::make_shared<const XmlDocument>(file, std::move(source), size);
    const pugi::xml_parse_result& result = document->result();
    if (!result) {
        if (wantsErrors()) {
            const XmlDocument::Position at = document->locate(result.offset);
            logError(file, function, result.description(), at.line, at.column);
        }
        return false;
    }
    root_ = XmlNode::makeRoot(document);
    return true;
}

SharedPtr<INode> XmlSerializer::getDocumentNode() const { return root_; }

const std::string& XmlSerializer::getResolvedPath() const { return resolvedPath_; }

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
