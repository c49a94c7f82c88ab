#include <ovra/model/graphics/NameTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using Table = NameTable<int>;

std::vector<std::string> namesInOrder(const Table& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) names.push_back(entry.first);
    return names;
}

TEST(NameTable, InsertKeepsTheFirstAndAssignReplaces) {
    Table table;
    EXPECT_TRUE(table.insert("a", 1).second);
    const auto refused = table.insert("a", 2);
    EXPECT_FALSE(refused.second);
    EXPECT_EQ(1, refused.first->second);  // the earlier entry, as it was
    EXPECT_FALSE(table.assign("a", 3).second);
    EXPECT_EQ(3, table.at("a"));
    EXPECT_TRUE(table.assign("b", 4).second);
    EXPECT_EQ(2u, table.size());
}

TEST(NameTable, LooksUpExactNamesOnly) {
    Table table;
    EXPECT_EQ(nullptr, table.find("a"));  // empty: nothing to probe
    table.insert("Node", 1);
    table.insert("", 2);  // the empty name is a name like any other
    EXPECT_EQ(nullptr, table.find("node"));
    EXPECT_EQ(nullptr, table.find("Node "));
    EXPECT_EQ(0u, table.count("nowhere"));
    EXPECT_EQ(1u, table.count(""));
    EXPECT_EQ("Node", table.findEntry("Node")->first);
    EXPECT_THROW(table.at("nowhere"), std::out_of_range);
}

// Thousands of names, added out of order: every one is found, entries handed out earlier stay
// where they were while the index grows, and iteration runs in byte-wise name order.
TEST(NameTable, ManyNamesStayFoundInPlaceAndIterateInNameOrder) {
    Table table;
    const Table::value_type* first = table.insert("n5000", -1).first;
    std::vector<std::string> expected{"n5000"};
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "n" + std::to_string((i * 7919) % 10000);
        if (table.insert(name, i).second) expected.push_back(name);
    }
    EXPECT_EQ(10000u, table.size());
    EXPECT_EQ(first, table.findEntry("n5000"));
    EXPECT_EQ(-1, first->second);
    for (int i = 0; i < 10000; ++i) ASSERT_NE(nullptr, table.find("n" + std::to_string(i))) << i;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, namesInOrder(table));

    // The order follows later additions too.
    table.insert("m", 0);
    EXPECT_EQ("m", table.begin()->first);
    EXPECT_EQ(10001u, namesInOrder(table).size());
}

// The order compares names by their first eight bytes first: names that share them, are shorter,
// hold a zero byte or bytes above 0x7f still come in byte-wise order.
TEST(NameTable, IterationIsInByteWiseOrderForNamesOfAnyLengthAndBytes) {
    const std::vector<std::string> names{"",
                                         "a",
                                         std::string("a\0", 2),
                                         std::string("a\0b", 3),
                                         "ab",
                                         "box_1234",
                                         "box_12345",
                                         "box_1234\x80",
                                         "box_1234a",
                                         "box_123",
                                         "long shared prefix 2",
                                         "long shared prefix 10",
                                         "long shared prefix",
                                         "\xff",
                                         "\x80zz",
                                         "Z"};
    Table table;
    for (std::size_t i = names.size(); i-- > 0;) table.insert(names[i], int(i));
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, namesInOrder(table));
}

TEST(NameTable, CopiesAreEqualAndIndependent) {
    Table original;
    original.insert("b", 2);
    original.insert("a", 1);
    Table copy(original);
    EXPECT_TRUE(copy == original);
    copy.assign("a", 5);
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(1, original.at("a"));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), namesInOrder(copy));

    Table other;
    other.insert("a", 1);
    other.insert("b", 2);  // the same entries, added in another order
    EXPECT_TRUE(other == original);
    other = copy;
    EXPECT_EQ(5, other.at("a"));

    Table moved(std::move(copy));
    EXPECT_EQ(5, moved.at("a"));
}

TEST(NameTable, ClearEmptiesAndTheTableFillsAgain) {
    Table table;
    for (int i = 0; i < 100; ++i) table.insert(std::to_string(i), i);
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(nullptr, table.find("7"));
    EXPECT_TRUE(namesInOrder(table).empty());
    table.insert("7", 70);
    EXPECT_EQ(70, table.at("7"));
}

