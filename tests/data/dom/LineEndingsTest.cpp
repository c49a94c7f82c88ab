#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace data {
namespace dom {
namespace {

// LF, CR and CRLF each end one line, in UTF-8 read in place and in encodings read from a copy.
TEST(LineEndings, EveryKindCountsOneLine) {
    const struct {
        const char* name;
        const char* declaration;
        const char* eol;
    } cases[] = {
        {"LF", "", "\n"},
        {"CR", "", "\r"},
        {"CRLF", "", "\r\n"},
        {"mixed CR then LF", "", "\r\n\r"},  // CRLF, then a lone CR: two lines
        {"Latin-1 LF", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\n"},
        {"Latin-1 CR", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\r"},
        {"Latin-1 CRLF", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string eol = c.eol;
        const unsigned int linesPerBreak = eol == "\r\n\r" ? 2 : 1;
        const std::string text = std::string(c.declaration) + eol + "<a>" + eol + "<b/>" + eol + "  <c/>" + eol + "</a>";
        xml::XmlSerializer serializer;
        ASSERT_TRUE(serializer.parseString(text, "eol.xml"));
        const SharedPtr<INode> root = serializer.getDocumentNode();
        ASSERT_TRUE(root);
        const SharedPtr<INode> c2 = root->getNodeByName("c");
        ASSERT_TRUE(c2);
        EXPECT_EQ(root->getLine(), 1 + linesPerBreak);
        EXPECT_EQ(c2->getLine(), 1 + 3 * linesPerBreak);
        EXPECT_EQ(c2->getColumn(), 3u);
        const ElementTable table(root->getElement());  // a, b, c
        ASSERT_EQ(table.entries().size(), 3u);
        EXPECT_EQ(table.location(0).line, 1 + linesPerBreak);
        EXPECT_EQ(table.location(2).line, 1 + 3 * linesPerBreak);
        EXPECT_EQ(table.location(2).column, 3u);
    }
}

// Line breaks are found in runs of bytes: a break at any place in a run, a CRLF split between two
// runs, and a lone CR or a CRLF as the very last bytes each count as in the middle of a file.
TEST(LineEndings, BreaksAtEveryPlaceOfARunCountOnce) {
    for (const char* eol : {"\n", "\r", "\r\n"}) {
        for (std::size_t pad = 0; pad < 140; ++pad) {
            SCOPED_TRACE(std::string(eol == std::string("\n") ? "LF" : eol == std::string("\r") ? "CR" : "CRLF") +
                         " after " + std::to_string(pad) + " bytes");
            // Line 1: "<a>" and the padding; line 2: "<b/>"; line 3: " <c/></a>"; a last break.
            const std::string text = "<a>" + std::string(pad, ' ') + eol + "<b/>" + eol + " <c/></a>" + eol;
            xml::XmlSerializer serializer;
            ASSERT_TRUE(serializer.parseString(text, "runs.xml"));
            const Element a = serializer.getDocumentNode()->getElement();
            const Element b = a.firstChild();
            ASSERT_TRUE(b);
            EXPECT_EQ(b.location().line, 2u);
            EXPECT_EQ(b.location().column, 1u);
            const Element c = b.nextSibling();
            ASSERT_TRUE(c);
            EXPECT_EQ(c.location().line, 3u);
            EXPECT_EQ(c.location().column, 2u);
        }
    }
}

}  // namespace
}  // namespace dom
}  // namespace data
}  // namespace ovra
