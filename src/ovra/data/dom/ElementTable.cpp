#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/XmlDocument.h>

#include <cstring>

namespace ovra {
namespace data {
namespace dom {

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
    std::vector<Element> openElements;
    Element element = root;
    for (;;) {
        add(element);
        open.push_back(std::uint32_t(entries_.size() - 1));
        openElements.push_back(element);
        // The next element in document order: the first child, else the next sibling of this
        // element or of the nearest open ancestor, closing each element left behind.
        Element next = element.firstChild();
        while (!next) {
            entries_[open.back()].end = std::uint32_t(entries_.size());
            const Element left = openElements.back();
            open.pop_back();
            openElements.pop_back();
            if (open.empty()) return;  // the root is closed
            next = left.nextSibling();
        }
        element = next;
    }
}

void ElementTable::add(const Element& element) {
    Entry entry;
    entry.name = element.nameText();
    entry.node = element.node_;
    entry.nameSize = std::uint32_t(std::strlen(entry.name));
    entry.firstAttribute = std::uint32_t(attributes_.size());
    INode::AttributeView views[16];
    const std::size_t count = element.attributes(views, 16);
    if (count <= 16) {
        attributes_.insert(attributes_.end(), views, views + count);
    } else {
        attributes_.resize(attributes_.size() + count);
        element.attributes(attributes_.data() + entry.firstAttribute, count);
    }
    entry.attributeCount = std::uint32_t(count);
    entries_.push_back(entry);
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
