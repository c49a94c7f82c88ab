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

class OVRA_DATA_EXPORT ElementTable {
public:
    struct Entry {
        std::string_view name;             // as written
        Element element;                   // the element itself, for its text and location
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

private:
    std::vector<Entry> entries_;
    std::vector<INode::AttributeView> attributes_;
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
