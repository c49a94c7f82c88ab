#pragma once
// The attributes of one element, for readers that look up several per element, most of them
// absent: an element of a parsed tree is looked at in place, a table entry where the table keeps
// them, any other node's attributes are fetched with one call. Valid while the element lives.
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/TreeLayout.h>
#include <ovra/data/parser/detail/ElementView.h>

#include <cstddef>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class AttributeSet {
public:
    explicit AttributeSet(const dom::INode& element) : AttributeSet(ElementView(element)) {}
    explicit AttributeSet(const ElementView& element) : element_(element) {
        if (element.treeAttributes(tree_)) {
            inTree_ = true;
            return;
        }
        list_ = element.tableAttributes(count_);
        if (list_ == nullptr) {
            count_ = element.attributes(views_, kCapacity);
            list_ = count_ <= kCapacity ? views_ : nullptr;
        }
    }
    AttributeSet(const AttributeSet&) = delete;
    AttributeSet& operator=(const AttributeSet&) = delete;

    // The attribute's text, or null when the element lacks it.
    const char* find(const char* name) const {
        const char* found = nullptr;
        const bool listed = visit([&found, name](const char* written, const char* text) {
            if (!sameText(written, name)) return true;
            found = text;
            return false;
        });
        return listed ? found : element_.attribute(name);  // too many to copy
    }
    bool has(const char* name) const { return find(name) != nullptr; }
    const ElementView& element() const { return element_; }

    // Calls `step(name, text)` for the attributes in document order until it returns false.
    // Returns false, calling nothing, when they were too many to hold (then find() looks each one
    // up).
    template <class Step>
    bool visit(Step&& step) const {
        if (inTree_) {
            for (const dom::detail::TreeAttribute* at = tree_; at != nullptr; at = at->next) {
                if (!step(at->name, at->value)) break;
            }
            return true;
        }
        if (list_ == nullptr) return false;
        for (const dom::INode::AttributeView* at = list_; at != list_ + count_; ++at) {
            if (!step(at->name, at->value)) break;
        }
        return true;
    }

private:
    static constexpr std::size_t kCapacity = 16;

    static bool sameText(const char* a, const char* b) {
        for (; *a == *b; ++a, ++b) {
            if (*a == '\0') return true;
        }
        return false;
    }

    ElementView element_;
    bool inTree_ = false;                             // stepped through in the tree from tree_
    const dom::detail::TreeAttribute* tree_ = nullptr;
    std::size_t count_ = 0;
    const dom::INode::AttributeView* list_ = nullptr;  // views_ or the table's; null: look each one up
    dom::INode::AttributeView views_[kCapacity];
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
