/*
 * Exercises AssocVector as a sorted map from strings to ints: iteration follows the byte order of
 * the keys, inserting a key twice is refused, and indexing creates what is absent. The order is
 * read back through keys(), which copies the keys as iteration yields them.
 */
#include <ovra/base/AssocVector.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace {

std::vector<std::string> keys(const AssocVector<std::string, int>& map) {
    std::vector<std::string> result;
    for (const auto& entry : map) result.push_back(entry.first);
    return result;
}

TEST(AssocVector, KeysAreOrderedByteWiseAndCaseSensitive) {
    AssocVector<std::string, int> map;
    map["b"] = 1;
    map["B"] = 2;
    map["a"] = 3;
    map["A"] = 4;
    // 'B' is 66 and 'a' is 97, so both capitals come before both small letters.
    EXPECT_EQ(keys(map), (std::vector<std::string>{"A", "B", "a", "b"}));
    EXPECT_EQ(map.find("b")->second, 1);
    EXPECT_EQ(map.find("B")->second, 2);
}

TEST(AssocVector, InsertKeepsAnExistingEntryAndSaysSo) {
    AssocVector<std::string, int> map;
    EXPECT_TRUE(map.insert(std::make_pair(std::string("x"), 1)).second);
    EXPECT_FALSE(map.insert(std::make_pair(std::string("x"), 2)).second);
    EXPECT_EQ(map["x"], 1);
}

TEST(AssocVector, IndexingInsertsADefaultValueInPlace) {
    AssocVector<std::string, int> map;
    map["m"] = 5;
    // Reading is enough to insert: the absent "c" appears with 0, ahead of "m".
    EXPECT_EQ(map["c"], 0);
    EXPECT_EQ(keys(map), (std::vector<std::string>{"c", "m"}));
    map["c"] = 7;
    EXPECT_EQ(map.size(), 2u);
    map.erase("m");
    EXPECT_EQ(keys(map), std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace ovra
