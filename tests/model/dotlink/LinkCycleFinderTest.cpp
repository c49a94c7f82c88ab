// Cycles among the links of a dotLink file: found in one pass, at the link that closes each.
#include <ovra/model/dotlink/LinkCycleFinder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

// Stand-ins for movables: the finder only compares their addresses.
const Movable* movable(int i) {
    static char places[200001];
    return reinterpret_cast<const Movable*>(&places[i]);
}

std::vector<unsigned int> closingLines(const std::vector<std::pair<int, int>>& links) {
    LinkCycleFinder finder;
    unsigned int line = 1;
    for (const auto& link : links) finder.add({movable(link.first), movable(link.second), "", "f.link", line++});
    std::vector<unsigned int> lines;
    for (const LinkCycleFinder::Link& closing : finder.findClosingLinks()) lines.push_back(closing.line);
    return lines;
}

TEST(LinkCycleFinder, FindsTheLinkThatClosesEachCycle) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> links;
        std::vector<unsigned int> closing;
    } cases[] = {
        {"a chain", {{1, 2}, {2, 3}, {3, 4}}, {}},
        {"a tree", {{1, 2}, {1, 3}, {3, 4}, {3, 5}}, {}},
        {"two links between the same pair, both ways", {{1, 2}, {2, 1}}, {2}},
        {"three in a ring", {{1, 2}, {2, 3}, {3, 1}}, {3}},
        {"a ring reached from outside", {{9, 1}, {1, 2}, {2, 1}}, {3}},
        // The walk starts at 1, where the file first names a source, even though its first link
        // leads out of every ring: the ring is closed by 2 -> 1, not by 1 -> 2.
        {"a walk starts at the first source named", {{1, 9}, {2, 1}, {1, 2}}, {2}},
        {"a ring behind links into dead ends", {{1, 8}, {8, 9}, {1, 2}, {2, 3}, {3, 1}, {3, 7}}, {5}},
        {"two rings", {{1, 2}, {2, 1}, {5, 6}, {6, 7}, {7, 5}}, {2, 5}},
        {"a shared target is no ring", {{1, 3}, {2, 3}}, {}},
        {"a link to itself is left to the loader", {{1, 1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(closingLines(c.links), c.closing);
    }
}

// A ring of 200,000 links is walked without recursion and in one pass.
TEST(LinkCycleFinder, LongRingsNeedNoRecursion) {
    std::vector<std::pair<int, int>> links;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i) links.emplace_back(i, (i + 1) % kCount);
    EXPECT_EQ(closingLines(links), std::vector<unsigned int>{kCount});
}

}  // namespace
}  // namespace model
}  // namespace ovra
