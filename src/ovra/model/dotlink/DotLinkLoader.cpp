#include <ovra/base/Logger.h>
#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableLink.h>
#include <ovra/model/ModelMovableWorldLink.h>
#include <ovra/model/dotlink/DotLinkLoader.h>
#include <ovra/model/dotlink/DotLinkRecord.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include <cctype>
#include <iostream>
#include <sstream>
#include <string_view>

namespace ovra {
namespace model {
namespace {

using data::dom::INode;

constexpr int kProgress = 6;
constexpr int kWarning = 4;

std::string attribute(const INode& node, const std::string& name) {
    return boost::get<std::string>(node.getAttributeValue(name));
}

// The attribute's text without a copy, valid while the node lives; a missing attribute throws as
// attribute() does, naming file, line, element and attribute.
std::string_view attributeView(const INode& node, const char* name) {
    if (const char* value = node.findAttribute(name)) return value;
    attribute(node, name);  // throws
    return {};
}

// True when `text` lower-cased is `lower`.
bool equalsLowerCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

bool logsProgress() { return logging::logger::instance().accepts(kProgress); }

void progress(const std::string& text) {
    logging::logger& log = logging::logger::instance();
    if (log.accepts(kProgress)) log.log(kProgress, "model", text);
}

// "<file>:<line>[:<column>]: DotLinkLoader::<function>(): <message>"
void warnAt(const std::string& file, unsigned int line, unsigned int column, const char* function,
            const std::string& message) {
    logging::report(kWarning, "model", std::string("DotLinkLoader::") + function, message, file, line, column);
}

void warnAt(const INode& node, const std::string& message) {
    warnAt(node.getFile(), node.getLine(), node.getColumn(), "parseLink", message);
}

// "scene node 'visual/hull'" or "actor 'physics/hull'": what an endpoint that was found names.
std::string endpointLabel(const INode& endpoint) {
    const std::string type = StringUtil::toLowerCase(endpoint.getAttribute("type", ""));
    return std::string(type == "physical" ? "actor '" : "scene node '") + endpoint.getAttribute("submodel", "") +
           "/" + endpoint.getAttribute("element", "") + "'";
}

std::string describeEndpoint(const INode& endpoint) {
    std::ostringstream text;
    text << "no movable found for <" << endpoint.getName() << "> (type '" << endpoint.getAttribute("type", "")
         << "', submodel '" << endpoint.getAttribute("submodel", "") << "', elementtype '"
         << endpoint.getAttribute("elementtype", "") << "', element '" << endpoint.getAttribute("element", "")
         << "'); no link made";
    return text.str();
}

}  // namespace

DotLinkLoader::DotLinkLoader() = default;
DotLinkLoader::~DotLinkLoader() = default;

bool DotLinkLoader::load(const std::string& file, Model& model, CentralControllerBase& controller) {
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(file, false);
    const SharedPtr<INode> document = serializer.getDocumentNode();
    if (!document) return false;
    return load(*document, model, controller);
}

bool DotLinkLoader::load(const INode& document, Model& model, CentralControllerBase& controller) {
    model_ = &model;
    controller_ = &controller;
    // The model is forgotten however the reading ends, also by a missing attribute's exception.
    struct ForgetModel {
        Model*& model;
        ~ForgetModel() { model = nullptr; }
    } forgetModel{model_};
    cycles_.clear();
    // Nothing changes the document while it is read: its child list needs no copy.
    const INode::NodeList& links = document.getNodes();
    for (const SharedPtr<INode>& link : links) {
        if (link) parseLink(*link);
    }
    for (const LinkCycleFinder::Link& closing : cycles_.findClosingLinks()) {
        warnAt(closing.file, closing.line, 0, "load",
               "the link " + closing.label +
                   " closes a cycle of links: every movable on it is moved round the cycle on every update");
    }
    cycles_.clear();
    return true;
}

void DotLinkLoader::parseLink(const INode& link) {
    if (!model_ || !controller_) return;
    const std::string type = StringUtil::toLowerCase(attribute(link, "type"));
    if (stderrLines_) std::cerr << "Creating link of type '" << type << "'" << std::endl;

    const SharedPtr<INode> source = link.getNodeByName("link_source");
    if (!source) {
        warnAt(link, "<" + link.getName() + "> has no <link_source>; skipped");
        return;
    }
    if (stderrLines_) std::cerr << "Found source for link... Searching for targets " << std::endl;
    const bool registered = checkLinkType(link, type);
    const bool ofType = typesFromFile_ && registered;
    physics::IWorld* const interpolateOver = interpolationFor(link);

    // The source is resolved for every target, as the search lines show; when nobody reads them,
    // the first result stands for the others.
    bool sourceResolved = false;
    Movable* sourceMovable = nullptr;
    for (const SharedPtr<INode>& child : link.getNodes()) {
        if (!child || !equalsLowerCase(child->getNameView(), "link_target")) continue;
        if (!sourceResolved || logsProgress()) sourceMovable = findMovable(*source);
        sourceResolved = true;
        Movable* const targetMovable = findMovable(*child);
        if (logsProgress()) progress("Found source and target. Adding controller to model...");
        if (!sourceMovable) warnAt(*source, describeEndpoint(*source));
        if (!targetMovable) warnAt(*child, describeEndpoint(*child));
        if (!sourceMovable || !targetMovable) continue;
        if (sourceMovable == targetMovable) {
            warnAt(*child, "links " + endpointLabel(*child) + " to itself; the link moves nothing");
        } else {
            cycles_.add({sourceMovable, targetMovable, "from " + endpointLabel(*source) + " to " + endpointLabel(*child),
                         child->getFile(), child->getLine()});
        }
        ModelMovableLink* made =
            ofType ? model_->createLinkOfType(sourceMovable, targetMovable, type, interpolateOver) : nullptr;
        if (ofType && !made) warnAt(link, "link type '" + type + "' makes no movable link; made as 'ovra.movable'");
        if (!made) made = model_->createLink(sourceMovable, targetMovable, type, interpolateOver);
        model_->subscribeLinkToGraphicsUpdate(made, *controller_);
    }
}

bool DotLinkLoader::checkLinkType(const INode& link, const std::string& type) const {
    const std::string direct = ModelMovableDirectLink::getId();
    if (type == direct) return true;
    if (!ModelLink::getRegistry().isRegistered(type)) {
        warnAt(link, "unknown link type '" + type + "'; made as '" + direct + "'");
        return false;
    }
    if (typesFromFile_) return true;
    if (type == ModelMovableWorldLink::getId()) {
        warnAt(link, "link type '" + type + "' is made as '" + direct +
                         "': a target under another node gets the source's local pose, not its world pose (the "
                         "component parameter types=file makes world links)");
    } else {
        warnAt(link, "link type '" + type + "' is made as '" + direct +
                         "' (the component parameter types=file makes the kind the file names)");
    }
    return false;
}

physics::IWorld* DotLinkLoader::interpolationFor(const INode& link) const {
    const char* const value = link.findAttribute("interpolate");
    if (!value) return nullptr;
    const std::string flag = StringUtil::toLowerCase(value);
    if (flag == "false" || flag == "no" || flag == "0") return nullptr;
    if (flag != "true" && flag != "yes" && flag != "1") {
        warnAt(link,
               std::string("interpolate=\"") + value + "\" is neither true nor false; the link is not interpolated");
        return nullptr;
    }
    if (!physicalWorld_) warnAt(link, "no physics world to interpolate over; the link is not interpolated");
    return physicalWorld_;
}

Movable* DotLinkLoader::findMovable(const INode& endpoint) const {
    // Read in this order, so that the first missing attribute is the one reported.
    const std::string_view type = attributeView(endpoint, "type");
    const std::string_view submodel = attributeView(endpoint, "submodel");
    const std::string_view elementType = attributeView(endpoint, "elementtype");
    const std::string_view element = attributeView(endpoint, "element");
    const bool graphical = equalsLowerCase(type, "graphical");
    const bool physical = !graphical && equalsLowerCase(type, "physical");

    if (logsProgress()) {
        progress("Searching model '" + model_->getName() + "' for movable: ");
        progress("    type: " + StringUtil::toLowerCase(std::string(type)));
        progress("    submodel: " + std::string(submodel));
        progress("    movable type: " + StringUtil::toLowerCase(std::string(elementType)));
        progress("    movable name: " + std::string(element));
        if (graphical) progress("Searching for graphical named '" + std::string(submodel) + "'");
        if (physical) progress("Searching for physical named '" + std::string(submodel) + "'");
    }
    if (!graphical && !physical) return nullptr;
    return resolveDotLinkEndpoint(*model_, type, submodel, elementType, element);
}

}  // namespace model
}  // namespace ovra
