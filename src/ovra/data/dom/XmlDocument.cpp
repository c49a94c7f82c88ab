#include <ovra/data/dom/TreeLayout.h>
#include <ovra/data/dom/XmlDocument.h>

#include <algorithm>
#include <cstdint>
#include <cstring>


namespace ovra {
namespace data {
namespace dom {
namespace xml {
namespace {

constexpr unsigned int kParseOptions = pugi::parse_default;

std::size_t utf8Length(std::uint32_t codePoint) {
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

// One character of the source: its code point (exact only below 0x80 for UTF-8), how many
// source bytes it takes, and how many bytes it takes in UTF-8.
struct Character {
    std::uint32_t codePoint;
    std::size_t size;
    std::size_t utf8Size;
};

// pugixml parses a UTF-8 copy of the source, so the offsets it reports count bytes of that copy.
// Reading the source one character at a time gives both its own offsets and the copy's.
class SourceReader {
public:
    SourceReader(pugi::xml_encoding encoding, const unsigned char* data, std::size_t size)
        : encoding_(encoding), data_(data), size_(size) {}

    // The character at `at`; size 0 at the end (or a truncated last unit).
    Character at(std::size_t at) const {
        const std::size_t left = size_ - at;
        const unsigned char* p = data_ + at;
        Character character{0, 0, 0};
        switch (encoding_) {
            case pugi::encoding_latin1:
                if (left != 0) character = {p[0], 1, 0};
                break;
            case pugi::encoding_utf16_le:
            case pugi::encoding_utf16_be:
                character = utf16(p, left);
                break;
            case pugi::encoding_utf32_le:
            case pugi::encoding_utf32_be:
                character = utf32(p, left);
                break;
            default:
                return utf8(p, left);
        }
        character.utf8Size = character.size == 0 ? 0 : utf8Length(character.codePoint);
        return character;
    }

    // Source bytes of a leading byte-order mark.
    std::size_t bomSize() const {
        if (size_ == 0) return 0;
        const Character first = at(0);
        return first.codePoint == 0xFEFF ? first.size : 0;
    }

private:
    static Character utf8(const unsigned char* p, std::size_t left) {
        if (left == 0) return {0, 0, 0};
        const std::size_t lead = p[0] < 0x80 ? 1 : p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
        const std::size_t size = std::min(lead, left);
        std::uint32_t codePoint = size == 1 ? p[0] : 0x80;  // only the length of a multi-byte one matters
        if (size == 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) codePoint = 0xFEFF;
        return {codePoint, size, size};
    }

    std::uint32_t unit16(const unsigned char* p) const {
        return encoding_ == pugi::encoding_utf16_be ? std::uint32_t(p[0] << 8 | p[1]) : std::uint32_t(p[1] << 8 | p[0]);
    }

    Character utf16(const unsigned char* p, std::size_t left) const {
        if (left < 2) return {0, 0, 0};
        const std::uint32_t lead = unit16(p);
        if (lead >= 0xD800 && lead < 0xDC00 && left >= 4) {
            const std::uint32_t trail = unit16(p + 2);
            if (trail >= 0xDC00 && trail < 0xE000) return {0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00), 4, 0};
        }
        return {lead, 2, 0};
    }

    Character utf32(const unsigned char* p, std::size_t left) const {
        if (left < 4) return {0, 0, 0};
        const std::uint32_t codePoint =
            encoding_ == pugi::encoding_utf32_be
                ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        return {codePoint, 4, 0};
    }

    pugi::xml_encoding encoding_;
    const unsigned char* data_;
    std::size_t size_;
};

bool equalsIgnoringCase(const char* text, std::size_t size, const char* lowerCase) {
    if (std::strlen(lowerCase) != size) return false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i]) return false;
    }
    return true;
}

// True when pugixml's own detection would read the source as UTF-8: a UTF-8 BOM, or no other
// BOM, no zero byte among the first four (UTF-16/32 without BOM) and a declaration, if any, that
// names no encoding other than UTF-8. Anything in doubt goes the general way.
bool isUtf8Source(const char* data, std::size_t size) {
    const auto* d = reinterpret_cast<const unsigned char*>(data);
    if (size >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return true;
    if (size < 4 || d[0] == 0xFE || d[0] == 0xFF) return false;
    if (d[0] == 0 || d[1] == 0 || d[2] == 0 || d[3] == 0) return false;
    if (std::memcmp(data, "<?xm", 4) != 0) return true;
    const std::size_t limit = std::min<std::size_t>(size, 512);
    const char* end = static_cast<const char*>(std::memchr(data, '>', limit));
    if (end == nullptr) return false;
    const std::string declaration(data, end);
    const std::size_t name = declaration.find("encoding");
    if (name == std::string::npos) return true;
    const std::size_t quote = declaration.find_first_of("'\"", name);
    if (quote == std::string::npos) return false;
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string::npos) return false;
    const char* value = declaration.data() + quote + 1;
    const std::size_t length = close - quote - 1;
    return equalsIgnoringCase(value, length, "utf-8") || equalsIgnoringCase(value, length, "utf8");
}

}  // namespace

XmlDocument::XmlDocument(std::string file, std::unique_ptr<char[]> source, std::size_t size, LineTable lines)
    : file_(std::move(file)), source_(std::move(source)), size_(size), inPlace_(isUtf8Source(source_.get(), size_)) {
    // Elements of this document step through the tree directly once its layout is known.
    detail::treeLayoutMatches();
    if (inPlace_) {
        // Parsing in place overwrites some line breaks, so the lines are found first (as the file
        // was read, when its reader scanned all of it).
        if (lines.closed() && lines.scanned() == size_) {
            lines_ = std::move(lines);
        } else {
            buildLineStarts();
        }
        result_ = document_.load_buffer_inplace(source_.get(), size_, kParseOptions, pugi::encoding_utf8);
    } else {
        // load_buffer parses a converted copy, so the source stays intact for locating offsets.
        result_ = document_.load_buffer(source_.get(), size_, kParseOptions, pugi::encoding_auto);
    }
}

pugi::xml_node XmlDocument::root() const { return result_ ? document_.document_element() : pugi::xml_node(); }

XmlDocument::Position XmlDocument::locateOtherwise(std::ptrdiff_t offset) const {
    if (offset < 0) return Position();
    if (!inPlace_) std::call_once(linesBuilt_, [this] { buildLineStarts(); });
    const std::size_t at = static_cast<std::size_t>(offset);
    std::size_t line = 0;
    std::uint32_t lineStart = 0;
    // Before the first line's start (inside a byte-order mark) counts as its first column.
    if (!lines_.find(static_cast<std::uint32_t>(std::min<std::size_t>(at, LineTable::kMaxOffset)), line, lineStart))
        return Position{1, 1};
    return Position{static_cast<unsigned int>(line + 1), columnOf(line, lineStart, at)};
}

void* XmlDocument::allocateNodeMemory(std::size_t size, std::size_t alignment) const {
    auto padding = [this, alignment] {
        return (alignment - reinterpret_cast<std::uintptr_t>(nodeFree_) % alignment) % alignment;
    };
    if (nodeFree_ == nullptr || padding() + size > nodeLeft_) {
        // Chunks double from 16 KiB to 1 MiB: a small file stays small, a large one needs few.
        nodeChunkSize_ = std::min<std::size_t>(std::max<std::size_t>(nodeChunkSize_ * 2, 16 * 1024), 1024 * 1024);
        const std::size_t chunk = std::max(nodeChunkSize_, size + alignment);
        nodeChunks_.emplace_back(new char[chunk]);
        nodeFree_ = nodeChunks_.back().get();
        nodeLeft_ = chunk;
    }
    const std::size_t skip = padding();
    void* memory = nodeFree_ + skip;
    nodeFree_ += skip + size;
    nodeLeft_ -= skip + size;
    return memory;
}

void XmlDocument::buildLineStarts() const {
    if (inPlace_) {
        lines_.scan(source_.get(), size_, true);
        return;
    }
    const SourceReader reader(result_.encoding, reinterpret_cast<const unsigned char*>(source_.get()), size_);
    const std::size_t bom = reader.bomSize();
    std::size_t parsed = bom == 0 ? 0u : 3u;  // a BOM is three bytes in UTF-8
    lines_.add(static_cast<std::uint32_t>(parsed));
    lineSourceStarts_.push_back(static_cast<std::uint32_t>(bom));
    bool afterReturn = false;  // an LF right after a CR ends no further line
    for (std::size_t at = bom; at < size_;) {
        const Character character = reader.at(at);
        if (character.size == 0) break;
        at += character.size;
        parsed += character.utf8Size;
        const bool lineFeed = character.codePoint == '\n';
        if (character.codePoint == '\r' || (lineFeed && !afterReturn)) {
            lines_.add(static_cast<std::uint32_t>(parsed));
            lineSourceStarts_.push_back(static_cast<std::uint32_t>(at));
        } else if (lineFeed) {
            // The CRLF's line started after the CR; it starts after the LF.
            lines_.moveLast(static_cast<std::uint32_t>(parsed));
            lineSourceStarts_.back() = static_cast<std::uint32_t>(at);
        }
        afterReturn = character.codePoint == '\r';
    }
    lines_.close();
}

unsigned int XmlDocument::columnOf(std::size_t line, std::uint32_t lineStart, std::size_t parsedOffset) const {
    if (inPlace_ || result_.encoding == pugi::encoding_utf8) return static_cast<unsigned int>(parsedOffset - lineStart + 1);
    // Count the characters of the intact source up to the offset; in ISO-8859-1 that is its bytes.
    const SourceReader reader(result_.encoding, reinterpret_cast<const unsigned char*>(source_.get()), size_);
    unsigned int column = 1;
    std::size_t parsed = lineStart;
    for (std::size_t at = lineSourceStarts_[line]; parsed < parsedOffset && at < size_; ++column) {
        const Character character = reader.at(at);
        if (character.size == 0) break;
        at += character.size;
        parsed += character.utf8Size;
    }
    return column;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
