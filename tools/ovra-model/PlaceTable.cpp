#include "PlaceTable.h"

namespace ovra {
namespace tool {

namespace {

// Lines of a file come as groups of eight neighbours that share one home of eight slots (two
// cache lines), so that problems reported in file order touch the table where it is already
// loaded; the groups are scattered over the table by the finaliser of SplitMix64.
constexpr unsigned kGroupBits = 3;

std::uint64_t mixed(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ull;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

std::size_t homeOf(PlaceTable::Place place) {
    const std::uint64_t inGroup = place & ((1u << kGroupBits) - 1);
    return std::size_t(mixed(place >> kGroupBits) << kGroupBits | inGroup);
}

}  // namespace

PlaceTable::Entry& PlaceTable::at(Place place) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[slotOf(place)];
    if (slot.place == 0) {
        slot.place = place;
        ++used_;
    }
    return slot.entry;
}

const PlaceTable::Entry* PlaceTable::find(Place place) const {
    if (slots_.empty() || place == 0) return nullptr;
    const Slot& slot = slots_[slotOf(place)];
    return slot.place == 0 ? nullptr : &slot.entry;
}

// The slot that holds `place`, or the free one where it belongs; there is always a free slot.
std::size_t PlaceTable::slotOf(Place place) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t index = homeOf(place) & mask;
    while (slots_[index].place != 0 && slots_[index].place != place) index = (index + 1) & mask;
    return index;
}

void PlaceTable::grow() {
    std::vector<Slot> old(slots_.empty() ? 32 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.place != 0) slots_[slotOf(slot.place)] = slot;
    }
}

}  // namespace tool
}  // namespace ovra
