/*
 * Checks how numbers and booleans are read from text, first through parseFloat(), parseFloatText()
 * and parseBool() directly, then through whole scenes loaded by the dotScene and XODE parsers. The
 * direct tests compare the float readers with std::from_chars and strtod bit for bit, since a
 * faster way of reading must not change a result. The scene tests use parseFloat() and parseBool()
 * as their reference, so they build on the direct ones. Two of them also switch the tree layout, a
 * setting that outlives the call, and set it to true again at the end.
 */
#include <ovra/data/parser/detail/ValueParsing.h>

#include "../dotscene/RecordCollector.h"
#include "../xode/XODERecordCollector.h"
#include "support/LogCapture.h"

#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>
#include <ovra/data/dom/TreeLayout.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace ovra {
namespace test {
namespace {

using data::parser::detail::parseBool;
using data::parser::detail::parseFloat;
using data::parser::detail::parseFloatText;

TEST(ValueParsing, NumbersOfEveryReader) {
    // The two range cases differ in kind: 1e-60 fits a double and narrows to zero, which is
    // accepted, while 1e39 fits a double but exceeds the largest float, about 3.4e38, and is
    // refused.
    const struct {
        const char* name;
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"plain", "-12.5", true, -12.5f},
        {"blanks and plus", "  +0.25\t", true, 0.25f},
        {"exponent", "1e-3", true, 0.001f},
        {"many digits", "3.14159265358979", true, 3.14159265f},
        {"below the float range is zero", "1e-60", true, 0.0f},
        {"beyond the float range", "1e39", false, 0.0f},
        {"not a number", "nan", false, 0.0f},
        {"infinity", "inf", false, 0.0f},
        {"trailing text", "1.5m", false, 0.0f},
        {"decimal comma", "1,5", false, 0.0f},
        {"empty", "", false, 0.0f},
        {"only blanks", "   ", false, 0.0f},
        {"lone sign", "-", false, 0.0f},
        {"two numbers", "1 2", false, 0.0f},
        {"hexadecimal", "0x10", false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is a marker that no case expects: finding it after a refusal shows that the output was
        // left alone.
        float value = 7.0f;
        EXPECT_EQ(parseFloat(c.text, value), c.ok);
        EXPECT_FLOAT_EQ(value, c.ok ? c.value : 7.0f);
        float fromText = 7.0f;
        EXPECT_EQ(parseFloatText(c.text, fromText), c.ok);
        // The line above allows a small rounding difference from the table, but the two readers
        // must agree with each other exactly.
        EXPECT_EQ(value, fromText);
    }
}

// What every reader has always read: the text as a double by std::from_chars, then narrowed.
bool readThroughFromChars(const std::string& text, float& out) {
    double value = 0.0;
    // from_chars takes neither leading blanks nor a leading '+', so this reference suits only
    // texts without them, as are those of the test below.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The pointer must have reached the end. "1.2.3" yields 1.2 without an error and is refused
    // because ".3" is left over.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    // from_chars also accepts "nan" and "inf", hence the first check. The range is tested on the
    // double, before the cast, because converting a double beyond the float range is undefined.
    // The largest float itself passes, as the comparison is strict.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) return false;
    // The value is rounded twice, to a double and then to a float. A direct conversion from text
    // to float could differ in the last bit, so the readers are held to this two-step result.
    out = static_cast<float>(value);
    return true;
}

// Plain decimals take a shorter way; they must come out as the same float, bit for bit, at every
// length and rounding boundary, and the texts beside that way must still be read the long way.
TEST(ValueParsing, PlainDecimalsReadExactlyAsBefore) {
    // Many of these sit on rounding boundaries. 16777217 is 2^24 + 1, which a float cannot hold,
    // so it becomes 16777216; 9007199254740993 is 2^53 + 1, the first whole number a double cannot
    // hold. Others are malformed, such as "--1" and ".", and must be refused by both sides.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "1.",
                                      ".5",
                                      "00012.5000",
                                      "0.1",
                                      "0.3",
                                      "16777217",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "123456789012345678901",
                                      "0.00000000000000000000001",
                                      "1.0000000000000000000000001",
                                      "340282346638528859811704183484516925440",
                                      "0.000000000000000000000000000000000000001175494",
                                      "-.5",
                                      "--1",
                                      "-",
                                      ".",
                                      "1.2.3",
                                      "1e5",
                                      "0.923880",
                                      "-3.000000",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.1234567890123456789",
                                      "9007199254740992.5",
                                      "1\xc3\xa9",
                                      "\xb1",
                                      // At the length where the digits are no longer counted
                                      // as at most 15 (15, 16 and 17 characters), about 2^53.
                                      "900719925474099",
                                      "-90071992547409",
                                      "9007199254740991",
                                      "-9007199254740993",
                                      "99999999999999.9",
                                      "-9999999999999.99",
                                      "900719925474099.3",
                                      "900719925474099.1",
                                      "-90071992547409.93",
                                      "0.000000000000000",
                                      "-0.00000000000000000",
                                      "-0.000000",
                                      "1234567890123456789.5",
                                      "0.9999999999999999999",
                                      "-0.99999999999999999999"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(13);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        // One to ten digits before the point and none to thirteen after it, so the texts have from
        // 1 to 23 digits and fall on both sides of what a double holds exactly.
        const int integerDigits = 1 + int(random() % 10);
        const int fractionDigits = int(random() % 14);
        for (int d = 0; d < integerDigits; ++d) text += char('0' + random() % 10);
        // Without fraction digits the point is left out too, giving plain whole numbers.
        if (fractionDigits > 0) text += '.';
        for (int d = 0; d < fractionDigits; ++d) text += char('0' + random() % 10);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        float expected = 7.0f;
        float value = 7.0f;
        const bool expectedOk = readThroughFromChars(text, expected);
        ASSERT_EQ(parseFloat(text, value), expectedOk);
        // Comparing bytes tells -0 from 0, which == would not. After a refusal both sides still
        // hold 7, so the same line also checks that the output was not touched.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " against " << expected;
        float fromText = 7.0f;
        ASSERT_EQ(parseFloatText(text.c_str(), fromText), expectedOk);
        EXPECT_EQ(std::memcmp(&fromText, &expected, sizeof fromText), 0) << fromText << " against " << expected;
    }
}

// Exporter-shaped and awkward texts: where strtod reads the whole text, both readers give strtod's
// double narrowed to a float, bit for bit; the readers' own refusals (nan, inf, hexadecimal, junk
// after the number, beyond the float range) and acceptances (blanks, '+') stay as they were.
TEST(ValueParsing, NumbersRoundTripAsStrtodReadsThem) {
    // The flag is written out here rather than taken from strtod, which accepts texts the readers
    // refuse, such as "nan", "inf" and "0x10". The pair 3.4028234e38 and 3.4028236e38 lies just
    // below and just above the largest float.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"0", true},
                 {"-0", true},
                 {"0.000000", true},
                 {"1.000000", true},
                 {"-1.000000", true},
                 {"0.382683", true},
                 {"0.923880", true},
                 {"-12.500000", true},
                 {"1234567.1234567", true},
                 {"1234567.12345678", true},
                 {"12345678.1234567", true},
                 {"0.0000001", true},
                 {"-9999999.9999999", true},
                 {"00000.5", true},
                 {"007", true},
                 {"3.14159265358979323846264338327950288", true},
                 {"16777217", true},
                 {"0.1", true},
                 {"1e5", true},
                 {"1.5e-3", true},
                 {"-2.5E+2", true},
                 {"3.4028234e38", true},
                 {"3.4028236e38", false},
                 {"1e-60", true},
                 {"1.", true},
                 {".5", true},
                 {"-.5", true},
                 {"+1.5", true},
                 {" 1.5", true},
                 {"1.5\t", true},
                 {"1e39", false},
                 {"-1e39", false},
                 {"nan", false},
                 {"NaN", false},
                 {"inf", false},
                 {"-inf", false},
                 {"infinity", false},
                 {"0x10", false},
                 {"1.5m", false},
                 {"1.5 2", false},
                 {"1,5", false},
                 {"1.2.3", false},
                 {"1..2", false},
                 {"--1", false},
                 {"-", false},
                 {".", false},
                 {"", false},
                 {"e5", false},
                 {"\xb1", false},
                 {"1\xc3\xa9", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        float value = 7.0f;
        float fromText = 7.0f;
        ASSERT_EQ(parseFloat(c.text, value), c.ok);
        ASSERT_EQ(parseFloatText(c.text, fromText), c.ok);
        EXPECT_EQ(std::memcmp(&value, &fromText, sizeof value), 0);
        if (!c.ok) {
            EXPECT_EQ(value, 7.0f);  // untouched
            // Refused texts stop here, since strtod may well read them and has nothing to say
            // about the readers' rules.
            continue;
        }
        const char* start = c.text;
        while (*start == ' ' || *start == '\t' || *start == '+') ++start;
        char* end = nullptr;
        // strtod uses the decimal point of the current C locale, so the comparison holds while
        // that is '.'.
        const float expected = static_cast<float>(std::strtod(start, &end));
        while (*end == ' ' || *end == '\t') ++end;
        // Makes sure the reference is a fair one: apart from trailing blanks, strtod must have
        // used the whole text, or its value would stand for just a part of it.
        ASSERT_EQ(*end, '\0');
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " against " << expected;
    }
}

// A vector's and a quaternion's numbers are read each in its own place: every place reads every
// text as parseFloat() does, bit for bit, and a text that is no number is reported at its own
// attribute, the others still read.
TEST(ValueParsing, EveryPlaceOfAVectorAndARotationReadsAsParseFloat) {
    const char* const texts[] = {"0",         "-0",       "1.5",      "-1.000000", "0.923880", "+2",
                                 " 3",        "4 ",       ".5",       "5.",        "1e3",      "-2.5E-2",
                                 "16777217",  "0.1",      "123456789.123456789",   "900719925474099.3",
                                 "nan",       "inf",      "-inf",     "1e39",      "abc",      "",
                                 "1.5.2",     "--1",      "-",        "1,5"};
    const char* const vectorNames[] = {"x", "y", "z"};
    const char* const rotationNames[] = {"qw", "qx", "qy", "qz"};
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "through the tree" : "through the accessors");
        // Both ways of reaching the attributes must give the same values and the same messages, so
        // all texts run through each.
        data::dom::detail::useTreeLayout(direct);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string("\"") + text + "\"");
            float number = 0.0f;
            // parseFloat() decides both what the scene must contain and whether it may load at
            // all. When it refuses, number is not used.
            const bool ok = parseFloat(text, number);
            for (int place = 0; place < 7; ++place) {
                // Places 0 to 2 are x, y, z and places 3 to 6 are qw, qx, qy, qz. Place 4, for
                // example, is rotationNames[1], "qx".
                const bool inVector = place < 3;
                const char* name = inVector ? vectorNames[place] : rotationNames[place - 3];
                SCOPED_TRACE(name);
                // The other places hold plain decimals of their own.
                std::string position = "<position x='0.25' y='-7' z='3.000000'/>";
                std::string rotation = "<rotation qw='0.5' qx='-0.5' qy='0.5' qz='0.5'/>";
                std::string& element = inVector ? position : rotation;
                // The blank in front makes the search match a whole attribute name and not the end
                // of a longer one.
                const std::string attribute = std::string(" ") + name + "='";
                // Points just behind the opening quote. The replacement runs from there to the
                // closing quote, so for y the text "-7" gives way to the text under test and the
                // rest of the element stays as it was.
                const std::size_t at = element.find(attribute) + attribute.size();
                element.replace(at, element.find('\'', at) - at, text);
                LogCapture log;
                data::parser::dotscene::DotSceneParserV1 parser;
                RecordCollector records(parser);
                // A single bad number makes the whole load fail, and a good one must not.
                ASSERT_EQ(loadText(parser, sceneWithNode(position + rotation)), ok);
                if (!ok) {
                    const std::string reporter = inVector ? "readVector" : "readRotation";
                    const std::string tag = inVector ? "position" : "rotation";
                    const std::string head = sceneWithNode("");
                    // In the empty scene, </node> stands where the node's content would begin.
                    // find() counts from 0 and columns from 1, hence the + 1. The rotation follows
                    // the position element, so its column is further along by that element's
                    // length. The column is that of the element; the message names the attribute.
                    const std::size_t column = head.find("</node>") + 1 + (inVector ? 0 : position.size());
                    const std::string line = "test.scene:1:" + std::to_string(column) +
                                             ": DotSceneParserV1::" + reporter + "(): attribute '" + name + "' of <" +
                                             tag + "> is not a number: \"" + text + "\"";
                    // Exactly one level-3 line: the plain decimals in the other six places must
                    // not be reported.
                    EXPECT_EQ(log.atLevel(3), (std::vector<LogLine>{{3, "loader.dotscene", line}}));
                    continue;
                }
                ASSERT_EQ(records.nodes.size(), 1u);
                const DotSceneParser::NodeDesc& node = records.nodes[0];
                // The same numbers as in the two elements above; the place under test is then
                // overwritten with the reference value. Changing one side means changing the
                // other.
                Vector3 expectedPosition(0.25f, -7.0f, 3.0f);
                Quaternion expectedRotation(0.5f, -0.5f, 0.5f, 0.5f);
                // In the order of the names, with w ahead of x, y and z, so that place 3 is qw.
                float* const places[] = {&expectedPosition.x, &expectedPosition.y, &expectedPosition.z,
                                         &expectedRotation.w, &expectedRotation.x, &expectedRotation.y,
                                         &expectedRotation.z};
                *places[place] = number;
                // The parser delivers a normalised rotation, so the expected one takes the same
                // step. With qw at 1.5 the length is the square root of 3, and all four parts
                // change, not just the one under test.
                expectedRotation = expectedRotation.normalisedCopy();
                // Bytes again, so that "-0" must arrive as negative zero.
                EXPECT_EQ(std::memcmp(&node.position, &expectedPosition, sizeof expectedPosition), 0);
                EXPECT_EQ(std::memcmp(&node.orientation, &expectedRotation, sizeof expectedRotation), 0);
            }
        }
    }
    // The loop ends with the layout switched to false, and the setting would otherwise carry over
    // into later tests.
    data::dom::detail::useTreeLayout(true);
}

