#pragma once
// One element as the scene readers see it: a document node (any INode, walked through its child
// lists, so that read hooks can be handed the node itself), an element of a document read by
// XmlSerializer (dom::Element: stepped through the parsed tree inline, without a node object per
// element), or an entry of such a document's element table (for readers that keep the elements
// laid out). All answer the same questions; a view of a node is valid while the node lives, a view
// of an element while its document lives, a view of a table entry while the table lives.
#include <ovra/base/SharedPtr.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/parser/ovra_loader_export.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class OVRA_LOADER_EXPORT ElementView {
public:
    // No element.
    ElementView() = default;
    // The node `*node` (which must outlive the view); no element when it is empty.
    explicit ElementView(const SharedPtr<dom::INode>& node) : node_(node ? &node : nullptr), raw_(node.get()) {}
    // A node for reading only: no node pointer is at hand to give a hook.
    explicit ElementView(const dom::INode& node) : raw_(&node) {}
    // The element `element` of a parsed document, which must outlive the view; no element when it
    // is empty.
    explicit ElementView(const dom::Element& element) : element_(element) {}
    // The element `index` of `table`, which must outlive the view; its siblings end at `limit`
    // (its parent's end).
    ElementView(const dom::ElementTable& table, std::uint32_t index, std::uint32_t limit)
        : table_(&table), index_(index), limit_(limit) {}
    // The first element of `table` (its root), or no element when the table is empty.
    static ElementView rootOf(const dom::ElementTable& table) {
        return table.entries().empty() ? ElementView() : ElementView(table, 0, table.entries()[0].end);
    }

    explicit operator bool() const { return element_ || raw_ != nullptr || table_ != nullptr; }
    // The entry's index in its table, when the view is of a table entry (0 for a view of a node).
    std::uint32_t tableIndex() const { return index_; }
    // The node the view stands for, when it was made from a node pointer (or walked to from one).
    const SharedPtr<dom::INode>* node() const { return node_; }
    // The element the view stands for, when it was made from one (or walked to from one).
    const dom::Element* element() const { return element_ ? &element_ : nullptr; }
    bool isNode() const { return raw_ != nullptr; }

    // An element's and a table entry's steps are inline (the readers take one per element); a
    // node's are not.
    ElementView firstChild() const {
        if (element_) return ElementView(element_.firstChild());
        if (raw_ != nullptr) return nodeFirstChild();
        const std::uint32_t end = entry().end;
        return index_ + 1 < end ? ElementView(*table_, index_ + 1, end) : ElementView();
    }
    ElementView nextSibling() const {
        if (element_) return ElementView(element_.nextSibling());
        if (raw_ != nullptr) return nodeNextSibling();
        const std::uint32_t next = entry().end;
        return next < limit_ ? ElementView(*table_, next, limit_) : ElementView();
    }
    // The first child element called `name`, or no element.
    ElementView firstChildNamed(std::string_view name) const {
        if (element_) return ElementView(element_.firstChildNamed(name));
        if (raw_ != nullptr) return nodeFirstChildNamed(name);
        const dom::ElementTable::Entry* entries = table_->entries().data();
        const std::uint32_t end = entries[index_].end;
        for (std::uint32_t child = index_ + 1; child < end; child = entries[child].end) {
            const dom::ElementTable::Entry& entry = entries[child];
            if (entry.nameSize == name.size() && std::memcmp(entry.name, name.data(), name.size()) == 0)
                return ElementView(*table_, child, end);
        }
        return ElementView();
    }
    std::string_view name() const {
        if (element_) return element_.name();
        return raw_ != nullptr ? raw_->getNameView() : std::string_view(entry().name, entry().nameSize);
    }
    const char* attribute(const char* name) const {
        if (element_) return element_.attribute(name);
        if (raw_ != nullptr) return raw_->findAttribute(name);
        const dom::INode::AttributeView* at = table_->attributes().data() + entry().firstAttribute;
        for (const dom::INode::AttributeView* end = at + entry().attributeCount; at != end; ++at) {
            if (std::strcmp(at->name, name) == 0) return at->value;
        }
        return nullptr;
    }
    std::size_t attributes(dom::INode::AttributeView* out, std::size_t capacity) const {
        if (element_) return element_.attributes(out, capacity);
        if (raw_ != nullptr) return raw_->getAttributes(out, capacity);
        const std::size_t count = entry().attributeCount;
        const dom::INode::AttributeView* at = table_->attributes().data() + entry().firstAttribute;
        std::copy(at, at + std::min(count, capacity), out);
        return count;
    }
    // The attributes themselves, when the view is of a table entry (`count` set to how many);
    // null for a view of a node or an element.
    const dom::INode::AttributeView* tableAttributes(std::size_t& count) const {
        if (table_ == nullptr) return nullptr;
        count = entry().attributeCount;
        return table_->attributes().data() + entry().firstAttribute;
    }
    // The first of the element's attributes in the parsed tree (null when it has none), when the
    // view is of an element whose tree is read in place; false, `first` untouched, otherwise.
    bool treeAttributes(const dom::detail::TreeAttribute*& first) const {
        return element_ && element_.treeAttributes(first);
    }
    std::string text() const {
        if (element_) return element_.text();
        return raw_ != nullptr ? raw_->getText() : table_->element(index_).text();
    }
    const std::string& file() const {
        if (element_) return element_.file();
        return raw_ != nullptr ? raw_->getFile() : table_->element(index_).file();
    }
    unsigned int line() const {
        if (raw_ != nullptr) return raw_->getLine();
        return element_ ? element_.line() : table_->location(index_).line;
    }
    unsigned int column() const {
        if (raw_ != nullptr) return raw_->getColumn();
        return element_ ? element_.column() : table_->location(index_).column;
    }
    // line() and column() with one lookup.
    dom::Element::Location location() const {
        if (element_) return element_.location();
        if (raw_ != nullptr) return dom::Element::Location{raw_->getLine(), raw_->getColumn()};
        return table_->location(index_);
    }

private:
    ElementView nodeFirstChild() const;
    ElementView nodeNextSibling() const;
    ElementView nodeFirstChildNamed(std::string_view name) const;
    // The first non-empty entry of `list` from `index` on, or no element.
    static ElementView fromList(const dom::INode::NodeList* list, std::size_t index);

    const dom::ElementTable::Entry& entry() const { return table_->entries()[index_]; }

    // A view of a node:
    const SharedPtr<dom::INode>* node_ = nullptr;
    const dom::INode* raw_ = nullptr;
    const dom::INode::NodeList* siblings_ = nullptr;  // the list node_ is in, when walked to
    std::size_t position_ = 0;                        // node_'s index in it
    // A view of an element:
    dom::Element element_;
    // A view of a table entry:
    const dom::ElementTable* table_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t limit_ = 0;
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
