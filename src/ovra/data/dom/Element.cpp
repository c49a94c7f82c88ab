#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/XmlDocument.h>

#include <pugixml.hpp>

namespace ovra {
namespace data {
namespace dom {
namespace {

pugi::xml_node nodeOf(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }

}  // namespace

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

Element::Location Element::location() const {
    const xml::XmlDocument::Position position = document_->locate(nodeOf(node_).offset_debug() - 1);
    return Location{position.line, position.column};
}

}  // namespace dom
}  // namespace data
}  // namespace ovra
