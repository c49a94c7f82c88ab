#pragma once
// The INode of ovra_data, internal to it: a thin view of one pugixml element. Child nodes are
// made on the first getNodes() or getNodeByName() and kept, all children of one element in one
// block in the document's node memory; the element name is looked up when the node is made,
// attributes and text are read from the pugixml tree when asked for. A handed-out node shares ownership of its block, which holds the document; a
// node owns its children's block but does not keep its parent alive. The nodes of a document are
// used by one thread at a time.
#include <ovra/base/SharedPtr.h>
#include <ovra/data/dom/INode.h>

#include <pugixml.hpp>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

class XmlDocument;

class XmlNode final : public INode {
public:
    // A view of `element`; `document` must outlive the node (the block holding it sees to that).
    XmlNode(const XmlDocument& document, pugi::xml_node element);
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode() override;

    // The document's root element, or an empty pointer when it has none.
    static SharedPtr<INode> makeRoot(const SharedPtr<const XmlDocument>& document);
    // Moves the child list out, so that a block being destroyed can release what hangs below it
    // without recursing once per level of the document.
    NodeList releaseChildren();

    SharedPtr<INode> getNodeByName(const std::string& name) const override;
    const NodeList& getNodes() const override;
    std::string getName() const override;
    AttributeValue getAttributeValue(const std::string& name) const override;
    bool hasAttribute(const std::string& name) const override;
    std::string getAttribute(const std::string& name, const std::string& fallback) const override;
    std::string_view getNameView() const override;
    const char* findAttribute(const char* name) const override;
    std::size_t getAttributes(AttributeView* out, std::size_t capacity) const override;
    std::string getText() const override;
    const std::string& getFile() const override;
    unsigned int getLine() const override;
    unsigned int getColumn() const override;
    Element getElement() const override;

private:
    const NodeList& children() const;

    const XmlDocument* document_;
    pugi::xml_node element_;
    std::string_view name_;  // pugixml's, read once: readers compare element names often
    mutable NodeList* children_ = nullptr;  // in the document's node memory; null until made, and for leaves
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
