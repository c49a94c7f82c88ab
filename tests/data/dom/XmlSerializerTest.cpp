/*
 * Parses fixture files and in-memory strings with XmlSerializer and checks the nodes that come
 * back: names, attributes, text, file, line and column. Nodes are reached through parseFixture(),
 * which returns the root after its serializer is gone, or from a serializer the test holds itself.
 * Later tests cover deep nesting, encodings, the log line left by a failed parse, and the file
 * size limit. That limit is static state shared by all serializers, so the test that changes it
 * puts the default back. Failures are read from a LogCapture made before the parse it watches.
 */
#include <ovra/data/dom/AttributeValue.h>
#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/XmlSerializer.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ovra {
namespace data {
namespace dom {
namespace xml {
namespace {

// The macro must expand to a string literal, since it is joined to "/xml/" at compile time. The
// trailing slash lets tests append a bare file name, and makes this string usable as the directory
// case below.
const std::string kFixtures = OVRA_TEST_DATA_DIR "/xml/";

SharedPtr<INode> parseFixture(const std::string& name) {
    XmlSerializer serializer;
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a function
    // with a result cannot do. A failed parse therefore still returns, and callers check the
    // pointer before using it.
    EXPECT_TRUE(serializer.parse(kFixtures + name)) << name;
    return serializer.getDocumentNode();
}

std::vector<std::string> idsOf(const INode::NodeList& nodes) {
    std::vector<std::string> ids;
    // A node without an id shows as "name#?", so a missing attribute fails the comparison visibly
    // instead of passing as an empty one.
    for (const SharedPtr<INode>& node : nodes) ids.push_back(node->getName() + "#" + node->getAttribute("id", "?"));
    return ids;
}

TEST(XmlSerializer, DocumentNodeIsTheRootElement) {
    const SharedPtr<INode> root = parseFixture("nodes.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "Root");
    EXPECT_EQ(root->getFile(), kFixtures + "nodes.xml");
    EXPECT_EQ(root->getLine(), 3u);
    EXPECT_EQ(root->getColumn(), 1u);
}

TEST(XmlSerializer, ChildrenAreTheElementsInDocumentOrder) {
    const SharedPtr<INode> root = parseFixture("nodes.xml");
    ASSERT_TRUE(root);
    // Comparing the whole list checks order, count and spelling together: "first" occurs twice,
    // told apart by its id, and "Second" keeps its capital.
    EXPECT_EQ(idsOf(root->getNodes()), (std::vector<std::string>{"first#1", "Second#2", "first#3", "third#4"}));
    // Made once and kept: the same nodes every time.
    EXPECT_EQ(&root->getNodes(), &root->getNodes());
    // Compares the pointers, not the contents: looking up by name must hand out the same node
    // object as the list.
    EXPECT_EQ(root->getNodes()[0], root->getNodeByName("first"));
    EXPECT_TRUE(root->getNodes()[0]->getNodes().empty());
}

TEST(XmlSerializer, NodeByNameIsTheFirstExactMatch) {
    const SharedPtr<INode> root = parseFixture("nodes.xml");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->getNodeByName("first"));
    // Two children are called "first", with ids 1 and 3; id 1 shows that the earlier one wins.
    EXPECT_EQ(root->getNodeByName("first")->getAttribute("id", ""), "1");
    EXPECT_TRUE(root->getNodeByName("Second"));
    EXPECT_FALSE(root->getNodeByName("second"));
    EXPECT_FALSE(root->getNodeByName("kind"));
    EXPECT_FALSE(root->getNodeByName(""));
}

TEST(XmlSerializer, NodesKnowTheirLineAndColumn) {
    const SharedPtr<INode> root = parseFixture("nodes.xml");
    ASSERT_TRUE(root);
    const struct {
        const char* name;
        std::size_t index;
        unsigned int line;
        unsigned int column;
    } cases[] = {{"first", 0, 4, 3}, {"Second", 1, 6, 3}, {"second first", 2, 8, 3}, {"third", 3, 8, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Binding a reference is fine here because root keeps the list for as long as it lives.
        const SharedPtr<INode>& node = root->getNodes().at(c.index);
        EXPECT_EQ(node->getLine(), c.line);
        EXPECT_EQ(node->getColumn(), c.column);
    }
}

TEST(XmlSerializer, AttributesAndText) {
    const SharedPtr<INode> root = parseFixture("nodes.xml");
    ASSERT_TRUE(root);
    const SharedPtr<INode> third = root->getNodeByName("third");
    ASSERT_TRUE(third);
    EXPECT_EQ(boost::get<std::string>(third->getAttributeValue("id")), "4");
    EXPECT_TRUE(third->hasAttribute("empty"));
    // An attribute written with an empty value counts as present and has text, unlike one that is
    // absent.
    EXPECT_TRUE(third->getAttributeValue("empty").hasText());
    EXPECT_EQ(boost::get<std::string>(third->getAttributeValue("empty")), "");
    EXPECT_FALSE(third->hasAttribute("ID"));
    EXPECT_EQ(third->getAttribute("missing", "fallback"), "fallback");
    // The angle brackets belong to the text: they come back as characters and are not taken for an
    // element.
    EXPECT_EQ(root->getNodeByName("Second")->getText(), "inner <raw> text");
    EXPECT_EQ(third->getText(), "");

    // The same without copies.
    EXPECT_EQ(third->getNameView(), "third");
    ASSERT_NE(third->findAttribute("id"), nullptr);
    EXPECT_STREQ(third->findAttribute("id"), "4");
    ASSERT_NE(third->findAttribute("empty"), nullptr);
    EXPECT_STREQ(third->findAttribute("empty"), "");
    // A null pointer stands for an absent attribute, while an empty one gives a pointer to "". The
    // lookup is case-sensitive, so "ID" does not find "id".
    EXPECT_EQ(third->findAttribute("ID"), nullptr);
}

TEST(XmlSerializer, MissingAttributeThrowsWithItsLocation) {
    const SharedPtr<INode> root = parseFixture("nodes.xml");
    ASSERT_TRUE(root);
    const SharedPtr<INode> second = root->getNodeByName("Second");
    const std::string expected = kFixtures + "nodes.xml:6: element 'Second' has no attribute 'name'";

    // Fetching the missing value does not throw. The value carries the location along, and the
    // exception comes when a string is taken out of it.
    const AttributeValue value = second->getAttributeValue("name");
    EXPECT_FALSE(value.hasText());
    try {
        boost::get<std::string>(value);
        ADD_FAILURE() << "no exception";
    } catch (const boost::bad_get& error) {
        EXPECT_EQ(std::string(error.what()), expected);
    }
    try {
        boost::get<std::string>(second->getAttributeValue("name"));
        ADD_FAILURE() << "no exception";
    } catch (const MissingAttributeError& error) {
        EXPECT_EQ(std::string(error.what()), expected);
        EXPECT_EQ(error.location().element, "Second");
        EXPECT_EQ(error.location().attribute, "name");
        EXPECT_EQ(error.location().line, 6u);
    }
}

TEST(XmlSerializer, NodesKeepTheDocumentAlive) {
    SharedPtr<INode> child;
    {
        // The inner block destroys the serializer before the child is used, leaving the child as
        // the only handle the test holds on the document.
        XmlSerializer serializer;
        ASSERT_TRUE(serializer.parse(kFixtures + "nodes.xml"));
        child = serializer.getDocumentNode()->getNodeByName("Second");
    }
    ASSERT_TRUE(child);
    EXPECT_EQ(child->getName(), "Second");
    EXPECT_EQ(child->getText(), "inner <raw> text");
    EXPECT_EQ(child->getLine(), 6u);
}

// Nodes below nodes below nodes, 200,000 levels deep: making and releasing them must not recurse
// once per level.
TEST(XmlSerializer, DeepDocumentIsReleasedWithoutRecursion) {
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    XmlSerializer serializer;
    ASSERT_TRUE(serializer.parseString(text, "deep.xml"));
    SharedPtr<INode> node = serializer.getDocumentNode();
    // Starts at 1 for the root; each step down adds one, so the innermost element is reached with
    // levels equal to depth.
    int levels = 1;
    for (; !node->getNodes().empty(); ++levels) node = node->getNodes().front();
    EXPECT_EQ(levels, depth);
    // A node keeps its document alive, so this handle has to go first. Otherwise the next parse
    // would not release the deep tree, and the test would not exercise that release.
    node.reset();
    serializer.parseString("<b/>", "small.xml");  // drops the deep document
    EXPECT_EQ(serializer.getDocumentNode()->getName(), "b");
}

TEST(XmlSerializer, Latin1DeclarationIsHonoured) {
    const SharedPtr<INode> root = parseFixture("latin1.xml");
    ASSERT_TRUE(root);
    // The expected bytes are UTF-8: the accented letter, a single byte E9 in Latin-1, must come
    // out as C3 A9.
    EXPECT_EQ(root->getAttribute("name", ""), "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9");
    const SharedPtr<INode> hold = root->getNodeByName("hold");
    ASSERT_TRUE(hold);
    EXPECT_EQ(hold->getLine(), 3u);
    // The two columns differ by 2 because two accented letters stand before the element on its
    // line, each one byte in Latin-1 and two in UTF-8.
    EXPECT_EQ(hold->getColumn(), 21u);  // bytes of the file (23 once converted to UTF-8)
}

// The same two-line document in each encoding pugixml detects. Lines are found whatever the
// characters' size once converted; columns count bytes of UTF-8, characters of UTF-16 and UTF-32.
TEST(XmlSerializer, LinesAndColumnsInEveryEncoding) {
    // The attribute's characters take 2, 3 and 4 bytes in UTF-8, and the last needs a surrogate
    // pair in UTF-16. The accented letter before <b/> is what makes the columns differ: '<' is at
    // byte 4 in UTF-8 but character 3 in UTF-16 and UTF-32.
    const std::u32string text = U"<r a=\"\u00e9\u20ac\U0001F600\">\n \u00e9<b/></r>";
    auto encode = [&text](int unitSize, bool bigEndian, bool bom) {
        std::string bytes;
        auto put = [&](std::uint32_t unit) {
            for (int i = 0; i < unitSize; ++i) {
                // Big-endian output starts with the highest byte. For the unit 0x20AC in two bytes
                // the shifts are 8 then 0, giving 20 AC; little-endian gives AC 20.
                const int shift = 8 * (bigEndian ? unitSize - 1 - i : i);
                bytes.push_back(static_cast<char>((unit >> shift) & 0xFF));
            }
        };
        auto putChar = [&](char32_t c) {
            if (unitSize == 4) return put(c);
            if (c < 0x10000) return put(c);
            // Characters from 0x10000 up are split into a surrogate pair. For U+1F600 the
            // remainder is 0xF600: its upper bits give 0xD83D and its low ten bits 0xDE00.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        };
        // The mark goes through the same encoder as the text, so its bytes come out in the order
        // it announces.
        if (bom) putChar(0xFEFF);
        for (char32_t c : text) putChar(c);
        return bytes;
    };
    const std::string utf8Body = "<r a=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\n \xC3\xA9<b/></r>";
    const struct {
        const char* name;
        std::string bytes;
        unsigned int column;
    } cases[] = {
        {"utf-8", utf8Body, 4},
        {"utf-8 with BOM", "\xEF\xBB\xBF" + utf8Body, 4},
        {"utf-8 declared", "<?xml version='1.0' encoding='UTF-8'?>" + utf8Body, 4},
        {"unknown encoding read as utf-8", "<?xml version='1.0' encoding='klingon'?>" + utf8Body, 4},
        {"utf-16 le", encode(2, false, true), 3},
        {"utf-16 be", encode(2, true, true), 3},
        {"utf-16 le without BOM", encode(2, false, false), 3},
        {"utf-32 le", encode(4, false, true), 3},
        {"utf-32 be", encode(4, true, true), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlSerializer serializer;
        ASSERT_TRUE(serializer.parseString(c.bytes, c.name));
        const SharedPtr<INode> root = serializer.getDocumentNode();
        EXPECT_EQ(root->getAttribute("a", ""), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
        EXPECT_EQ(root->getLine(), 1u);
        ASSERT_TRUE(root->getNodeByName("b"));
        EXPECT_EQ(root->getNodeByName("b")->getLine(), 2u);
        EXPECT_EQ(root->getNodeByName("b")->getColumn(), c.column);
        // The element table locates its entries the same way (in place: from the name's offset).
        const ElementTable table(root->getElement());
        // Two entries, r and b: the text between them is not counted as an element.
        ASSERT_EQ(table.entries().size(), 2u);
        EXPECT_EQ(table.location(0).line, 1u);
        EXPECT_EQ(table.location(0).column, root->getColumn());
        EXPECT_EQ(table.location(1).line, 2u);
        EXPECT_EQ(table.location(1).column, c.column);
        // So does an element handle, stepped to from its parent.
        const Element b = root->getElement().firstChild();
        ASSERT_TRUE(b);
        EXPECT_EQ(b.location().line, 2u);
        EXPECT_EQ(b.location().column, c.column);
    }
}

// A FIFO in a fresh private folder under the system's temporary directory, removed with the object:
// opening it for reading would wait for a writer.
class ScratchFifo {
public:
    ScratchFifo() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovra-xml-fifo-XXXXXX").string();
        // mkdtemp() writes the unique name over the X characters, so it needs the string's own
        // writable buffer. On failure folder_ stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        EXPECT_FALSE(folder_.empty()) << pattern;
        path_ = (folder_ / "pipe.xml").string();
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    }
    ~ScratchFifo() {
        std::error_code error;
        // The overload taking an error code reports a failed removal through it, where the other
        // would throw out of a destructor.
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }
    // A copy would name the same folder, and the first of the two destroyed would remove it from
    // under the other.
    ScratchFifo(const ScratchFifo&) = delete;
    ScratchFifo& operator=(const ScratchFifo&) = delete;

    const std::string& path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

// Every failure: false, no document node, one level-3 line in "data" saying where and why.
TEST(XmlSerializer, FailuresAreLoggedOnceWithTheirLocation) {
    const ScratchFifo scratchFifo;
    const std::string& fifo = scratchFifo.path();
    const struct {
        const char* name;
        std::string file;
        std::string line;
    } cases[] = {
        {"missing file", kFixtures + "no-such-file.xml",
         kFixtures + "no-such-file.xml: XmlSerializer::parse(): cannot open file: No such file or directory"},
        {"directory", kFixtures, kFixtures + ": XmlSerializer::parse(): cannot read file: is a directory"},
        {"empty file", kFixtures + "empty.xml",
         kFixtures + "empty.xml:1:1: XmlSerializer::parse(): No document element found"},
        {"mismatched end tag", kFixtures + "malformed.xml",
         kFixtures + "malformed.xml:5:5: XmlSerializer::parse(): Start-end tags mismatch"},
        // Refused at once, not waited on or read to the limit.
        {"FIFO", fifo, fifo + ": XmlSerializer::parse(): cannot read file: it is a FIFO, not a regular file"},
        {"endless device", "/dev/zero",
         "/dev/zero: XmlSerializer::parse(): cannot read file: it is a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the comparison below sees the lines of this parse
        // alone.
        test::LogCapture log;
        XmlSerializer serializer;
        EXPECT_FALSE(serializer.parse(c.file, false));
        EXPECT_FALSE(serializer.getDocumentNode());
        // Compares the complete list, so a second line fails the test just as a wrong text, level
        // or category does.
        EXPECT_EQ(log.lines(), (std::vector<test::LogLine>{test::LogLine(3, "data", c.line)}));
    }
}

TEST(XmlSerializer, FilesLargerThanTheLimitAreRefused) {
    EXPECT_EQ(XmlSerializer::getFileSizeLimit(), XmlSerializer::kDefaultFileSizeLimit);
    const std::uintmax_t size = std::filesystem::file_size(kFixtures + "nodes.xml");
    test::LogCapture log;
    XmlSerializer serializer;
    // The limit is inclusive: a file of exactly that many bytes is read, and one byte less of
    // allowance refuses it.
    XmlSerializer::setFileSizeLimit(std::size_t(size));
    EXPECT_TRUE(serializer.parse(kFixtures + "nodes.xml"));
    XmlSerializer::setFileSizeLimit(std::size_t(size - 1));
    EXPECT_FALSE(serializer.parse(kFixtures + "nodes.xml"));
    XmlSerializer::setFileSizeLimit(XmlSerializer::kDefaultFileSizeLimit);
    // One line for two parses: the accepted one must have logged nothing.
    EXPECT_EQ(log.lines(), (std::vector<test::LogLine>{test::LogLine(
                               3, "data",
                               kFixtures + "nodes.xml: XmlSerializer::parse(): cannot read file: its " +
                                   std::to_string(size) + " bytes are larger than the limit of " +
                                   std::to_string(size - 1) + " bytes (XmlSerializer::setFileSizeLimit)")}));
    // No limit beyond what the reader can hold.
    XmlSerializer::setFileSizeLimit(~std::size_t(0));
    // Asking for the largest possible value is cut down to at most 2^30 bytes, 1 GiB.
    EXPECT_LE(XmlSerializer::getFileSizeLimit(), std::size_t(1) << 30);
    XmlSerializer::setFileSizeLimit(XmlSerializer::kDefaultFileSizeLimit);
}

TEST(XmlSerializer, FailedParseDropsTheEarlierDocument) {
    test::LogCapture log;
    XmlSerializer serializer;
    // The success comes first, so there is a document that the failed parse can be seen to drop.
    ASSERT_TRUE(serializer.parse(kFixtures + "nodes.xml"));
    EXPECT_FALSE(serializer.parse(kFixtures + "malformed.xml"));
    EXPECT_FALSE(serializer.getDocumentNode());
}

TEST(XmlSerializer, MalformedStringNamesItsSource) {
    test::LogCapture log;
    XmlSerializer serializer;
    EXPECT_FALSE(serializer.parseString("<a>\n  <b x=1/>\n</a>", "inline.xml"));
    ASSERT_EQ(log.lines().size(), 1u);
    // Column 8 of "  <b x=1/>" is the unquoted 1, just after the equals sign. The message names
    // parseString(), not parse(), as the caller.
    EXPECT_EQ(std::get<2>(log.lines()[0]),
              "inline.xml:2:8: XmlSerializer::parseString(): Error parsing element attribute");
}

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
