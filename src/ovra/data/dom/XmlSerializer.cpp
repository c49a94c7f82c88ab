#include <ovra/base/Logger.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/dom/XmlDocument.h>
#include <ovra/data/dom/XmlNode.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

namespace ovra {
namespace data {
namespace dom {
namespace xml {
namespace {

const char* const kDomain = "data";

bool wantsErrors() { return logging::logger::instance().accepts(logging::kError); }

void logError(const std::string& file, const char* function, const std::string& message, unsigned int line = 0,
              unsigned int column = 0) {
    logging::report(logging::kError, kDomain, std::string("XmlSerializer::") + function, message, file, line, column);
}

std::string describeErrno(int error) { return std::error_code(error, std::generic_category()).message(); }

std::size_t fileSizeLimit = XmlSerializer::kDefaultFileSizeLimit;

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "an unknown kind of file";
}

std::string tooLarge(std::uintmax_t size) {
    std::ostringstream text;
    text << "cannot read file: ";
    if (size > 0) text << "its " << size << " bytes are ";
    text << "larger than the limit of " << fileSizeLimit << " bytes (XmlSerializer::setFileSizeLimit)";
    return text.str();
}

struct FileCloser {
    void operator()(const int* fd) const {
        ::close(*fd);
        delete fd;
    }
};

// Bytes read at a time: each piece is scanned for line breaks right after it is read, while it is
// still in the processor's cache (a whole large file read at once would be read from memory again).
constexpr std::size_t kReadPiece = 256 * 1024;

// Reads the whole file, finding its lines as if it were UTF-8 (the document uses them when it is);
// on failure leaves what went wrong in `reason`. Only a regular file is read: it is opened without
// blocking (a FIFO with no writer would block for ever) and its type checked on the open
// descriptor, so that what is read is what was checked. At most the size limit is read, whatever
// the file claims its size to be.
bool readFile(const std::string& path, std::unique_ptr<char[]>& buffer, std::size_t& size, LineTable& lines,
              std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = (errno == EISDIR ? std::string("cannot read file: is a directory")
                                  : "cannot open file: " + describeErrno(errno));
        return false;
    }
    const std::unique_ptr<const int, FileCloser> closer(new int(fd));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = "cannot read file: " + describeErrno(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = "cannot read file: is a directory";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = std::string("cannot read file: it is ") + kindOf(info.st_mode) + ", not a regular file";
        return false;
    }
    const std::uintmax_t expected = static_cast<std::uintmax_t>(info.st_size);
    if (expected > fileSizeLimit) {
        reason = tooLarge(expected);
        return false;
    }
    // One byte more than the expected size, so that the read which meets the end needs no growth;
    // a file that grows while it is read is read up to one byte past the limit, then refused.
    std::size_t capacity = static_cast<std::size_t>(expected) + 1;
    buffer.reset(new char[capacity]);
    size = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get() + size, std::min(capacity - size, kReadPiece));
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = "cannot read file: " + describeErrno(errno);
            return false;
        }
        lines.scan(buffer.get(), size + static_cast<std::size_t>(got), got == 0);
        if (got == 0) return true;
        size += static_cast<std::size_t>(got);
        if (size > fileSizeLimit) {
            reason = tooLarge(0);
            return false;
        }
        if (size < capacity) continue;
        const std::size_t larger = std::min(capacity * 2, fileSizeLimit + 1);
        std::unique_ptr<char[]> grown(new char[larger]);
        std::memcpy(grown.get(), buffer.get(), size);
        buffer = std::move(grown);
        capacity = larger;
    }
}

std::string notFoundText(const std::string& fileName, const std::string& namingFolder) {
    std::ostringstream text;
    text << "cannot open file: " << describeErrno(ENOENT);
    std::vector<std::string> directories = ResourceLocator::getDirectories();
    if (!namingFolder.empty() && !std::filesystem::path(fileName).is_absolute()) {
        directories.insert(directories.begin(), namingFolder);
    }
    if (!directories.empty()) {
        text << " (also looked in";
        for (std::size_t i = 0; i < directories.size(); ++i) text << (i == 0 ? " " : ", ") << directories[i];
        text << ')';
    }
    return text.str();
}

}  // namespace

void XmlSerializer::setFileSizeLimit(std::size_t bytes) { fileSizeLimit = std::min(bytes, XmlDocument::kMaxSize); }

std::size_t XmlSerializer::getFileSizeLimit() { return fileSizeLimit; }

XmlSerializer::XmlSerializer() = default;

XmlSerializer::~XmlSerializer() = default;

bool XmlSerializer::parse(const std::string& fileName, bool /*flag*/) {
    return parseRelativeTo(fileName, std::string());
}

bool XmlSerializer::parseRelativeTo(const std::string& fileName, const std::string& namingFolder) {
    root_.reset();
    resolvedPath_ = ResourceLocator::resolve(fileName, namingFolder);
    if (resolvedPath_.empty()) {
        if (wantsErrors()) logError(fileName, "parse", notFoundText(fileName, namingFolder));
        return false;
    }
    return parseResolved(resolvedPath_);
}

bool XmlSerializer::parseResolved(const std::string& path) {
    root_.reset();
    resolvedPath_ = path;
    std::unique_ptr<char[]> source;
    std::size_t size = 0;
    LineTable lines;
    std::string reason;
    if (!readFile(resolvedPath_, source, size, lines, reason)) {
        logError(resolvedPath_, "parse", reason);
        return false;
    }
    return load(resolvedPath_, std::move(source), size, "parse", std::move(lines));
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
    return load(sourceName, std::move(source), text.size(), "parseString", LineTable());
}

bool XmlSerializer::load(const std::string& file, std::unique_ptr<char[]> source, std::size_t size,
                         const char* function, LineTable&& lines) {
    auto document = std::make_shared<const XmlDocument>(file, std::move(source), size, std::move(lines));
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

SharedPtr<INode> XmlSerializer::takeDocumentNode() { return std::move(root_); }

const std::string& XmlSerializer::getResolvedPath() const { return resolvedPath_; }

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