// Several bad numbers of one element are each reported, in the order of the element's names.
TEST(ValueParsing, EveryBadNumberOfAnElementIsReported) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "through the tree" : "through the accessors");
        data::dom::detail::useTreeLayout(direct);
        LogCapture log;
        data::parser::dotscene::DotSceneParserV1 parser;
        RecordCollector records(parser);
        // The attributes are deliberately out of order: z is written before y and qz before qw,
        // yet the messages follow x, y, z and qw, qx, qy, qz. A bad position must not keep the
        // rotation from being read and reported.
        EXPECT_FALSE(loadText(parser, sceneWithNode("<position z='z' x='1' y='why'/>"
                                                    "<rotation qz='?' qw='w' qx='0.5' qy='0.5'/>")));
        std::vector<std::string> messages;
        for (const LogLine& line : log.atLevel(3)) {
            const std::string& text = std::get<2>(line);
            // Drops the location and the method name up to "(): ", four characters, leaving just
            // the wording to compare.
            messages.push_back(text.substr(text.find("(): ") + 4));
        }
        EXPECT_EQ(messages, (std::vector<std::string>{"attribute 'y' of <position> is not a number: \"why\"",
                                                      "attribute 'z' of <position> is not a number: \"z\"",
                                                      "attribute 'qw' of <rotation> is not a number: \"w\"",
                                                      "attribute 'qz' of <rotation> is not a number: \"?\""}));
        // A refused scene hands over no records at all, not even the node whose other numbers were
        // good.
        EXPECT_TRUE(records.order.empty());
    }
    data::dom::detail::useTreeLayout(true);
}

