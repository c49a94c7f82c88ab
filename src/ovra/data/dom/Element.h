#pragma once
// A handle onto one element of a document read by XmlSerializer: two pointers, for readers that
// walk many elements. Its steps (children, siblings, name, attributes) are inline reads of the
// parsed tree (TreeLayout.h), with no node object and no call per element.
// A handle is valid while its document lives (any node of the document, or the serializer that
// read it, holds the document); it does not keep the document alive itself.
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/TreeLayout.h>
#include <ovra/data/ovra_data_export.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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

    // The first child element, or no element.
    Element firstChild() const {
        if (!detail::treeLayoutInUse()) return firstChildByAccessors();
        return Element(*document_, elementFrom(tree()->firstChild));
    }
    // The next element with the same parent, or no element.
    Element nextSibling() const {
        if (!detail::treeLayoutInUse()) return nextSiblingByAccessors();
        return Element(*document_, elementFrom(tree()->nextSibling));
    }
    // The first child element called `name`, or no element.
    Element firstChildNamed(std::string_view name) const {
        for (Element child = firstChild(); child; child = child.nextSibling()) {
            if (isNamed(child.nameText(), name)) return child;
        }
        return Element();
    }
    // The element name as written, NUL-terminated, not measured.
    const char* nameText() const { return detail::treeLayoutInUse() ? tree()->name : nameByAccessors(); }
    // The element name as written.
    std::string_view name() const {
        // Names are short: measured here, two bytes a step (compilers turn a loop of one byte a
        // step back into a call to strlen).
        const char* text = nameText();
        std::size_t size = 0;
        while (text[size] != '\0' && text[size + 1] != '\0') size += 2;
        return std::string_view(text, text[size] == '\0' ? size : size + 1);
    }
    // The attribute's text, or null when the element lacks it.
    const char* attribute(const char* name) const {
        if (!detail::treeLayoutInUse()) return attributeByAccessors(name);
        for (const detail::TreeAttribute* at = tree()->firstAttribute; at != nullptr; at = at->next) {
            if (isSame(at->name, name)) return at->value;
        }
        return nullptr;
    }
    // Calls `visit(name, text)` with each attribute, in document order.
    template <class Visit>
    void forEachAttribute(Visit&& visit) const {
        if (!detail::treeLayoutInUse()) return forEachAttributeByAccessors(visit);
        for (const detail::TreeAttribute* at = tree()->firstAttribute; at != nullptr; at = at->next) visit(at->name, at->value);
    }
    // Copies the first `capacity` attributes (name, text), in document order, to `out`; returns
    // how many the element has (more than `capacity` when they did not all fit).
    std::size_t attributes(INode::AttributeView* out, std::size_t capacity) const {
        if (!detail::treeLayoutInUse()) return attributesByAccessors(out, capacity);
        std::size_t count = 0;
        for (const detail::TreeAttribute* at = tree()->firstAttribute; at != nullptr; at = at->next, ++count) {
            if (count < capacity) out[count] = INode::AttributeView{at->name, at->value};
        }
        return count;
    }

    // The element's first attribute in the parsed tree (null when it has none), for readers that
    // step through the attributes themselves; false, with `first` untouched, when the tree is read
    // through pugixml's accessors.
    bool treeAttributes(const detail::TreeAttribute*& first) const {
        if (!detail::treeLayoutInUse()) return false;
        first = tree()->firstAttribute;
        return true;
    }

    // For a reader that keeps many elements of one document: the element's node alone (null for
    // no element), which sameDocument() makes an element again.
    void* node() const { return node_; }
    // The element whose node() is `node` (null: no element), of this element's document; this
    // must be an element.
    Element sameDocument(void* node) const { return Element(*document_, node); }

    // Where the element's node lies in the parsed tree, for a reader that has the memory after it
    // fetched ahead of its walk (ReadAhead); null when the tree is read through pugixml's accessors.
    const void* treeAddress() const { return detail::treeLayoutInUse() ? node_ : nullptr; }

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

    const detail::TreeNode* tree() const { return static_cast<const detail::TreeNode*>(node_); }
    // `node` when it is an element, else the next element among its following siblings.
    static void* elementFrom(const detail::TreeNode* node) {
        while (node != nullptr && (node->header & detail::kTreeTypeMask) != detail::kTreeElementType)
            node = node->nextSibling;
        return const_cast<detail::TreeNode*>(node);
    }
    // NUL-terminated `text` is `name` (which holds no NUL).
    static bool isNamed(const char* text, std::string_view name) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (text[i] != name[i]) return false;  // also stops at the end of a shorter text
        }
        return text[name.size()] == '\0';
    }
    static bool isSame(const char* a, const char* b) {
        for (; *a == *b; ++a, ++b) {
            if (*a == '\0') return true;
        }
        return false;
    }

    // location() of an element whose name is not in the parse buffer, from pugixml's offset (kept
    // apart, so that the usual lookup is a short call).
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((noinline))
#endif
    Location locationFromTree() const;
    // The same steps through pugixml's accessors.
    Element firstChildByAccessors() const;
    Element nextSiblingByAccessors() const;
    const char* nameByAccessors() const;
    const char* attributeByAccessors(const char* name) const;
    std::size_t attributesByAccessors(INode::AttributeView* out, std::size_t capacity) const;
    template <class Visit>
    void forEachAttributeByAccessors(Visit& visit) const {
        INode::AttributeView views[16];
        const std::size_t count = attributesByAccessors(views, 16);
        if (count <= 16) {
            for (std::size_t i = 0; i < count; ++i) visit(views[i].name, views[i].value);
            return;
        }
        // More than fit here: fetched again, all of them.
        std::unique_ptr<INode::AttributeView[]> all(new INode::AttributeView[count]);
        attributesByAccessors(all.get(), count);
        for (std::size_t i = 0; i < count; ++i) visit(all[i].name, all[i].value);
    }

    const xml::XmlDocument* document_ = nullptr;
    void* node_ = nullptr;
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
