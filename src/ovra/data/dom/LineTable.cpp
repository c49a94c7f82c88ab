#include <ovra/data/dom/LineTable.h>

#include <algorithm>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

void LineTable::addFirstOrFar(std::uint32_t start) {
    const bool first = steps_.size() % kBlock == 0;
    if (start - last_ < kFar) {
        steps_.push_back(static_cast<std::uint8_t>(start - last_));
    } else {
        steps_.push_back(kFar);
        far_.push_back(start);
    }
    if (first) blocks_.push_back(Block{start, static_cast<std::uint32_t>(far_.size())});
    last_ = start;
}

void LineTable::moveLast(std::uint32_t start) {
    const bool first = (steps_.size() - 1) % kBlock == 0;
    std::uint8_t& step = steps_.back();
    if (step == kFar) {
        far_.back() = start;
    } else if (step + (start - last_) < kFar) {
        step = static_cast<std::uint8_t>(step + (start - last_));
    } else {
        step = kFar;
        far_.push_back(start);
        if (first) blocks_.back().firstFar = static_cast<std::uint32_t>(far_.size());
    }
    if (first) blocks_.back().start = start;
    last_ = start;
}

void LineTable::close() {
    if (closed_) return;
    const bool empty = steps_.empty();
    steps_.push_back(kFar);
    far_.push_back(std::numeric_limits<std::uint32_t>::max());
    blocks_.push_back(Block{std::numeric_limits<std::uint32_t>::max(), static_cast<std::uint32_t>(far_.size())});
    closed_ = true;
    if (empty) {
        cursor_.start = std::numeric_limits<std::uint32_t>::max();  // every lookup searches, and fails
    } else {
        cursor_ = blockCursor(0);
    }
}

LineTable::Cursor LineTable::blockCursor(std::size_t block) const {
    Cursor cursor;
    cursor.line = block * kBlock;
    cursor.start = blocks_[block].start;
    cursor.far = blocks_[block].firstFar;
    return cursor;
}

bool LineTable::findFromBlock(std::uint32_t offset, std::size_t& line, std::uint32_t& lineStart) const {
    if (size() == 0 || offset < blocks_.front().start) return false;
    // The closing block starts after any offset, so the one found is a block of lines.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                        [](std::uint32_t value, const Block& each) { return value < each.start; });
    Cursor at = blockCursor(static_cast<std::size_t>(after - blocks_.begin()) - 1);
    walk(offset, at);
    line = at.line;
    lineStart = at.start;
    return true;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