// Appended entries are looked for only when the table is next read or changed; whichever call
// comes first, the table then holds the first entry of each name.
TEST(NameTable, AppendedEntriesKeepTheFirstOfEachNameWhateverReadsFirst) {
    struct Step {
        char call;  // 'a' append, 'i' insert, 's' assign, 'h' assign a HashedName, 'p' prefetch
        const char* name;
        int value;
    };
    using Entries = std::vector<std::pair<std::string, int>>;  // in name order
    const struct {
        const char* name;
        std::vector<Step> steps;
        Entries expected;
    } cases[] = {
        {"appends alone", {{'a', "b", 1}, {'a', "a", 2}}, {{"a", 2}, {"b", 1}}},
        {"a later append of a name is dropped", {{'a', "x", 1}, {'a', "x", 2}, {'a', "y", 3}, {'a', "x", 4}},
         {{"x", 1}, {"y", 3}}},
        {"an insert sees the appends before it", {{'a', "x", 1}, {'i', "x", 2}, {'i', "y", 3}}, {{"x", 1}, {"y", 3}}},
        {"an append after an insert is dropped", {{'i', "x", 1}, {'a', "x", 2}, {'a', "z", 3}}, {{"x", 1}, {"z", 3}}},
        {"assign replaces the first appended entry", {{'a', "x", 1}, {'a', "x", 2}, {'s', "x", 5}}, {{"x", 5}}},
        {"the empty name", {{'a', "", 1}, {'a', "", 2}}, {{"", 1}}},
        {"a prefetch changes nothing, empty or with appends waiting",
         {{'p', "x", 0}, {'a', "x", 1}, {'p', "x", 0}, {'p', "y", 0}, {'i', "y", 2}, {'p', "y", 0}}, {{"x", 1}, {"y", 2}}},
        {"a hashed name assigns as its text does", {{'a', "x", 1}, {'a', "x", 2}, {'h', "x", 5}, {'h', "", 6}},
         {{"", 6}, {"x", 5}}},
    };
    // The first read of a freshly filled table, one way each.
    const struct {
        const char* name;
        void (*read)(const Table&);
    } firstReads[] = {
        {"size", [](const Table& t) { (void)t.size(); }},
        {"find", [](const Table& t) { (void)t.find("x"); }},
        {"iteration", [](const Table& t) { (void)t.begin(); }},
        {"copy", [](const Table& t) { Table copy(t); }},
        {"comparison", [](const Table& t) { (void)(t == Table()); }},
    };
    for (const auto& c : cases) {
        for (const auto& first : firstReads) {
            SCOPED_TRACE(std::string(c.name) + ", read first by " + first.name);
            Table table;
            for (const Step& step : c.steps) {
                if (step.call == 'a') table.append(step.name, step.value);
                if (step.call == 'i') table.insert(step.name, step.value);
                if (step.call == 's') table.assign(step.name, step.value);
                if (step.call == 'h') table.assign(HashedName(step.name), step.value);
                if (step.call == 'p') table.prefetch(step.name);
            }
            first.read(table);
            Entries held;
            for (const auto& entry : table) held.emplace_back(entry.first, entry.second);
            EXPECT_EQ(c.expected, held);
            EXPECT_EQ(c.expected.size(), table.size());
            Table inserted;
            for (const auto& entry : c.expected) {
                EXPECT_EQ(entry.second, table.at(entry.first));
                inserted.insert(entry.first, entry.second);
            }
            EXPECT_TRUE(table == inserted);
            EXPECT_TRUE(inserted == table);
        }
    }
}

// Thousands of appends with repeats, read now and then: every name keeps its first value, entries
// handed out stay where they were, and a copy taken between appends goes its own way.
// Room made ahead leaves every entry where it is with what it holds, appended ones included (the
// first of a name kept), and the table fills past it as before.
TEST(NameTable, ReserveKeepsEveryEntryAndTheTableFillsOn) {
    Table table;
    const Table::value_type* a = table.insert("a", 1).first;
    table.append("b", 2);
    table.append("a", 3);
    table.reserve(5000);
    table.reserve(10);  // less than it holds: nothing changes
    EXPECT_EQ(a, table.findEntry("a"));
    EXPECT_EQ(1, table.at("a"));
    EXPECT_EQ(2, table.at("b"));
    for (int i = 0; i < 6000; ++i) table.assign("n" + std::to_string(i), i);
    EXPECT_EQ(a, table.findEntry("a"));
    EXPECT_EQ(6002u, table.size());
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(i, table.at("n" + std::to_string(i))) << i;
    const std::vector<std::string> names = namesInOrder(table);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "n0"}), std::vector<std::string>(names.begin(), names.begin() + 3));
}

TEST(NameTable, ManyAppendsReadNowAndThen) {
    Table table;
    Table copy;
    for (int i = 0; i < 6000; ++i) {
        table.append("n" + std::to_string(i % 4000), i);
        if (i % 997 == 0) {
            ASSERT_EQ(0, table.at("n0"));
        }
        if (i == 3000) copy = table;
    }
    const Table::value_type* first = table.findEntry("n1");
    for (int i = 0; i < 4000; ++i) table.append("n" + std::to_string(i), -1);
    EXPECT_EQ(4000u, table.size());
    EXPECT_EQ(first, table.findEntry("n1"));
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(i, table.at("n" + std::to_string(i))) << i;
    EXPECT_EQ(3001u, copy.size());
    EXPECT_EQ(nullptr, copy.find("n3001"));
    EXPECT_EQ(4000u, namesInOrder(table).size());
}

}  // namespace
}  // namespace model
}  // namespace ovra
