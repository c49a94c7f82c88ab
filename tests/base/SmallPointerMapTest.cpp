#include <ovra/base/SmallPointerMap.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace ovra {
namespace {

// Below its limit the map looks along an array, above it through a hash table; both answer alike,
// also across the change (entries added before it are still found, duplicates still refused).
TEST(SmallPointerMap, AnswersAlikeSmallAndLarge) {
    for (const std::size_t count : {std::size_t(3), std::size_t(16), std::size_t(17), std::size_t(40)}) {
        SCOPED_TRACE(count);
        std::vector<int> objects(count);
        SmallPointerMap<int> map;
        for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(map.emplace(&objects[i], int(i % 2)));
        EXPECT_FALSE(map.emplace(&objects[0], 7));
        EXPECT_EQ(map.size(), count);
        ASSERT_NE(map.find(&objects[0]), nullptr);
        EXPECT_EQ(*map.find(&objects[0]), 0);
        EXPECT_EQ(*map.find(&objects[count - 1]), int((count - 1) % 2));
        const int stranger = 0;
        EXPECT_EQ(map.find(&stranger), nullptr);

        EXPECT_TRUE(map.erase(&objects[1]));
        EXPECT_FALSE(map.erase(&objects[1]));
        EXPECT_EQ(map.find(&objects[1]), nullptr);
        EXPECT_NE(map.find(&objects[2]), nullptr);
        map.eraseIf([](int value) { return value == 0; });
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(map.find(&objects[i]) != nullptr, i % 2 == 1 && i != 1) << i;
        }
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_TRUE(map.emplace(&objects[0], 3));
        EXPECT_EQ(*map.find(&objects[0]), 3);
    }
}

}  // namespace
}  // namespace ovra
