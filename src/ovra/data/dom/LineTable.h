#pragma once
// Where the lines of a document begin, internal to ovra_data, in about one byte a line: the step
// from the line before in a byte (a longer step is kept aside in full), and every 64th line's start
// in full for searching. A document of 100,000 nodes has some 600,000 lines, which took 2.4 MB at
// four bytes a line. Lookups in ascending order (as readers make them, element after element)
// step on from the previous answer, a few instructions a line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

class LineTable {
public:
    // The largest offset find() tells apart; larger ones count as this one.
    static constexpr std::uint32_t kMaxOffset = std::numeric_limits<std::uint32_t>::max() - 1;

    // Adds a line starting at `start`, after the start of the line added before.
    void add(std::uint32_t start) {
        if (steps_.size() % kBlock != 0 && start - last_ < kFar) {
            steps_.push_back(static_cast<std::uint8_t>(start - last_));
            last_ = start;
        } else {
            addFirstOrFar(start);
        }
    }
    // Moves the start of the last line added to `start`, at or after where it was.
    void moveLast(std::uint32_t start);
    // Ends the adding of lines; find() may be asked from then on.
    void close();
    // Adds the lines of a source read in place (UTF-8, where a line break is an LF, a CR or a CRLF
    // and the first line skips a byte-order mark) as its bytes arrive, so that each piece is looked
    // at while the read has just brought it into the cache: call it with the bytes read so far
    // (`data` may move between calls; `size` only grows), then once with `last` set, which closes
    // the table. Use either scan() or add() on one table, not both.
    void scan(const char* data, std::size_t size, bool last);
    // How many bytes of its source scan() has looked at (all of them once the last scan is done).
    std::size_t scanned() const { return scanned_; }
    bool closed() const { return closed_; }
    // The number of lines.
    std::size_t size() const { return steps_.size() - (closed_ ? 1 : 0); }
    // The line holding `offset` (at most kMaxOffset): the last one starting at or before it; false
    // when none does (the table is empty or its first line starts after `offset`). Only once
    // closed. Not thread-safe: it remembers where it stopped.
    bool find(std::uint32_t offset, std::size_t& line, std::uint32_t& lineStart) const {
        // Readers ask in document order: the usual answer is a few lines on from the previous one,
        // not beyond the next block's first line. Anything else starts from the block holding it.
        Cursor at = cursor_;
        if (offset < at.start) return findFromBlock(offset, line, lineStart);
        const std::size_t next = at.line / kBlock + 1;
        if (blocks_[next].start <= offset) {
            // Into the next block, as a walk in order steps every 64 lines: on from its first line.
            // (The closing block starts after any offset, so `next` is not it here.)
            if (blocks_[next + 1].start <= offset) return findFromBlock(offset, line, lineStart);
            at = blockCursor(next);
        }
        walk(offset, at);
        line = at.line;
        lineStart = at.start;
        return true;
    }

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::uint8_t kFar = 255;  // a step kept aside in far_

    struct Block {
        std::uint32_t start;     // the start of its first line
        std::uint32_t firstFar;  // the index in far_ of the first step kept aside after that line
    };
    // Where a walk through the lines stands.
    struct Cursor {
        std::size_t line = 0;
        std::uint32_t start = 0;
        std::size_t far = 0;  // the index in far_ of the next step kept aside
    };

    // Moves `at` on to the line holding `offset`, at or after its own, and remembers it.
    void walk(std::uint32_t offset, Cursor& at) const {
        // The last line's step is a sentinel that starts after any offset.
        const std::uint8_t* step = steps_.data() + at.line + 1;
        for (;; ++step) {
            if (*step == kFar) {
                if (far_[at.far] > offset) break;
                at.start = far_[at.far++];
            } else {
                if (at.start + *step > offset) break;
                at.start += *step;
            }
        }
        at.line = static_cast<std::size_t>(step - steps_.data()) - 1;
        cursor_ = at;
    }
    // find() from the first line of the block holding `offset`.
    bool findFromBlock(std::uint32_t offset, std::size_t& line, std::uint32_t& lineStart) const;
    // add() for a block's first line or a step kept aside.
    void addFirstOrFar(std::uint32_t start);
    // add() for a line after each break in `breaks` (bit i: a line starts at at + i + 1), as
    // scan() finds them: the steps are written ahead of steps_'s end (scanSteps_ of them written),
    // through a local pointer, instead of a push_back each.
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((always_inline))
#endif
    inline void addRun(std::size_t at, std::uint64_t breaks);
    // The step of line `line` (a block's first line or a step kept aside) at `start`, and its
    // entries in far_ and blocks_.
    std::uint8_t firstOrFarStep(std::size_t line, std::uint32_t start);
    Cursor blockCursor(std::size_t block) const {
        Cursor cursor;
        cursor.line = block * kBlock;
        cursor.start = blocks_[block].start;
        cursor.far = blocks_[block].firstFar;
        return cursor;
    }

    // Per line: the step from the line before (from 0 for the first), kFar when kept aside. Once
    // closed, a last kFar whose far_ entry starts after any offset.
    std::vector<std::uint8_t> steps_;
    std::vector<std::uint32_t> far_;  // the starts of lines whose step is kFar, in order
    // Per 64 lines; once closed, a last one starting after any offset.
    std::vector<Block> blocks_;
    std::uint32_t last_ = 0;  // the start of the last line added
    std::size_t scanned_ = 0;  // the bytes scan() has looked at
    std::size_t scanSteps_ = 0;  // while scan() adds lines: the steps written (steps_ is longer)
    bool closed_ = false;
    mutable Cursor cursor_;  // where find() stopped; at the first line when closed
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
