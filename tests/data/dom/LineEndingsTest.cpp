#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Lines of every length (some longer than 254 bytes, some empty), hundreds of them, asked for in
// document order and out of it, in files read in place and in files read from a copy.
TEST(LineEndings, LongAndManyLinesAreLocatedInAnyOrder) {
    const struct {
        const char* name;
        const char* declaration;
        const char* eol;
        bool utf16;
    } cases[] = {
        {"UTF-8 LF", "", "\n", false},
        {"UTF-8 CRLF", "", "\r\n", false},
        {"Latin-1 LF", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\n", false},
        {"Latin-1 CRLF", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\r\n", false},
        {"UTF-16 CRLF", "", "\r\n", true},
    };
    constexpr int kElements = 300;
    // The first ten lines are about as long as a step kept in a byte can be (a CRLF's LF lengthens
    // its line by one once it is seen).
    auto padding = [](int i) { return std::size_t(i < 10 ? 245 + i : i * 37 % 600); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Line 1: the declaration and <r>; element i on line 2 + 2i after its padding; a blank line
        // between elements.
        std::string text = std::string(c.declaration) + "<r>";
        for (int i = 0; i < kElements; ++i) text += c.eol + std::string(padding(i), ' ') + "<e/>" + c.eol;
        text += "</r>";
        if (c.utf16) {
            std::string wide = "\xFF\xFE";
            for (char ch : text) wide += std::string{ch, '\0'};
            text = wide;
        }
        xml::XmlSerializer serializer;
        ASSERT_TRUE(serializer.parseString(text, "lines.xml"));
        std::vector<Element> elements;
        for (Element e = serializer.getDocumentNode()->getElement().firstChild(); e; e = e.nextSibling())
            elements.push_back(e);
        ASSERT_EQ(elements.size(), std::size_t(kElements));
        // Lookups continue from the previous answer: in order, backwards, the same one twice, and
        // jumps forward past many lines or back to an earlier block.
        const struct {
            const char* name;
            int (*element)(int k);
        } orders[] = {
            {"forwards", [](int k) { return k; }},
            {"backwards", [](int k) { return kElements - 1 - k; }},
            {"each twice", [](int k) { return k / 2; }},
            {"jumps of 7", [](int k) { return k * 7 % kElements; }},
            {"jumps of 83", [](int k) { return k * 83 % kElements; }},
            {"near the end and back", [](int k) { return k % 2 == 0 ? kElements - 1 - k / 2 : k / 2; }},
        };
        for (const auto& order : orders) {
            for (int k = 0; k < kElements; ++k) {
                const int i = order.element(k);
                const Element::Location at = elements[std::size_t(i)].location();
                EXPECT_EQ(at.line, unsigned(2 + 2 * i)) << "element " << i << ", " << order.name;
                EXPECT_EQ(at.column, unsigned(padding(i) + 1)) << "element " << i << ", " << order.name;
            }
        }
    }
}

// A file is read 256 KiB at a time and its lines found piece by piece as it is read: a break at
// the end of a piece, a CRLF split between two pieces, a byte-order mark, and files of one piece,
// several pieces or a size just past one, are located as the same text given as a string.
TEST(LineEndings, AFileReadPieceByPieceIsLocatedAsTheSameText) {
    constexpr std::size_t kPiece = 256 * 1024;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ovra-lines-" + std::to_string(::getpid()) + ".xml")).string();
    auto locationsOf = [](xml::XmlSerializer& serializer) {
        std::vector<std::pair<unsigned, unsigned>> at;
        for (Element e = serializer.getDocumentNode()->getElement().firstChild(); e; e = e.nextSibling())
            at.emplace_back(e.location().line, e.location().column);
        return at;
    };
    const struct {
        const char* name;
        const char* eol;
        const char* start;  // before <r>
        std::size_t size;   // about the file's size
    } cases[] = {
        {"LF, one piece", "\n", "", 1000},
        {"CRLF, several pieces", "\r\n", "", 3 * kPiece + 100},
        {"CR, several pieces", "\r", "", 2 * kPiece + 7},
        {"mixed, with a byte-order mark", "\r\n\r\n\r", "\xEF\xBB\xBF", 2 * kPiece},
        {"LF, just past one piece", "\n", "", kPiece + 1},
    };
    for (const auto& c : cases) {
        const std::string eol = c.eol;
        for (std::size_t shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE(std::string(c.name) + ", a break " + std::to_string(shift) + " bytes before a piece ends");
            // Elements on lines of varying length.
            std::string text = std::string(c.start) + "<r>";
            for (int i = 0; text.size() < c.size; ++i) {
                // Near a piece's end, the line's break starts `shift` bytes before the piece's last byte.
                const std::size_t toEnd = kPiece - text.size() % kPiece;
                const std::size_t pad = toEnd >= 5 + shift && toEnd < 400 ? toEnd - 5 - shift : std::size_t(i * 37 % 300);
                text += std::string(pad, ' ') + "<e/>" + eol;
            }
            text += "</r>";
            std::ofstream(path, std::ios::binary) << text;
            xml::XmlSerializer fromFile;
            ASSERT_TRUE(fromFile.parse(path));
            xml::XmlSerializer fromText;
            ASSERT_TRUE(fromText.parseString(text, "lines.xml"));
            const auto expected = locationsOf(fromText);
            EXPECT_GT(expected.size(), 3u);
            EXPECT_EQ(locationsOf(fromFile), expected);
        }
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace dom
}  // namespace data
}  // namespace ovra
