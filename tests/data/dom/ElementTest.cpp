#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/TreeLayout.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ovra {
namespace data {
namespace dom {
namespace {

// Everything a reader can ask of an element and those below it, one line each, as the element
// handle answers.
void describe(const Element& element, std::ostringstream& out, int depth = 0) {
    const Element::Location at = element.location();
    out << std::string(2 * depth, ' ') << element.name() << " @" << at.line << ':' << at.column << " ["
        << element.text() << ']';
    INode::AttributeView views[4];
    const std::size_t count = element.attributes(views, 4);
    out << " (" << count << ')';
    for (std::size_t i = 0; i < count && i < 4; ++i) out << ' ' << views[i].name << '=' << views[i].value;
    const char* last = count > 0 ? element.attribute(count <= 4 ? views[count - 1].name : "a19") : nullptr;
    out << " last=" << (last != nullptr ? last : "-") << " missing=" << (element.attribute("zz") != nullptr) << '\n';
    for (Element child = element.firstChild(); child; child = child.nextSibling()) {
        if (element.firstChildNamed(child.name()) == child) out << std::string(2 * depth + 2, ' ') << "first of its name\n";
        describe(child, out, depth + 1);
    }
}

// The same questions asked of the document's nodes, which read pugixml through its accessors.
void describe(const INode& node, std::ostringstream& out, int depth = 0) {
    out << std::string(2 * depth, ' ') << node.getNameView() << " @" << node.getLine() << ':' << node.getColumn()
        << " [" << node.getText() << ']';
    INode::AttributeView views[4];
    const std::size_t count = node.getAttributes(views, 4);
    out << " (" << count << ')';
    for (std::size_t i = 0; i < count && i < 4; ++i) out << ' ' << views[i].name << '=' << views[i].value;
    const char* last = count > 0 ? node.findAttribute(count <= 4 ? views[count - 1].name : "a19") : nullptr;
    out << " last=" << (last != nullptr ? last : "-") << " missing=" << (node.findAttribute("zz") != nullptr) << '\n';
    for (const SharedPtr<INode>& child : node.getNodes()) {
        if (node.getNodeByName(child->getName()) == child) out << std::string(2 * depth + 2, ' ') << "first of its name\n";
        describe(*child, out, depth + 1);
    }
}

std::string manyAttributes() {
    std::string element = "<many";
    for (int i = 0; i < 20; ++i) element += " a" + std::to_string(i) + "='" + std::to_string(i * i) + "'";
    return element + "/>";
}

std::string utf16(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

// Elements stepped through the parsed tree directly and through pugixml's accessors answer alike,
// and as the document's nodes do: names, attributes (escaped, more than fit, absent), text between
// children, CDATA, comments and declarations left out of the tree, line endings, other encodings.
TEST(Element, StepsThroughTheTreeAsTheDocumentNodesDo) {
    const std::string nested =
        "<?xml version='1.0'?>\n<!-- a comment -->\n<scene a='1' b=\"two\">\n  text<nodes>\n"
        "    <node name='n&amp;1'><position x='1' y='2' z='3'/><![CDATA[raw <data>]]></node>\n"
        "    <node name='n2'/><?pi here?><node/>\n  </nodes>tail\n</scene>";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"nested, text and CDATA", nested},
        {"CRLF", "<a>\r\n <b x='\r\n1'/>\r\n <b/>\r\n</a>"},
        {"more attributes than fit", "<r>\n" + manyAttributes() + "\n</r>"},
        {"a single empty element", "<only/>"},
        {"siblings of one name", "<r><s i='1'/><s i='2'/><t/><s i='3'/></r>"},
        {"UTF-16, read from a copy", utf16("<r>\n <e k='v'>x</e>\n</r>")},
        {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r v='\xE9'>\n<e/></r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xml::XmlSerializer serializer;
        ASSERT_TRUE(serializer.parseString(c.text, "element.xml"));
        const SharedPtr<INode> root = serializer.getDocumentNode();
        std::ostringstream nodes;
        describe(*root, nodes);
        for (const bool direct : {true, false}) {
            SCOPED_TRACE(direct ? "through the layout" : "through the accessors");
            detail::useTreeLayout(direct);
            std::ostringstream elements;
            describe(root->getElement(), elements);
            EXPECT_EQ(elements.str(), nodes.str());
        }
        detail::useTreeLayout(true);
    }
}

// The library is built against a pugixml whose nodes it reads directly: if this fails, every
// reader still works, through the accessors, but at twice the cost of a walk.
TEST(Element, ThePugixmlInUseIsReadDirectly) {
    EXPECT_TRUE(detail::treeLayoutMatches());
    xml::XmlSerializer serializer;
    ASSERT_TRUE(serializer.parseString("<r/>", "r.xml"));
    EXPECT_TRUE(detail::treeLayoutUsed);
}

// The element table lays out what the element steps find, in the same order, whichever way the
// tree is read.
TEST(Element, TheElementTableListsWhatTheStepsFind) {
    const std::string text = "<r a='1'>\n<s>" + manyAttributes() + "<t/></s>text<u b='2' c='3'/>\n</r>";
    xml::XmlSerializer serializer;
    ASSERT_TRUE(serializer.parseString(text, "table.xml"));
    const Element root = serializer.getDocumentNode()->getElement();
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "through the layout" : "through the accessors");
        detail::useTreeLayout(direct);
        const ElementTable table(root);
        std::ostringstream listed;
        for (std::uint32_t i = 0; i < table.entries().size(); ++i) {
            const ElementTable::Entry& entry = table.entries()[i];
            listed << std::string(entry.name, entry.nameSize) << " end=" << entry.end << " @" << table.location(i).line;
            for (std::uint32_t a = 0; a < entry.attributeCount; ++a) {
                const INode::AttributeView& view = table.attributes()[entry.firstAttribute + a];
                listed << ' ' << view.name << '=' << view.value;
            }
            listed << '\n';
        }
        std::string expected = "r end=5 @1 a=1\ns end=4 @2\nmany end=3 @2";
        for (int i = 0; i < 20; ++i) expected += " a" + std::to_string(i) + "=" + std::to_string(i * i);
        expected += "\nt end=4 @2\nu end=5 @2 b=2 c=3\n";
        EXPECT_EQ(listed.str(), expected);
    }
    detail::useTreeLayout(true);
}

}  // namespace
}  // namespace dom
}  // namespace data
}  // namespace ovra
