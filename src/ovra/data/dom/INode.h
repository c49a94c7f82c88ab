#pragma once
// A node of a document tree: an element with a name, attributes and child elements.
// Nodes are held by SharedPtr; a node keeps its document alive.
#include <ovra/base/SharedPtr.h>
#include <ovra/data/dom/AttributeValue.h>
#include <ovra/data/ovra_data_export.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ovra {
namespace data {
namespace dom {

class Element;

class OVRA_DATA_EXPORT INode {
public:
    using NodeList = std::vector<SharedPtr<INode>>;

    virtual ~INode();

    // The first child element called `name` (exact), or an empty pointer.
    virtual SharedPtr<INode> getNodeByName(const std::string& name) const = 0;
    // The child elements in document order.
    virtual const NodeList& getNodes() const = 0;
    // The element name as written.
    virtual std::string getName() const = 0;
    // The attribute's text, or a value holding no text when the element lacks it.
    virtual AttributeValue getAttributeValue(const std::string& name) const = 0;

    // True when the element has the attribute.
    virtual bool hasAttribute(const std::string& name) const = 0;
    // The attribute's text, or `fallback` when the element lacks it.
    virtual std::string getAttribute(const std::string& name, const std::string& fallback) const = 0;
    // Without copies, for readers that look at many attributes: the element name, and an
    // attribute's text or null when the element lacks it; both valid while the node lives.
    virtual std::string_view getNameView() const = 0;
    virtual const char* findAttribute(const char* name) const = 0;
    // Every attribute at once, for readers that look up several per element: copies the first
    // `capacity` (name, text) pairs, in document order, to `out` and returns how many the element
    // has (more than `capacity` when they did not all fit). Valid while the node lives.
    struct AttributeView {
        const char* name;
        const char* value;
    };
    virtual std::size_t getAttributes(AttributeView* out, std::size_t capacity) const = 0;
    // The element's own text content (text and CDATA children), empty when there is none.
    virtual std::string getText() const = 0;
    // The file the node was read from.
    virtual const std::string& getFile() const = 0;
    // 1-based line and column of the element's start tag.
    virtual unsigned int getLine() const = 0;
    virtual unsigned int getColumn() const = 0;
    // A handle onto the same element in the parsed tree, for readers that walk many elements
    // without a node object each (ovra/data/dom/Element.h); no element when the node is not
    // backed by such a tree, which this default says.
    virtual Element getElement() const;
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
