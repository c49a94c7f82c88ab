#pragma once
// How pugixml lays out the nodes of a parsed tree, for readers that walk every element: each
// accessor of pugixml's is a call into its shared library (some twenty-five calls an element to
// step, name it and list its attributes), while the same answers are two or three plain loads
// from its nodes. The layout is pugixml's own, not part of its interface, so it is checked once per
// process against pugixml's accessors on a small document (treeLayoutMatches()); where it differs,
// or is not checked yet, Element steps through the accessors instead.
#include <ovra/data/ovra_data_export.h>

#include <atomic>
#include <cstdint>

namespace ovra {
namespace data {
namespace dom {
namespace detail {

struct TreeAttribute {
    std::uintptr_t header;
    const char* name;
    const char* value;
    const TreeAttribute* previous;  // the last attribute for the first one
    const TreeAttribute* next;      // null for the last one
};

struct TreeNode {
    std::uintptr_t header;  // the node type in its low bits (kTreeTypeMask)
    const char* name;       // null for text
    const char* value;
    const TreeNode* parent;
    const TreeNode* firstChild;
    const TreeNode* previousSibling;  // the last sibling for the first child
    const TreeNode* nextSibling;      // null for the last child
    const TreeAttribute* firstAttribute;
};

constexpr std::uintptr_t kTreeTypeMask = 15;
constexpr std::uintptr_t kTreeElementType = 2;

// True when pugixml's nodes are laid out as above in this process (checked on the first call).
OVRA_DATA_EXPORT bool treeLayoutMatches();
// Whether Element reads the layout directly: set once the first document is read and the layout
// matches. useTreeLayout(false) makes every step go through pugixml's accessors (tests compare
// both); useTreeLayout(true) goes back to the layout, where it matches. Atomic, so that documents
// read on several threads may see it set by the first one.
OVRA_DATA_EXPORT extern std::atomic<bool> treeLayoutUsed;
OVRA_DATA_EXPORT void useTreeLayout(bool wanted);
// treeLayoutUsed, read where a walk takes a step (a plain load on the usual processors).
inline bool treeLayoutInUse() { return treeLayoutUsed.load(std::memory_order_relaxed); }

}  // namespace detail
}  // namespace dom
}  // namespace data
}  // namespace ovra
