#pragma once
// What a dotLink file says, with the line of every link and endpoint, read the way the library's
// dotLink reader reads it: every child of the root is a link, its "link_source" child is the
// source, its children called "link_target" (any case) are the targets.
#include <optional>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

struct LinkEndpoint {
    std::string type;         // "graphical" or "physical" (lower-cased as read)
    std::string submodel;     // the component's tag in the model
    std::string elementType;  // lower-cased
    std::string element;      // the scene node's or actor's name
    unsigned int line = 0;
    bool complete = false;  // all four attributes present

    // "submodel/element".
    std::string label() const { return submodel + "/" + element; }
};

struct LinkEntry {
    std::string type;  // the link type, lower-cased
    unsigned int line = 0;
    std::optional<LinkEndpoint> source;
    std::vector<LinkEndpoint> targets;
};

struct DotLinkIndex {
    std::string file;  // the path opened
    std::vector<LinkEntry> links;
};

// Reads a dotLink file (looked up like the library does: as given, then in the resource
// directories). Empty when it cannot be read; the XML reader has then logged why.
std::optional<DotLinkIndex> readDotLinkIndex(const std::string& fileName);

}  // namespace tool
}  // namespace ovra
