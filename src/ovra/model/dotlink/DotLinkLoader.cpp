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

#include <cstring>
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

// The four attributes that name an endpoint's movable, valid while the node lives.
struct EndpointAttributes {
    std::string_view type;
    std::string_view submodel;
    std::string_view elementType;
    std::string_view element;
};

// Reads the endpoint's attributes in one pass; a missing one throws as attribute() does, the first
// of type, submodel, elementtype and element that is missing being the one reported.
EndpointAttributes readEndpointAttributes(const INode& endpoint) {
    constexpr std::size_t kCapacity = 8;
    INode::AttributeView views[kCapacity];
    const std::size_t count = endpoint.getAttributes(views, kCapacity);
    if (count > kCapacity) {
        return {attributeView(endpoint, "type"), attributeView(endpoint, "submodel"),
                attributeView(endpoint, "elementtype"), attributeView(endpoint, "element")};
    }
    const char* found[4] = {nullptr, nullptr, nullptr, nullptr};
    static const char* const kNames[4] = {"type", "submodel", "elementtype", "element"};
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (!found[k] && std::strcmp(views[i].name, kNames[k]) == 0) {
                found[k] = views[i].value;
                break;
            }
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (!found[k]) attribute(endpoint, kNames[k]);  // throws
    }
    return {found[0], found[1], found[2], found[3]};
}

// True when `text` with its ASCII letters lower-cased is `lower`.
bool equalsLowerCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
    }
    return true;
}

// `text` with its ASCII letters lower-cased.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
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
    cycleElements_.clear();
    lastComponentKnown_ = false;  // making links adds no component, but another load may follow
    // Nothing changes the document while it is read: its child list needs no copy.
    const INode::NodeList& links = document.getNodes();
    linksToReserve_ = links.size();
    for (const SharedPtr<INode>& link : links) {
        if (link) parseLink(*link);
    }
    for (const std::size_t closing : cycles_.findClosingIndices()) {
        const INode& source = *cycleElements_[closing].first;
        const INode& target = *cycleElements_[closing].second;
        warnAt(target.getFile(), target.getLine(), 0, "load",
               "the link from " + endpointLabel(source) + " to " + endpointLabel(target) +
                   " closes a cycle of links: every movable on it is moved round the cycle on every update");
    }
    cycles_.clear();
    cycleElements_.clear();
    return true;
}

void DotLinkLoader::parseLink(const INode& link) {
    if (!model_ || !controller_) return;
    const std::string type = lowerCase(attributeView(link, "type"));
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
            // Labelled and located only if it closes a cycle.
            cycles_.add({sourceMovable, targetMovable, std::string(), std::string(), 0});
            cycleElements_.emplace_back(source.get(), child.get());
        }
        ModelMovableLink* made =
            ofType ? model_->createLinkOfType(sourceMovable, targetMovable, type, interpolateOver) : nullptr;
        if (ofType && !made) warnAt(link, "link type '" + type + "' makes no movable link; made as 'ovra.movable'");
        if (!made) made = model_->createLink(sourceMovable, targetMovable, type, interpolateOver);
        model_->subscribeLinkToGraphicsUpdate(made, *controller_);
        if (linksToReserve_ > 0) {
            // Now that the model's links are on the controller, room for the file's others.
            model_->reserveLinks(linksToReserve_, *controller_);
            linksToReserve_ = 0;
        }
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
    const EndpointAttributes attributes = readEndpointAttributes(endpoint);
    const std::string_view type = attributes.type;
    const std::string_view submodel = attributes.submodel;
    const std::string_view elementType = attributes.elementType;
    const std::string_view element = attributes.element;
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
    return resolveDotLinkEndpointIn(componentTagged(submodel), type, submodel, elementType, element);
}

const ModelComponent* DotLinkLoader::componentTagged(std::string_view submodel) const {
    // The links of a file mostly name the same few components: the last one found is kept.
    if (!lastComponentKnown_ || submodel != lastSubmodel_) {
        lastSubmodel_.assign(submodel.data(), submodel.size());
        lastComponent_ = model_->getComponentByTag(lastSubmodel_);
        lastComponentKnown_ = true;
    }
    return lastComponent_;
}

}  // namespace model
}  // namespace ovra
