/*
 * Checks a container that grows block by block, so that an entry never moves once it is added, and
 * whose copies hold entries of their own.
 */
#include <ovra/model/graphics/GrowingBlocks.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

TEST(GrowingBlocks, EntriesKeepTheirPlaceAndValueAcrossEveryBlock) {
    GrowingBlocks<std::string> blocks;
    std::vector<const std::string*> places;
    // Keeps the address of each entry as it is added; a container that moved its entries while
    // growing would fail the comparisons below.
    for (int i = 0; i < 3000; ++i) places.push_back(&blocks.emplace_back("entry " + std::to_string(i)));
    ASSERT_EQ(blocks.size(), 3000u);
    int index = 0;
    for (const std::string& entry : blocks) {
        ASSERT_EQ(&entry, places[index]) << index;
        ASSERT_EQ(entry, "entry " + std::to_string(index));
        ASSERT_EQ(&blocks[index], places[index]);
        ++index;
    }
    EXPECT_EQ(index, 3000);
    EXPECT_EQ(blocks.back(), "entry 2999");
}

TEST(GrowingBlocks, CopyIsIndependentAndClearDestroysEveryEntry) {
    const auto counter = std::make_shared<int>(0);
    GrowingBlocks<std::shared_ptr<int>> blocks;
    for (int i = 0; i < 13; ++i) blocks.emplace_back(counter);  // four, eight, and one in a third block
    GrowingBlocks<std::shared_ptr<int>> copy(blocks);
    // One for counter itself, 13 in blocks and 13 in copy.
    EXPECT_EQ(counter.use_count(), 27);
    blocks.clear();
    EXPECT_TRUE(blocks.empty());
    // Clearing releases the 13 in blocks: 27 - 13 = 14.
    EXPECT_EQ(counter.use_count(), 14);
    blocks.emplace_back(counter);  // usable again
    EXPECT_EQ(blocks.size(), 1u);
    copy = blocks;
    EXPECT_EQ(copy.size(), 1u);
    // The assignment drops copy's old 13 entries, leaving counter, one in blocks and one in copy.
    EXPECT_EQ(counter.use_count(), 3);
}

}  // namespace
}  // namespace model
}  // namespace ovra
