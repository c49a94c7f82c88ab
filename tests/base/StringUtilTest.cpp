/*
 * Compares the text helpers and the angle constants with literal expected results. The table tests
 * check every row even after one fails, because EXPECT records a failure and carries on, and
 * SCOPED_TRACE puts the row's name into the failure output.
 */
#include <ovra/base/Math.h>
#include <ovra/base/StringUtil.h>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

// The NUL row passes a length of 3, because a string built from the bare literal would end at the
// NUL and hold just "A".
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
        EXPECT_TRUE(StringUtil::equalsLowerCase(c.input, c.expected));
    }
}

// Both length mismatches are tried, since a comparison that stops at the end of one text would
// accept "graphic" against "graphical" in one of the two orders.
TEST(StringUtil, EqualsLowerCaseComparesWholeTexts) {
    EXPECT_TRUE(StringUtil::equalsLowerCase("Graphical", "graphical"));
    EXPECT_FALSE(StringUtil::equalsLowerCase("Graphical", "graphic"));
    EXPECT_FALSE(StringUtil::equalsLowerCase("Graphic", "graphical"));
    EXPECT_FALSE(StringUtil::equalsLowerCase("graphical", "Graphical"));  // the second is taken as written
    EXPECT_FALSE(StringUtil::equalsLowerCase("\xC3\x84", "\xC3\xA4"));    // only ASCII letters fold
}

// The ill-formed rows look decodable: C0 AF would give U+002F, ED A0 80 gives U+D800 and F4 90 80
// 80 gives U+110000. Each offending byte becomes a backslash, an x and two upper-case hex digits,
// so three bad bytes grow to twelve characters.
TEST(StringUtil, Utf8IsCheckedAndIllFormedBytesEscaped) {
    const struct {
        const char* name;
        std::string input;
        bool valid;
        std::string escaped;
    } cases[] = {
        {"ASCII", "hull", true, "hull"},
        {"two, three and four bytes", "\xC3\x84 \xE2\x82\xAC \xF0\x9F\x9A\xA2", true, "\xC3\x84 \xE2\x82\xAC \xF0\x9F\x9A\xA2"},
        {"stray continuation bytes", "bad\xFF\xFEname", false, "bad\\xFF\\xFEname"},
        {"truncated at the end", "ship\xE2\x82", false, "ship\\xE2\\x82"},
        {"overlong slash", "\xC0\xAF", false, "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},
        {"empty", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringUtil::isValidUtf8(c.input), c.valid);
        EXPECT_EQ(StringUtil::escapeInvalidUtf8(c.input), c.escaped);
    }
}

TEST(Math, DegreesToRadians) {
    EXPECT_FLOAT_EQ(180.0f * Math::fDeg2Rad, Math::fPi);
    EXPECT_FLOAT_EQ(90.0f * Math::fDeg2Rad * Math::fRad2Deg, 90.0f);
}

}  // namespace
}  // namespace ovra
