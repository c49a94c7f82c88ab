#pragma once
// Copies of short texts (the names of kept records), packed one after another in blocks: a kept
// text costs its bytes and no allocation of its own, and stays where it is until the arena is
// cleared or destroyed, so that records may refer to each other's texts.
#include <ovra/base/TextCopy.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class TextArena {
public:
    // Keeps a copy of `text`; returns it (NUL-terminated), valid until clear(). Inlined where it is
    // called: a call costs as much as keeping a name.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    std::string_view keep(std::string_view text) {
        const std::size_t size = text.size();
        if (size >= std::size_t(end_ - next_)) return keepInNewBlock(text);
        char* copy = next_;
        next_ += size + 1;
        ovra::copyText(copy, text.data(), size);
        copy[size] = '\0';
        return std::string_view(copy, size);
    }
    // Forgets every text kept and frees the blocks.
    void clear() {
        blocks_.clear();
        blocks_.shrink_to_fit();
        next_ = end_ = nullptr;
    }
    void swap(TextArena& other) noexcept {
        blocks_.swap(other.blocks_);
        std::swap(next_, other.next_);
        std::swap(end_, other.end_);
    }

private:
    static constexpr std::size_t kBlockSize = 16 * 1024;

    // keep() for a text and its NUL that the block in use has no room for: in a new block, or for
    // a long text in a block of its own (the block in use stays the one to fill).
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    std::string_view keepInNewBlock(std::string_view text) {
        const std::size_t size = text.size();
        char* copy = nullptr;
        if (size + 1 > kBlockSize / 4) {
            blocks_.emplace_back(new char[size + 1]);
            copy = blocks_.back().get();
        } else {
            blocks_.emplace_back(new char[kBlockSize]);
            copy = blocks_.back().get();
            next_ = copy + size + 1;
            end_ = copy + kBlockSize;
        }
        if (size != 0) std::memcpy(copy, text.data(), size);
        copy[size] = '\0';
        return std::string_view(copy, size);
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;  // where the next text goes in the block in use
    char* end_ = nullptr;   // the end of the block in use
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
