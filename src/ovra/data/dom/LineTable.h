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
    // The number of lines.
    std::size_t size() const { return steps_.size() - (closed_ ? 1 : 0); }
    // The line holding `offset` (at most kMaxOffset): the last one starting at or before it; false
    // when none does (the table is empty or its first line starts after `offset`). Only once
    // closed. Not thread-safe: it remembers where it stopped.
    bool find(std::uint32_t offset, std::size_t& line, std::uint32_t& lineStart) const {
        // Readers ask in document order: the usual answer is a few lines on from the previous one,
        // not beyond the next block's first line. Anything else starts from the block holding it.
        Cursor at = cursor_;
        if (offset < at.start || blocks_[at.line / kBlock + 1].start <= offset)
            return findFromBlock(offset, line, lineStart);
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
    Cursor blockCursor(std::size_t block) const;

    // Per line: the step from the line before (from 0 for the first), kFar when kept aside. Once
    // closed, a last kFar whose far_ entry starts after any offset.
    std::vector<std::uint8_t> steps_;
    std::vector<std::uint32_t> far_;  // the starts of lines whose step is kFar, in order
    // Per 64 lines; once closed, a last one starting after any offset.
    std::vector<Block> blocks_;
    std::uint32_t last_ = 0;  // the start of the last line added
    bool closed_ = false;
    mutable Cursor cursor_;  // where find() stopped; at the first line when closed
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
