#pragma once
// The attributes of one element, fetched with one call (or, for a table entry, looked at where the
// table keeps them): the readers look up several per element, most of them absent. Valid while the
// element lives.
#include <ovra/data/dom/INode.h>
#include <ovra/data/parser/detail/ElementView.h>

#include <cstddef>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class AttributeSet {
public:
    explicit AttributeSet(const dom::INode& element) : AttributeSet(ElementView(element)) {}
    explicit AttributeSet(const ElementView& element) : element_(element), list_(element.tableAttributes(count_)) {
        if (list_ == nullptr) {
            count_ = element.attributes(views_, kCapacity);
            list_ = count_ <= kCapacity ? views_ : nullptr;
        }
    }
    AttributeSet(const AttributeSet&) = delete;
    AttributeSet& operator=(const AttributeSet&) = delete;

    // The attribute's text, or null when the element lacks it.
    const char* find(const char* name) const {
        if (list_ == nullptr) return element_.attribute(name);  // too many to copy
        for (std::size_t i = 0; i < count_; ++i) {
            if (sameText(list_[i].name, name)) return list_[i].value;
        }
        return nullptr;
    }
    bool has(const char* name) const { return find(name) != nullptr; }
    const ElementView& element() const { return element_; }
    // The attributes in document order (`count` set to how many), or null when there are too many
    // to hold (then find() looks each one up).
    const dom::INode::AttributeView* list(std::size_t& count) const {
        count = count_;
        return list_;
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
    std::size_t count_ = 0;
    const dom::INode::AttributeView* list_;  // views_ or the table's; null: look each one up
    dom::INode::AttributeView views_[kCapacity];
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
