#include <ovra/data/parser/detail/ValueParsing.h>

#include "../dotscene/RecordCollector.h"
#include "../xode/XODERecordCollector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace test {
namespace {

using data::parser::detail::parseBool;
using data::parser::detail::parseFloat;

TEST(ValueParsing, NumbersOfEveryReader) {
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
        float value = 7.0f;
        EXPECT_EQ(parseFloat(c.text, value), c.ok);
        EXPECT_FLOAT_EQ(value, c.ok ? c.value : 7.0f);
    }
}

TEST(ValueParsing, BooleansOfEveryReader) {
    const struct {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"true", true, true},   {"TRUE", true, true},   {"Yes", true, true},   {"1", true, true},
        {" yes ", true, true},  {"false", true, false}, {"False", true, false}, {"NO", true, false},
        {"0", true, false},     {"maybe", false, false}, {"", false, false},   {"2", false, false},
        {"y", false, false},    {"on", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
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
        ASSERT_TRUE(parseBool(word, expected));
        LogCapture log;

        data::parser::dotscene::DotSceneParserV1 sceneParser;
        RecordCollector sceneRecords(sceneParser);
        ASSERT_TRUE(loadText(sceneParser,
                             sceneWithNode(std::string("<entity name='e' meshFile='m.mesh' castShadows='") + word + "'/>")));
        EXPECT_EQ(sceneRecords.entities.at(0).castShadows, expected);

        data::parser::xode::XODEParserV1 xodeParser;
        XODERecordCollector xodeRecords(xodeParser);
        ASSERT_TRUE(loadXodeText(xodeParser, std::string("<xode><world><space><body name='b' enabled='") + word +
                                                 "'/></space></world></xode>"));
        EXPECT_EQ(xodeRecords.bodies.at(0).enabled, expected);
        EXPECT_TRUE(log.atLevel(4).empty());
    }
}

}  // namespace
}  // namespace test
}  // namespace ovra
