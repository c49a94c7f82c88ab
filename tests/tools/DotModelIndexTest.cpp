// The tool's index of a dotModel file: every template found by name as the model manager finds it
// (the first definition of a name counts), and the line of each element.
#include "DotModelIndex.h"

#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace tool {
namespace {

// Enough templates for many names to share slots of the index; every seventh name comes again, written in
// capitals, and that later definition is the repeated one.
TEST(DotModelIndex, FindsTheFirstDefinitionOfEveryNameWhateverItsCase) {
    const int count = 5000;
    std::string text = "<models>\n";
    for (int i = 0; i < count; ++i) {
        text += "<model name=\"Tpl" + std::to_string(i) + "\"><component name=\"c\" type=\"t/x\">\n";
        text += "<parameter name=\"file\" value=\"a\"/>\n<parameter name=\"file\" value=\"b\"/></component></model>\n";
        if (i % 7 == 0) text += "<model name=\"TPL" + std::to_string(i) + "\"/>\n";
    }
    text += "</models>\n";
    const std::string file = test::makeScratchDirectory("dotmodel-index") + "/many.model";
    test::writeFile(file, text);

    const auto index = readDotModelIndex(file);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->templates.size(), std::size_t(count + (count + 6) / 7));
    EXPECT_EQ(index->names().size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const TemplateEntry* entry = index->find("tPL" + std::to_string(i));
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->name, "tpl" + std::to_string(i));
        EXPECT_FALSE(entry->repeated);
        ASSERT_EQ(entry->components.size(), 1u);
        // The last parameter element of a name is the one that counts.
        EXPECT_EQ(entry->parameterLine(0, "file"), entry->components[0].line + 2);
        EXPECT_EQ(entry->parameterLine(0, "other"), entry->components[0].line);
    }
    std::size_t repeated = 0;
    for (const TemplateEntry& entry : index->templates) repeated += entry.repeated;
    EXPECT_EQ(repeated, std::size_t((count + 6) / 7));
    EXPECT_EQ(index->find("tpl" + std::to_string(count)), nullptr);
    EXPECT_EQ(index->find(""), nullptr);
}

}  // namespace
}  // namespace tool
}  // namespace ovra
