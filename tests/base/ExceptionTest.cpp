/*
 * Checks that Exception hands back the parts it was given and joins them in what(): the message,
 * the detail in parentheses, then file and line in brackets. It must also be catchable as
 * std::exception.
 */
#include <ovra/base/Exception.h>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

TEST(Exception, KeepsItsPartsAndShowsThemInWhat) {
    const Exception error("Unknown Type.", "graphics/emtpy", "ovra/base/templates/ovraManager", 60);
    EXPECT_EQ(error.getMessage(), "Unknown Type.");
    EXPECT_EQ(error.getDetail(), "graphics/emtpy");
    EXPECT_EQ(error.getFile(), "ovra/base/templates/ovraManager");
    EXPECT_EQ(error.getLine(), 60);
    EXPECT_STREQ(error.what(), "Unknown Type. (graphics/emtpy) [ovra/base/templates/ovraManager:60]");
}

TEST(Exception, EmptyDetailIsLeftOut) {
    const Exception error("Unknown Type.", "", "file.h", 7);
    // The parentheses and the space before them go with the detail.
    EXPECT_STREQ(error.what(), "Unknown Type. [file.h:7]");
}

TEST(Exception, IsCaughtAsAStandardException) {
    try {
        throw Exception("boom", "", "f", 1);
    } catch (const std::exception& caught) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(std::string(caught.what()).rfind("boom", 0), 0u);
        return;
    }
    FAIL() << "not caught as std::exception";
}

}  // namespace
}  // namespace ovra