TEST(ValueParsing, BooleansOfEveryReader) {
    // Case does not matter and blanks around the word are dropped, but the list of words is
    // closed: "y", "on" and "2" are refused rather than guessed at.
    const struct {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"true", true, true},  {"TRUE", true, true},    {"Yes", true, true},    {"1", true, true},
        {" yes ", true, true}, {"false", true, false},  {"False", true, false}, {"NO", true, false},
        {"0", true, false},    {"maybe", false, false}, {"", false, false},     {"2", false, false},
        {"y", false, false},   {"on", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected value, so a reader that reports success without
        // writing the result is caught.
        bool value = !c.value;
        EXPECT_EQ(parseBool(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// The two scene readers take the same words.
TEST(ValueParsing, BothReadersTakeTheSameBooleans) {
    for (const char* word : {"yes", "No", "TRUE", "false", "1", "0"}) {
        SCOPED_TRACE(word);
        bool expected = false;
        // parseBool() sets the expectation for both formats, so the test checks that they agree
        // with it and thereby with each other.
        ASSERT_TRUE(parseBool(word, expected));
        LogCapture log;

        data::parser::dotscene::DotSceneParserV1 sceneParser;
        // The collector is tied to the parser before loading, so that it is there to receive the
        // records.
        RecordCollector sceneRecords(sceneParser);
        ASSERT_TRUE(
            loadText(sceneParser,
                     sceneWithNode(std::string("<entity name='e' meshFile='m.mesh' castShadows='") + word + "'/>")));
        // at() throws when no entity was recorded, which fails the test instead of reading past
        // the end of an empty list.
        EXPECT_EQ(sceneRecords.entities.at(0).castShadows, expected);

        data::parser::xode::XODEParserV1 xodeParser;
        XODERecordCollector xodeRecords(xodeParser);
        // The same word in the other format, as the enabled attribute of a body.
        ASSERT_TRUE(loadXodeText(xodeParser, std::string("<xode><world><space><body name='b' enabled='") + word +
                                                 "'/></space></world></xode>"));
        EXPECT_EQ(xodeRecords.bodies.at(0).enabled, expected);
        // The one capture spans both loads, so a level-4 line from either reader fails here.
        EXPECT_TRUE(log.atLevel(4).empty());
    }
}

}  // namespace
}  // namespace test
}  // namespace ovra
