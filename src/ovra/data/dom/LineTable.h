#pragma once
// Where the lines of a document begin, internal to ovra_data, in about one byte a line: the step
// from the line before in a byte (a longer step is kept aside in full), and every 64th line's start
// in full, so that any line is at most 63 steps from a known start. A document of 100,000 nodes
// has some 600,000 lines, which took 2.4 MB at four bytes a line. Lookups in ascending order (as
// readers make them, element after element) continue from the previous answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

class LineTable {
public:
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
    // The number of lines.
    std::size_t size() const { return steps_.size(); }
    // The line holding `offset`: the last one starting at or before it; false when none does (the
    // table is empty or its first line starts after `offset`). Not thread-safe: it remembers where
    // it stopped.
    bool find(std::uint32_t offset, std::size_t& line, std::uint32_t& lineStart) const {
        if (steps_.empty() || offset < blocks_.front().start) return false;
        // Readers ask in document order: a few lines on from the previous answer, in the same
        // block, is the usual case; otherwise the walk starts from the block holding the offset.
        Cursor at = cursor_;
        const std::size_t block = at.line / kBlock;
        if (offset < at.start || (block + 1 < blocks_.size() && blocks_[block + 1].start <= offset))
            at = blockHolding(offset);
        const std::size_t end = std::min(steps_.size(), (at.line / kBlock + 1) * kBlock);
        for (std::size_t next = at.line + 1; next < end; ++next) {
            const std::uint8_t step = steps_[next];
            const std::uint32_t nextStart = step == kFar ? far_[at.far] : at.start + step;
            if (nextStart > offset) break;
            at.line = next;
            at.start = nextStart;
            if (step == kFar) ++at.far;
        }
        cursor_ = at;
        line = at.line;
        lineStart = at.start;
        return true;
    }

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::uint8_t kFar = 255;  // a step kept aside in far_

    struct Block {
        std::uint32_t start;     // the start of its first line
        std::uint32_t firstFar;  // the index in far_ of its first step kept aside
    };
    // Where a walk through the lines stands.
    struct Cursor {
        std::size_t line = 0;
        std::uint32_t start = 0;
        std::size_t far = 0;  // the index in far_ of the next step kept aside
    };

    // add() for a block's first line or a step kept aside.
    void addFirstOrFar(std::uint32_t start);
    Cursor blockCursor(std::size_t block) const;
    // The first line of the last block starting at or before `offset` (at or after the first's).
    Cursor blockHolding(std::uint32_t offset) const;

    std::vector<std::uint8_t> steps_;  // per line: the step from the line before; 0 for a block's first
    std::vector<std::uint32_t> far_;   // the starts of lines whose step is kFar, in order
    std::vector<Block> blocks_;        // per 64 lines
    std::uint32_t last_ = 0;           // the start of the last line added
    mutable Cursor cursor_;            // where find() stopped
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
