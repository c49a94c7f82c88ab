#pragma once
// Has the processor fetch the parsed tree and the text a stretch ahead of a walk over a document
// read by XmlSerializer. pugixml lays a document out in document order, its nodes in the tree's
// pages and their names and values in the text, so a walk in document order finds next what lies
// just after: fetched while the walk reads the element before, it is in the cache when the walk
// gets there, where it was a round trip to memory for each element's node, name and attributes
// (the tree of a 100,000-node scene is some 90 MB, far beyond any cache).
// Hints only: a fetch of memory that is not the document's changes nothing but the cache.
#include <ovra/data/dom/Element.h>

#include <cstddef>
#include <cstdint>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class ReadAhead {
public:
    // Fetches what follows `element` in the tree and in the text, but what an earlier call fetched;
    // nothing when the tree is read through pugixml's accessors.
    void before(const dom::Element& element) {
        const void* tree = element.treeAddress();
        if (tree == nullptr) return;
        fetch(tree, kTreeAhead, kTreeSpan, tree_);
        fetch(element.nameText(), kTextAhead, kTextSpan, text_);
    }

private:
    static constexpr std::size_t kLine = 64;
    // A scene node with a position, a rotation, a scale and an entity is some 900 bytes of tree and
    // 300 of text; the distances keep several nodes in flight.
    static constexpr std::size_t kTreeAhead = 8192;
    static constexpr std::size_t kTreeSpan = 4096;
    static constexpr std::size_t kTextAhead = 4096;
    static constexpr std::size_t kTextSpan = 2048;

    // Fetches [at + ahead, at + ahead + span) from `mark` on, where the calls before stopped, and
    // moves `mark` to its end; starts afresh when the walk went elsewhere (another page). Addresses
    // are counted as numbers: what lies ahead may be past the document's end.
    static void fetch(const void* at, std::size_t ahead, std::size_t span, std::uintptr_t& mark) {
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(at) + ahead;
        const std::uintptr_t to = from + span;
        if (mark < from || mark > to) mark = from;
        for (; mark < to; mark += kLine) prefetch(mark);
    }
    static void prefetch(std::uintptr_t at) {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
#else
        static_cast<void>(at);
#endif
    }

    std::uintptr_t tree_ = 0;
    std::uintptr_t text_ = 0;
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
