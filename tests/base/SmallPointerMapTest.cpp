#include <ovra/base/SmallPointerMap.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovra {
namespace {

// Small and large, and across the table's growth, the map answers alike: entries added before a
// growth are still found, duplicates still refused.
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

// Entries that collide are moved back when one before them goes: after any mix of additions and
// removals, every entry left is found with its value, and none removed is.
TEST(SmallPointerMap, RemovalsLeaveEveryOtherEntryFindable) {
    std::vector<long> objects(2000);
    SmallPointerMap<std::size_t> map;
    std::vector<bool> present(objects.size(), false);
    std::uint32_t random = 12345;
    const auto next = [&random]() {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::size_t i = next() % objects.size();
        if (next() % 3 == 0) {
            EXPECT_EQ(map.erase(&objects[i]), bool(present[i]));
            present[i] = false;
        } else {
            EXPECT_EQ(map.emplace(&objects[i], i), !present[i]);
            present[i] = true;
        }
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::size_t* value = map.find(&objects[i]);
        ASSERT_EQ(value != nullptr, bool(present[i])) << i;
        if (value != nullptr) {
            EXPECT_EQ(*value, i);
        }
        count += present[i] ? 1 : 0;
    }
    EXPECT_EQ(map.size(), count);
    map.eraseIf([](std::size_t value) { return value % 2 == 0; });
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(map.find(&objects[i]) != nullptr, present[i] && i % 2 == 1) << i;
    }
}

}  // namespace
}  // namespace ovra
