#pragma once
// The elements of a document read by XmlSerializer laid out flat, for readers that walk every
// element: made in one pass over the parsed tree, then walked, named and read without a call into
// the tree and without a node object per element. Names and attribute texts point into the
// document, so a table is valid while its document lives (it does not keep the document alive).
#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/ovra_data_export.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ovra {
namespace data {
namespace dom {
namespace xml {
class XmlDocument;
}

class OVRA_DATA_EXPORT ElementTable {
public:
    // 32 bytes: a table has an entry per element of its document.
    struct Entry {
        const char* name = nullptr;        // as written, NUL-terminated
        void* node = nullptr;              // the parsed tree's own element
        std::uint32_t nameSize = 0;
        std::uint32_t end = 0;             // index past its last descendant: its children start at index + 1
        std::uint32_t firstAttribute = 0;  // its attributes in attributes(), in document order
        std::uint32_t attributeCount = 0;
    };

    // No elements.
    ElementTable() = default;
    // `root` and every element below it, in document order (root first); empty when `root` is no
    // element.
    explicit ElementTable(const Element& root);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<INode::AttributeView>& attributes() const { return attributes_; }

    // The element `index` itself, for its text.
    Element element(std::uint32_t index) const { return Element(*document_, entries_[index].node); }
    // Line and column of the start tag of the element `index`.
    Element::Location location(std::uint32_t index) const;

private:
    void add(const Element& element);

    const xml::XmlDocument* document_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<INode::AttributeView> attributes_;
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
