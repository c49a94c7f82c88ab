// The JSON writer of the view page: separators, escapes that keep the text safe inside a script
// element, and numbers.
#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ovra {
namespace tool {
namespace {

// The text ends up in the string handed to the constructor, so it is complete as soon as the last
// endObject returns. The chain covers the places where a comma is easily lost or doubled: after a
// closed container ("a" to "b", and "b" to "e") and before an empty array that follows null.
TEST(JsonWriter, SeparatesValuesOfNestedObjectsAndArrays) {
    std::string text;
    JsonWriter json(text);
    json.beginObject().key("a").beginArray().value(1).value(true).null().beginArray().endArray().endArray();
    json.key("b").beginObject().key("c").value("d").endObject().key("e").value(std::size_t(7)).endObject();
    EXPECT_EQ(text, R"({"a":[1,true,null,[]],"b":{"c":"d"},"e":7})");
}

TEST(JsonWriter, EscapesQuotesControlsAndWhatCouldEndAScriptElement) {
    const struct {
        const char* name;
        // Held as a std::string because the control character case gives its length, 4. Literals
        // are split after a hex escape where the next letter, b or e, is a hex digit and would
        // otherwise be read as part of the escape.
        std::string in;
        const char* out;
    } cases[] = {
        {"plain", "hull", R"("hull")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"line breaks and tab", "a\nb\rc\td", R"("a\nb\rc\td")"},
        {"other control characters",
         std::string("a\x01"
                     "b\x1f",
                     4),
         R"("a\u0001b\u001f")"},
        {"end of a script element", "</script>", R"("\u003c/script\u003e")"},
        {"ampersand", "a & b", R"("a \u0026 b")"},
        {"UTF-8 as it is",
         "b\xc3\xb6"
         "e",
         "\"b\xc3\xb6"
         "e\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        JsonWriter(text).value(c.in);
        EXPECT_EQ(text, c.out);
    }
}

// Decimals are an upper bound: 0.49999 at 4 rounds to 0.5000 and loses its trailing zeros, and
// -0.00001 rounds to zero and loses its sign too. The tie -2.25 at 1 goes to the even digit, -2.2.
// JSON has no NaN or infinity, hence null.
TEST(JsonWriter, WritesNumbersShortAndNonFiniteOnesAsNull) {
    const struct {
        double in;
        int decimals;
        const char* out;
    } cases[] = {
        {0.5, 4, "0.5"},           {3.0, 4, "3"},
        {-0.00001, 4, "0"},        {0.49999, 4, "0.5"},
        {-2.25, 1, "-2.2"},        {123456.0, 2, "123456"},
        {1e20, 4, "1e+20"},        {-7.125, 6, "-7.125"},
        {std::nan(""), 4, "null"}, {std::numeric_limits<double>::infinity(), 4, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::string text;
        JsonWriter(text).value(c.in, c.decimals);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
}  // namespace tool
}  // namespace ovra
