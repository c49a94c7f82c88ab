#pragma once
// Copying the bytes of short texts such as names. A name is mostly shorter than 17 bytes: those are
// copied by two loads and two stores each, without the call of a memcpy(), which costs more than
// such a copy.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ovra {
namespace detail {

// Copies the first and the last sizeof(Word) bytes of `size` (sizeof(Word) to 2 * sizeof(Word)).
template <class Word>
inline void copyTextEnds(char* to, const char* from, std::size_t size) {
    Word first;
    Word last;
    std::memcpy(&first, from, sizeof(Word));
    std::memcpy(&last, from + size - sizeof(Word), sizeof(Word));
    std::memcpy(to, &first, sizeof(Word));
    std::memcpy(to + size - sizeof(Word), &last, sizeof(Word));
}

}  // namespace detail

// Copies `size` bytes from `from` to `to` (not overlapping), inline up to 16 bytes.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void copyText(char* to, const char* from, std::size_t size) {
    if (size >= 8) {
        if (size > 16) {
            std::memcpy(to, from, size);
            return;
        }
        detail::copyTextEnds<std::uint64_t>(to, from, size);
    } else if (size >= 4) {
        detail::copyTextEnds<std::uint32_t>(to, from, size);
    } else if (size != 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

}  // namespace ovra
