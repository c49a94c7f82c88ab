/*
 * Checks that generated names keep the given prefix and suffix and do not repeat across prefixes.
 */
#include <ovra/base/UniqueName.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ovra {
namespace {

TEST(UniqueName, StartsWithThePrefixAndEndsWithTheSuffix) {
    const std::string name = uniqueName::create("graphical_", "");
    EXPECT_EQ(name.rfind("graphical_", 0), 0u);
    // Strictly longer, so something must follow the prefix even with an empty suffix.
    EXPECT_GT(name.size(), std::string("graphical_").size());

    const std::string suffixed = uniqueName::create("n_", "_end");
    EXPECT_EQ(suffixed.rfind("n_", 0), 0u);
    EXPECT_EQ(suffixed.substr(suffixed.size() - 4), "_end");
}

TEST(UniqueName, NeverRepeatsWhateverThePrefix) {
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        names.insert(uniqueName::create("ovra.model_", ""));
        names.insert(uniqueName::create("physical_", ""));
    }
    // The set drops duplicates, so a single repeat among the 2 x 100 names lowers the count.
    EXPECT_EQ(names.size(), 200u);
}

}  // namespace
}  // namespace ovra
