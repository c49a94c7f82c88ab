#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/XmlDocument.h>

#include <pugixml.hpp>

#include <cstring>

namespace ovra {
namespace data {
namespace dom {

namespace {

// `node` when it is an element, else the next element among its following siblings.
pugi::xml_node elementFrom(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

}  // namespace

// Pre-order with a stack of the entries still open, so that no nesting depth can exhaust the call
// stack; an entry's end is known once the walk leaves it.
ElementTable::ElementTable(const Element& root) : document_(root.document_) {
    if (!root) return;
    // Files are written an element or so per line, with two or three attributes each: room for
    // that spares the copies of growing the arrays one doubling at a time.
    const std::size_t lines = root.document_->knownLineCount();
    entries_.reserve(lines);
    attributes_.reserve(3 * lines);
    std::vector<std::uint32_t> open;
    pugi::xml_node node(static_cast<pugi::xml_node_struct*>(root.node_));
    for (;;) {
        Entry entry;
        entry.name = node.name();
        entry.node = node.internal_object();
        entry.nameSize = std::uint32_t(std::strlen(entry.name));
        entry.firstAttribute = std::uint32_t(attributes_.size());
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            attributes_.push_back(INode::AttributeView{attribute.name(), attribute.value()});
        }
        entry.attributeCount = std::uint32_t(attributes_.size()) - entry.firstAttribute;
        open.push_back(std::uint32_t(entries_.size()));
        entries_.push_back(entry);
        // The next element in document order: the first child, else the next sibling of this
        // element or of the nearest open ancestor, closing each element left behind.
        pugi::xml_node next = elementFrom(node.first_child());
        while (!next) {
            entries_[open.back()].end = std::uint32_t(entries_.size());
            open.pop_back();
            if (open.empty()) return;  // the root is closed
            next = elementFrom(node.next_sibling());
            if (!next) node = node.parent();
        }
        node = next;
    }
}

Element::Location ElementTable::location(std::uint32_t index) const {
    const Entry& entry = entries_[index];
    // The start tag begins one byte before the name, at '<'.
    const std::ptrdiff_t name = document_->offsetOf(entry.name);
    if (name < 0) return element(index).location();
    const xml::XmlDocument::Position position = document_->locate(name - 1);
    return Element::Location{position.line, position.column};
}

}  // namespace dom
}  // namespace data
}  // namespace ovra
