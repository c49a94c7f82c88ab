/*
 * Checks the TreeNode and TreeAttribute structs against a tree pugixml has just parsed and
 * publishes the outcome in treeLayoutUsed. checkLayout() parses the sample and nodesMatch()
 * recurses through it, where one mismatch rejects the layout. treeLayoutMatches() caches that
 * answer, and useTreeLayout() can turn direct reading on only where it holds.
 */
#include <ovra/data/dom/TreeLayout.h>

#include <pugixml.hpp>

#include <cstring>

namespace ovra {
namespace data {
namespace dom {
namespace detail {

std::atomic<bool> treeLayoutUsed{false};

static_assert(kTreeElementType == pugi::node_element, "the element type as pugixml numbers it");

namespace {

// Elements, attributes, text and CDATA, nested, as the readers' documents have them.
const char kSample[] = "<a x='1' y='2'>t<b/><![CDATA[c]]><d z='3'><e/>u</d></a>";

const TreeNode* layoutOf(const pugi::xml_node& node) {
    return static_cast<const TreeNode*>(static_cast<const void*>(node.internal_object()));
}

const TreeAttribute* layoutOf(const pugi::xml_attribute& attribute) {
    return static_cast<const TreeAttribute*>(static_cast<const void*>(attribute.internal_object()));
}

bool attributesMatch(const pugi::xml_node& node) {
    const TreeAttribute* seen = layoutOf(node)->firstAttribute;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        // Compares addresses, not characters. The identity test comes first, so a wrong pointer is
        // rejected before it is dereferenced.
        if (seen != layoutOf(attribute) || seen->name != attribute.name() || seen->value != attribute.value())
            return false;
        seen = seen->next;
    }
    return seen == nullptr;
}

// Every field the walk reads, of `node` and everything below it, against the accessors.
bool nodesMatch(const pugi::xml_node& node) {
    const TreeNode* seen = layoutOf(node);
    if (seen == nullptr || (seen->header & kTreeTypeMask) != std::uintptr_t(node.type())) return false;
    if (node.type() == pugi::node_element && (seen->name != node.name() || !attributesMatch(node))) return false;
    // Elements skip this test: value() returns an empty string for a null field, so the pointers
    // would differ.
    if (node.type() != pugi::node_element && seen->value != node.value()) return false;
    if (seen->parent != layoutOf(node.parent())) return false;
    const TreeNode* child = seen->firstChild;
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        if (child != layoutOf(each) || !nodesMatch(each)) return false;
        child = child->nextSibling;
    }
    // The raw chain must end where pugixml's does: null after four steps for the sample's root.
    return child == nullptr;
}

bool checkLayout() {
    pugi::xml_document document;
    if (!document.load_buffer(kSample, std::strlen(kSample), pugi::parse_default, pugi::encoding_utf8)) return false;
    const pugi::xml_node root = document.document_element();
    return root && std::strcmp(root.name(), "a") == 0 && nodesMatch(root);
}

}  // namespace

bool treeLayoutMatches() {
    // Initialised once even when threads race, so a later call does not undo useTreeLayout(false).
    static const bool matches = [] {
        const bool found = checkLayout();
        treeLayoutUsed = found;
        return found;
    }();
    return matches;
}

// The check is the left operand so that it runs even when `wanted` is false; a first run after
// this call would set the flag back to true.
void useTreeLayout(bool wanted) { treeLayoutUsed = treeLayoutMatches() && wanted; }

}  // namespace detail
}  // namespace dom
}  // namespace data
}  // namespace ovra
