/*
 * Walks the parsed XML tree of a link file once and copies it into plain structs that no longer
 * need the document. Absent attributes become empty strings and an absent source stays an empty
 * optional, so incomplete links are kept for the caller to judge instead of being rejected here.
 */
#include "DotLinkIndex.h"

#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/XmlSerializer.h>

namespace ovra {
namespace tool {

namespace {

using data::dom::INode;

LinkEndpoint readEndpoint(const INode& node) {
    LinkEndpoint endpoint;
    endpoint.line = node.getLine();
    // Records presence separately, because the defaults below make an absent attribute look the
    // same as an empty one.
    endpoint.complete = node.hasAttribute("type") && node.hasAttribute("submodel") &&
                        node.hasAttribute("elementtype") && node.hasAttribute("element");
    endpoint.type = StringUtil::toLowerCase(node.getAttribute("type", ""));
    endpoint.submodel = node.getAttribute("submodel", "");
    endpoint.elementType = StringUtil::toLowerCase(node.getAttribute("elementtype", ""));
    endpoint.element = node.getAttribute("element", "");
    return endpoint;
}

LinkEntry readLink(const INode& link) {
    LinkEntry entry;
    entry.type = StringUtil::toLowerCase(link.getAttribute("type", ""));
    entry.line = link.getLine();
    if (const SharedPtr<INode> source = link.getNodeByName("link_source")) entry.source = readEndpoint(*source);
    for (const SharedPtr<INode>& child : link.getNodes()) {
        // Other children are skipped without a report; targets keep their file order.
        if (child && StringUtil::toLowerCase(child->getName()) == "link_target") {
            entry.targets.push_back(readEndpoint(*child));
        }
    }
    return entry;
}

}  // namespace

std::optional<DotLinkIndex> readDotLinkIndex(const std::string& fileName) {
    data::dom::xml::XmlSerializer serializer;
    if (!serializer.parse(fileName, false)) return std::nullopt;
    const SharedPtr<INode> document = serializer.getDocumentNode();
    if (!document) return std::nullopt;
    DotLinkIndex index;
    index.file = document->getFile();
    for (const SharedPtr<INode>& link : document->getNodes()) {
        // The element's name is not tested, so a child of the root with an unexpected name still
        // yields an entry.
        if (link) index.links.push_back(readLink(*link));
    }
    return index;
}

}  // namespace tool
}  // namespace ovra
