#pragma once
// The places (a file's number and a line) that the problem collector knows, each with the last
// problem recorded there and whether the tool claimed it. The slots lie in one flat array, probed
// linearly from the place's hash and never more than half full: finding or adding a place costs
// one hash and mostly one cache line, however many places there are, and neighbouring lines of a
// file lie side by side. Places are never removed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovra {
namespace tool {

class PlaceTable {
public:
    // A place as one number, never 0: the file's number (from 0) plus one, then the line.
    using Place = std::uint64_t;
    static Place placeOf(std::uint32_t file, unsigned int line) { return (Place(file) + 1) << 32 | line; }

    struct Entry {
        std::uint32_t lastProblem = 0;  // the index of the last problem recorded there, plus one; 0: none
        std::uint32_t claimed = 0;      // 1 when the tool reported on the place itself
    };

    // The entry of `place`, added empty when the place is new; valid until the next call of at().
    Entry& at(Place place);
    // The entry of `place`, or null when it was never added.
    const Entry* find(Place place) const;

private:
    struct Slot {
        Place place = 0;  // 0: free
        Entry entry;
    };

    std::size_t slotOf(Place place) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two in size
    std::size_t used_ = 0;
};

}  // namespace tool
}  // namespace ovra
