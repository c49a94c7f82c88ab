#include <ovra/data/dom/LineTable.h>

#include <algorithm>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

void LineTable::addFirstOrFar(std::uint32_t start) {
    if (steps_.size() % kBlock == 0) {
        blocks_.push_back(Block{start, static_cast<std::uint32_t>(far_.size())});
        steps_.push_back(0);
        if (blocks_.size() == 1) cursor_ = blockCursor(0);
    } else {
        steps_.push_back(kFar);
        far_.push_back(start);
    }
    last_ = start;
}

void LineTable::moveLast(std::uint32_t start) {
    const std::size_t line = steps_.size() - 1;
    std::uint8_t& step = steps_[line];
    if (line % kBlock == 0) {
        blocks_.back().start = start;
    } else if (step == kFar) {
        far_.back() = start;
    } else if (step + (start - last_) < kFar) {
        step = static_cast<std::uint8_t>(step + (start - last_));
    } else {
        step = kFar;
        far_.push_back(start);
    }
    last_ = start;
    cursor_ = blockCursor(0);  // it may stand on the line moved
}

LineTable::Cursor LineTable::blockCursor(std::size_t block) const {
    Cursor cursor;
    cursor.line = block * kBlock;
    cursor.start = blocks_[block].start;
    cursor.far = blocks_[block].firstFar;
    return cursor;
}

LineTable::Cursor LineTable::blockHolding(std::uint32_t offset) const {
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                        [](std::uint32_t value, const Block& each) { return value < each.start; });
    return blockCursor(static_cast<std::size_t>(after - blocks_.begin()) - 1);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
