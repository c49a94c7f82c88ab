#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/XmlDocument.h>

#include <pugixml.hpp>

namespace ovra {
namespace data {
namespace dom {
namespace {

pugi::xml_node nodeOf(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }

// `node` when it is an element, else the next element among its following siblings.
pugi::xml_node elementAmong(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

}  // namespace

std::string Element::text() const {
    std::string text;
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

const std::string& Element::file() const { return document_->file(); }

unsigned int Element::line() const { return location().line; }

unsigned int Element::column() const { return location().column; }

Element::Location Element::location() const {
    // The start tag begins one byte before the name, at '<'. A name in the parse buffer gives its
    // offset without asking the tree (offset_debug() reads the node's memory page header).
    const std::ptrdiff_t name = document_->offsetOf(nameText());
    if (name <= 0) return locationFromTree();
    const xml::XmlDocument::Position position = document_->locateInPlace(static_cast<std::uint32_t>(name - 1));
    return Location{position.line, position.column};
}

Element::Location Element::locationFromTree() const {
    const xml::XmlDocument::Position position = document_->locate(nodeOf(node_).offset_debug() - 1);
    return Location{position.line, position.column};
}

Element Element::firstChildByAccessors() const {
    return Element(*document_, elementAmong(nodeOf(node_).first_child()).internal_object());
}

Element Element::nextSiblingByAccessors() const {
    return Element(*document_, elementAmong(nodeOf(node_).next_sibling()).internal_object());
}

const char* Element::nameByAccessors() const { return nodeOf(node_).name(); }

const char* Element::attributeByAccessors(const char* name) const {
    const pugi::xml_attribute attribute = nodeOf(node_).attribute(name);
    return attribute ? attribute.value() : nullptr;
}

std::size_t Element::attributesByAccessors(INode::AttributeView* out, std::size_t capacity) const {
    std::size_t count = 0;
    for (pugi::xml_attribute at = nodeOf(node_).first_attribute(); at; at = at.next_attribute(), ++count) {
        if (count < capacity) out[count] = INode::AttributeView{at.name(), at.value()};
    }
    return count;
}

}  // namespace dom
}  // namespace data
}  // namespace ovra
