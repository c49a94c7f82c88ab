#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/XmlDocument.h>

#include <pugixml.hpp>

namespace ovra {
namespace data {
namespace dom {
namespace {

pugi::xml_node nodeOf(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }

// `node` when it is an element, else the next element among its following siblings.
pugi::xml_node elementFrom(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

}  // namespace

Element Element::firstChild() const {
    const pugi::xml_node child = elementFrom(nodeOf(node_).first_child());
    return child ? Element(*document_, child.internal_object()) : Element();
}

Element Element::nextSibling() const {
    const pugi::xml_node sibling = elementFrom(nodeOf(node_).next_sibling());
    return sibling ? Element(*document_, sibling.internal_object()) : Element();
}

std::string_view Element::name() const { return nodeOf(node_).name(); }

const char* Element::attribute(const char* name) const {
    const pugi::xml_attribute attribute = nodeOf(node_).attribute(name);
    return attribute ? attribute.value() : nullptr;
}

std::size_t Element::attributes(INode::AttributeView* out, std::size_t capacity) const {
    std::size_t count = 0;
    for (pugi::xml_attribute attribute = nodeOf(node_).first_attribute(); attribute;
         attribute = attribute.next_attribute(), ++count) {
        if (count < capacity) out[count] = INode::AttributeView{attribute.name(), attribute.value()};
    }
    return count;
}

std::string Element::text() const {
    std::string text;
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

const std::string& Element::file() const { return document_->file(); }

// offset_debug() points at the element name; the start tag begins one byte earlier, at '<'.
unsigned int Element::line() const { return document_->locate(nodeOf(node_).offset_debug() - 1).line; }

unsigned int Element::column() const { return document_->locate(nodeOf(node_).offset_debug() - 1).column; }

}  // namespace dom
}  // namespace data
}  // namespace ovra
