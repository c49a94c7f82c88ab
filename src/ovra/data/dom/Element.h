#pragma once
// A handle onto one element of a document read by XmlSerializer: two pointers, for readers that
// walk many elements (ElementTable lays a document's elements out from the handle of its root).
// A handle is valid while its document lives (any node of the document, or the serializer that
// read it, holds the document); it does not keep the document alive itself.
#include <ovra/data/ovra_data_export.h>

#include <string>

namespace ovra {
namespace data {
namespace dom {
namespace xml {
class XmlDocument;
}

class OVRA_DATA_EXPORT Element {
public:
    // Where an element's start tag is: 1-based line and column.
    struct Location {
        unsigned int line = 0;
        unsigned int column = 0;
    };

    // No element.
    Element() = default;
    // An element of `document`; `node` is the parsed tree's own element (internal to ovra_data).
    Element(const xml::XmlDocument& document, void* node) : document_(&document), node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Element& other) const { return node_ == other.node_; }
    bool operator!=(const Element& other) const { return node_ != other.node_; }

    // The element's own text content (text and CDATA children), empty when there is none.
    std::string text() const;
    // The file the element was read from.
    const std::string& file() const;
    // 1-based line and column of the element's start tag.
    unsigned int line() const;
    unsigned int column() const;
    // Both at once, for the price of one lookup.
    Location location() const;

private:
    friend class ElementTable;

    const xml::XmlDocument* document_ = nullptr;
    void* node_ = nullptr;
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
