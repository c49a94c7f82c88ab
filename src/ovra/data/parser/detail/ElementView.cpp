/*
 * Steps through a document node's child lists for ElementView, each step giving a view that
 * remembers its list and index so the next can resume there.
 */
#include <ovra/data/parser/detail/ElementView.h>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

ElementView ElementView::nodeFirstChild() const { return fromList(&raw_->getNodes(), 0); }

ElementView ElementView::nodeNextSibling() const {
    // A view made straight from a node has no list, so it has no next sibling.
    return siblings_ != nullptr ? fromList(siblings_, position_ + 1) : ElementView();
}

ElementView ElementView::nodeFirstChildNamed(std::string_view name) const {
    for (ElementView child = nodeFirstChild(); child; child = child.nodeNextSibling()) {
        if (child.name() == name) return child;
    }
    return ElementView();
}

ElementView ElementView::fromList(const dom::INode::NodeList* list, std::size_t index) {
    for (; index < list->size(); ++index) {
        // A reference, not a copy: the view keeps this slot's address, so the list must not
        // reallocate meanwhile.
        const SharedPtr<dom::INode>& child = (*list)[index];
        if (!child) continue;
        ElementView view(child);
        view.siblings_ = list;
        view.position_ = index;
        return view;
    }
    return ElementView();
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
