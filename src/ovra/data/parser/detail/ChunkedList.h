#pragma once
// An append-only list whose elements never move: they are kept in chunks of a fixed capacity, so a
// reference to an element stays valid while more are added, at one allocation per chunk (a deque
// of large elements makes one per element).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

template <class T, std::size_t ChunkSize = 32>
class ChunkedList {
public:
    // Appends an element made from `args`; returns it.
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (chunks_.empty() || chunks_.back().size() == ChunkSize) {
            chunks_.emplace_back();
            chunks_.back().reserve(ChunkSize);  // never grown past: its elements stay where they are
        }
        T& added = chunks_.back().emplace_back(std::forward<Args>(args)...);
        ++added_;
        return added;
    }
    // Calls `visit` with each element, in the order they were added (a visit may move from it),
    // freeing each chunk once its elements have been visited, so that what the visits build can
    // reuse that memory. The list is empty afterwards.
    template <class Visit>
    void consume(Visit&& visit) {
        for (std::vector<T>& chunk : chunks_) {
            std::vector<T> visiting;
            visiting.swap(chunk);  // freed at the end of the iteration, or if a visit throws
            for (T& element : visiting) visit(element);
        }
        chunks_.clear();
        added_ = 0;
    }
    // Calls `visit` with each element, in the order they were added, keeping them all.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const std::vector<T>& chunk : chunks_) {
            for (const T& element : chunk) visit(element);
        }
    }
    // The first element not taken yet (there must be one), and taking it: the elements are taken
    // in the order they were added, and each chunk is freed once all of its elements have been
    // taken, as consume() does for a list taken whole. Not to be mixed with consume().
    T& front() { return chunks_[taken_ / ChunkSize][taken_ % ChunkSize]; }
    void popFront() {
        if (++taken_ % ChunkSize == 0) std::vector<T>().swap(chunks_[taken_ / ChunkSize - 1]);
    }
    // Asks the processor to fetch the element `ahead` places past the first not taken yet, if there
    // is one, for a walk that takes the elements one by one: a long list's elements were written
    // long before and are no longer in the cache.
    void prefetchAhead(std::size_t ahead) const {
        const std::size_t at = taken_ + ahead;
        if (at >= added_) return;
        // Each cache line the element touches, from the one it begins in: counted as numbers, so
        // that no pointer is formed outside the chunk.
        const std::uintptr_t element = reinterpret_cast<std::uintptr_t>(chunks_[at / ChunkSize].data() + at % ChunkSize);
        for (std::uintptr_t line = element - element % kLine; line < element + sizeof(T); line += kLine) {
            fetch(reinterpret_cast<const char*>(line));
        }
    }
    // The elements not taken yet.
    std::size_t size() const { return added_ - taken_; }
    void clear() {
        chunks_.clear();
        taken_ = 0;
        added_ = 0;
    }
    void swap(ChunkedList& other) noexcept {
        chunks_.swap(other.chunks_);
        std::swap(taken_, other.taken_);
        std::swap(added_, other.added_);
    }

private:
    static constexpr std::size_t kLine = 64;  // the processor's cache line, in bytes

    static void fetch(const char* at) {
#if defined(__x86_64__) || defined(__i386__)
        // GCC drops a __builtin_prefetch whose address it computes from the list (it did here).
        asm volatile("prefetcht0 %0" : : "m"(*at));
#else
        __builtin_prefetch(at);
#endif
    }

    std::vector<std::vector<T>> chunks_;  // moving a chunk keeps its elements in place
    std::size_t taken_ = 0;               // elements taken from the front
    std::size_t added_ = 0;               // elements added since the list was last empty
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
