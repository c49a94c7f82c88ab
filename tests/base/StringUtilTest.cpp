#include <ovra/base/Math.h>
#include <ovra/base/StringUtil.h>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

TEST(StringUtil, ToLowerCaseFoldsAsciiLettersOnly) {
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"mixed", "Ship_Hull-01", "ship_hull-01"},
        {"empty", "", ""},
        {"already lower", "graphics/empty", "graphics/empty"},
        {"non-ASCII bytes unchanged", "\xC3\x84pfel", "\xC3\x84pfel"},
        {"embedded NUL kept", std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringUtil::toLowerCase(c.input), c.expected);
    }
}

TEST(Math, DegreesToRadians) {
    EXPECT_FLOAT_EQ(180.0f * Math::fDeg2Rad, Math::fPi);
    EXPECT_FLOAT_EQ(90.0f * Math::fDeg2Rad * Math::fRad2Deg, 90.0f);
}

}  // namespace
}  // namespace ovra
