#pragma once
// One parsed XML file, internal to ovra_data: the pugixml tree, the name it was read under, and
// what is needed to turn pugixml's byte offsets into lines and columns. Every node handed out
// shares ownership of its document, so the tree lives as long as any of its nodes.
#include <ovra/data/dom/LineTable.h>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

class XmlDocument : public std::enable_shared_from_this<XmlDocument> {
public:
    struct Position {
        unsigned int line = 0;  // 1-based; 0 when unknown
        // 1-based; 0 when unknown. Counts bytes in UTF-8 and ISO-8859-1 files (as compilers do),
        // characters in UTF-16 and UTF-32 files.
        unsigned int column = 0;
    };

    // The largest source accepted, 1 GiB: offsets are kept in 32 bits, and converting ISO-8859-1
    // to UTF-8 can double them.
    static constexpr std::size_t kMaxSize = 0xFFFFFFFFu / 4;

    // Parses the first `size` bytes of `source` (at most kMaxSize), whose encoding
    // pugixml detects from a BOM or the declaration (e.g. ISO-8859-1). A UTF-8 source is parsed
    // in place, its line table made first (or taken from `lines`, when LineTable::scan() looked at
    // all of the source as it was read); any other is parsed from a converted copy and kept
    // intact, its line table made when a location is first asked for.
    XmlDocument(std::string file, std::unique_ptr<char[]> source, std::size_t size, LineTable lines = LineTable());
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The outcome of the parse: status, error offset and description.
    const pugi::xml_parse_result& result() const { return result_; }
    // The root element; empty when the parse failed.
    pugi::xml_node root() const;
    // The name the file was read under.
    const std::string& file() const { return file_; }
    // Line and column of an offset into pugixml's parse buffer (offset_debug(), result().offset);
    // {0, 0} for a negative offset. Cheapest when asked in ascending order.
    Position locate(std::ptrdiff_t offset) const {
        if (inPlace_ && offset >= 0 && offset <= LineTable::kMaxOffset)
            return locateInPlace(static_cast<std::uint32_t>(offset));
        return locateOtherwise(offset);
    }
    // locate() for a source read in place (an offset that offsetOf() gave, or one before it): its
    // lines are known from the start, its columns count bytes.
    Position locateInPlace(std::uint32_t offset) const {
        std::size_t line = 0;
        std::uint32_t lineStart = 0;
        // Before the first line's start (inside a byte-order mark) counts as its first column.
        if (!lines_.find(offset, line, lineStart)) return Position{1, 1};
        return Position{static_cast<unsigned int>(line + 1), offset - lineStart + 1};
    }
    // The offset of `text` in pugixml's parse buffer when the source was parsed in place and the
    // text lies in it (as the names of its elements do), without asking the tree; -1 otherwise.
    std::ptrdiff_t offsetOf(const char* text) const {
        const auto at = reinterpret_cast<std::uintptr_t>(text);
        const auto buffer = reinterpret_cast<std::uintptr_t>(source_.get());
        return inPlace_ && at >= buffer && at - buffer < size_ ? static_cast<std::ptrdiff_t>(at - buffer) : -1;
    }
    // The number of lines, when they are known already (a UTF-8 source); 0 otherwise.
    std::size_t knownLineCount() const { return inPlace_ ? lines_.size() : 0; }

    // Memory for the document's nodes, released all at once with the document. Anything placed
    // here must keep the document alive (see NodeAllocator in XmlNode.cpp). Not thread-safe:
    // the nodes of one document are used by one thread at a time.
    void* allocateNodeMemory(std::size_t size, std::size_t alignment) const;

private:
    // locate() for a source not read in place.
    Position locateOtherwise(std::ptrdiff_t offset) const;
    void buildLineStarts() const;
    unsigned int columnOf(std::size_t line, std::uint32_t lineStart, std::size_t parsedOffset) const;

    std::string file_;
    std::unique_ptr<char[]> source_;  // pugixml's parse buffer when UTF-8, else the intact source
    std::size_t size_;
    bool inPlace_;
    pugi::xml_document document_;
    pugi::xml_parse_result result_;
    mutable std::once_flag linesBuilt_;
    // Where the lines begin in pugixml's UTF-8 parse buffer, ascending; the first entry skips a
    // byte-order mark. About a byte a line: a file read in place has as many entries as lines.
    mutable LineTable lines_;
    // Where the same lines begin in the source bytes, for a source that is not UTF-8 (a UTF-8 one
    // is parsed in place: its offsets are the same in both).
    mutable std::vector<std::uint32_t> lineSourceStarts_;
    // Node memory: chunks growing in size, the last one being filled from `nodeFree_`.
    mutable std::vector<std::unique_ptr<char[]>> nodeChunks_;
    mutable char* nodeFree_ = nullptr;
    mutable std::size_t nodeLeft_ = 0;
    mutable std::size_t nodeChunkSize_ = 0;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
