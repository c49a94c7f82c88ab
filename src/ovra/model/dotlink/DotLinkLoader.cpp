/*
 * Makes the links between movables that a dotLink document describes. The load() overloads lead to
 * one that walks either a table of elements or the document's nodes, and parseLink() then resolves
 * the source and targets of each child element, has the model make the links and subscribes them
 * to the controller's graphics update. An endpoint that is not found costs a warning and its link,
 * but a missing attribute throws and ends the load. Links made are also noted for a search for
 * cycles, which runs after the last one. The model and the table are borrowed for one load, so the
 * helpers that use them work only during it.
 */
#include <ovra/base/Logger.h>
#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/AttributeValue.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/parser/detail/ElementView.h>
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
using data::parser::detail::ElementView;

constexpr int kProgress = 6;
constexpr int kWarning = 4;

std::string attribute(const INode& node, const std::string& name) {
    // boost::get throws when the value holds something other than a string.
    return boost::get<std::string>(node.getAttributeValue(name));
}

// Throws for the attribute `name` that `element` lacks, naming file, line, element and attribute
// (a node says so itself, as attribute() does).
[[noreturn]] void throwMissing(const ElementView& element, const char* name) {
    if (const SharedPtr<INode>* node = element.node()) attribute(**node, name);  // throws
    // Reached by an element of the table, which has no node to raise the error. It also keeps the
    // promise of [[noreturn]] should the node's call above come back.
    data::dom::AttributeLocation location;
    location.file = element.file();
    location.line = element.line();
    location.element = std::string(element.name());
    location.attribute = name;
    throw data::dom::MissingAttributeError(location);
}

// The attribute's text without a copy, valid while the element lives; a missing attribute throws
// as throwMissing() does.
std::string_view attributeView(const ElementView& element, const char* name) {
    // Only a null pointer counts as missing: an attribute with empty text is returned as an empty
    // view.
    if (const char* value = element.attribute(name)) return value;
    throwMissing(element, name);
}

// What attribute() reads as the text of `name`: the attribute's text, or `fallback`.
std::string attributeOr(const ElementView& element, const char* name, const char* fallback) {
    const char* value = element.attribute(name);
    return value ? value : fallback;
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
EndpointAttributes readEndpointAttributes(const ElementView& endpoint) {
    constexpr std::size_t kCapacity = 8;
    INode::AttributeView copied[kCapacity];
    std::size_t count = 0;
    // The table hands out its own attributes without a copy. Where it gives none, they are copied
    // into the local array, and `count` may then come back larger than the array.
    const INode::AttributeView* views = endpoint.tableAttributes(count);
    if (views == nullptr) {
        count = endpoint.attributes(copied, kCapacity);
        views = copied;
    }
    // More attributes than the array holds: one of the four may be among those left out, so each
    // is looked up by name. Braced initializers are evaluated from left to right, which keeps the
    // order in which missing ones are reported.
    if (views == copied && count > kCapacity) {
        return {attributeView(endpoint, "type"), attributeView(endpoint, "submodel"),
                attributeView(endpoint, "elementtype"), attributeView(endpoint, "element")};
    }
    const char* found[4] = {nullptr, nullptr, nullptr, nullptr};
    static const char* const kNames[4] = {"type", "submodel", "elementtype", "element"};
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            // The first of two attributes with the same name wins. Names are compared with their
            // letter case.
            if (!found[k] && std::strcmp(views[i].name, kNames[k]) == 0) {
                found[k] = views[i].value;
                break;
            }
        }
    }
    // Checked only after the whole pass, in the order of kNames, so the order in the file has no
    // say: with both submodel and element missing, submodel is reported.
    for (std::size_t k = 0; k < 4; ++k) {
        if (!found[k]) throwMissing(endpoint, kNames[k]);
    }
    return {found[0], found[1], found[2], found[3]};
}

// Asked once at the start of a load and kept in logsProgress_, so a level changed halfway is
// noticed by the next load.
bool logsProgress() { return logging::logger::instance().accepts(kProgress); }

void progress(const std::string& text) { logging::logger::instance().log(kProgress, "model", text); }

// "<file>:<line>[:<column>]: DotLinkLoader::<function>(): <message>"
void warnAt(const std::string& file, unsigned int line, unsigned int column, const char* function,
            const std::string& message) {
    logging::report(kWarning, "model", std::string("DotLinkLoader::") + function, message, file, line, column);
}

void warnAt(const ElementView& element, const std::string& message) {
    warnAt(element.file(), element.line(), element.column(), "parseLink", message);
}

// "scene node 'visual/hull'" or "actor 'physics/hull'": what an endpoint that was found names.
std::string endpointLabel(const ElementView& endpoint) {
    // Used only for endpoints whose movable was found, so the type is graphical or physical in
    // some letter case, and whatever is not physical is a scene node.
    const std::string type = StringUtil::toLowerCase(attributeOr(endpoint, "type", ""));
    return std::string(type == "physical" ? "actor '" : "scene node '") + attributeOr(endpoint, "submodel", "") +
           "/" + attributeOr(endpoint, "element", "") + "'";
}

std::string describeEndpoint(const ElementView& endpoint) {
    // findMovable() has read the four attributes by the time this is called and has thrown for a
    // missing one, so the empty fallbacks do not show up in the line.
    std::ostringstream text;
    text << "no movable found for <" << endpoint.name() << "> (type '" << attributeOr(endpoint, "type", "")
         << "', submodel '" << attributeOr(endpoint, "submodel", "") << "', elementtype '"
         << attributeOr(endpoint, "elementtype", "") << "', element '" << attributeOr(endpoint, "element", "")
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
    // A read that leaves no document is the one case in which loading returns false.
    if (!document) return false;
    return load(*document, model, controller);
}

bool DotLinkLoader::load(const INode& document, Model& model, CentralControllerBase& controller) {
    // A document read by XmlSerializer is walked as a table of its elements: no node object per
    // element. The table lives while the document is read.
    const data::dom::Element element = document.getElement();
    // A document that gives no element gets an empty table, and the overload below then walks its
    // nodes instead.
    const data::dom::ElementTable table = element ? data::dom::ElementTable(element) : data::dom::ElementTable();
    return load(document, table, model, controller);
}

bool DotLinkLoader::load(const INode& document, const data::dom::ElementTable& table, Model& model,
                         CentralControllerBase& controller) {
    model_ = &model;
    controller_ = &controller;
    // Null stands for walking nodes; this choice decides whether refTo() stores a node or an
    // index.
    table_ = table.entries().empty() ? nullptr : &table;
    // The model and the table are forgotten however the reading ends, also by a missing
    // attribute's exception.
    struct ForgetLoad {
        // Holds references to the members themselves, so its destructor clears model_ and table_
        // and not copies of them. parseLink() does nothing once model_ is null.
        Model*& model;
        const data::dom::ElementTable*& table;
        ~ForgetLoad() {
            model = nullptr;
            table = nullptr;
        }
    } forgetLoad{model_, table_};
    loadChildren(table_ ? ElementView::rootOf(table) : ElementView(document));
    // True whatever became of the links: endpoints not found and unknown types are only warned
    // about.
    return true;
}

void DotLinkLoader::loadChildren(const ElementView& document) {
    // Cleared here as well as at the end, because an exception from parseLink() skips the end and
    // would leave entries that refer to the earlier document.
    cycles_.clear();
    cycleElements_.clear();
    lastComponentKnown_ = false;  // making links adds no component, but another load may follow
    logsProgress_ = logsProgress();
    // An estimate for reserveLinks(): every child counts as one link, though one may have several
    // targets and another may make none.
    std::size_t count = 0;
    for (ElementView link = document.firstChild(); link; link = link.nextSibling()) ++count;
    linksToReserve_ = count;
    for (ElementView link = document.firstChild(); link; link = link.nextSibling()) parseLink(link);
    // Has to run while table_ is still set, since viewOf() may need it to turn the stored
    // references back into elements.
    for (const std::size_t closing : cycles_.findClosingIndices()) {
        const ElementView source = viewOf(cycleElements_[closing].first);
        const ElementView target = viewOf(cycleElements_[closing].second);
        warnAt(target.file(), target.line(), 0, "load",
               "the link from " + endpointLabel(source) + " to " + endpointLabel(target) +
                   " closes a cycle of links: every movable on it is moved round the cycle on every update");
    }
    cycles_.clear();
    cycleElements_.clear();
}

DotLinkLoader::ElementRef DotLinkLoader::refTo(const ElementView& element) const {
    // Exactly one of the two is filled in: the node, or else the index. A null node is what tells
    // viewOf() to use the index.
    ElementRef ref;
    if (const SharedPtr<INode>* node = element.node()) {
        ref.node = node->get();
    } else {
        ref.index = element.tableIndex();
    }
    return ref;
}

ElementView DotLinkLoader::viewOf(const ElementRef& element) const {
    if (element.node != nullptr) return ElementView(*element.node);
    // The view is bounded to the single entry: index 5 gives the range 5 to 6.
    return ElementView(*table_, element.index, element.index + 1);
}

void DotLinkLoader::parseLink(const ElementView& link) {
    if (!model_ || !controller_) return;
    const std::string type = StringUtil::toLowerCase(attributeView(link, "type"));
    if (stderrLines_) std::cerr << "Creating link of type '" << type << "'" << std::endl;

    // The first <link_source> is taken and later ones are ignored. It is searched for before any
    // target is handled, so it may also stand after the targets.
    ElementView source = link.firstChild();
    while (source && source.name() != "link_source") source = source.nextSibling();
    if (!source) {
        warnAt(link, "<" + std::string(link.name()) + "> has no <link_source>; skipped");
        return;
    }
    if (stderrLines_) std::cerr << "Found source for link... Searching for targets " << std::endl;
    // Checked once for the link and not for each target, so a link with three targets gets one
    // warning about its type. The same goes for the interpolation below.
    const bool registered = checkLinkType(link, type);
    // False also for an unknown type, which then goes straight to createLink().
    const bool ofType = typesFromFile_ && registered;
    physics::IWorld* const interpolateOver = interpolationFor(link);

    // The source is resolved for every target, as the search lines show; when nobody reads them,
    // the first result stands for the others.
    bool sourceResolved = false;
    Movable* sourceMovable = nullptr;
    for (ElementView child = link.firstChild(); child; child = child.nextSibling()) {
        if (!StringUtil::equalsLowerCase(child.name(), "link_target")) continue;
        if (!sourceResolved || logsProgress_) sourceMovable = findMovable(source);
        sourceResolved = true;
        Movable* const targetMovable = findMovable(child);
        if (logsProgress_) progress("Found source and target. Adding controller to model...");
        // Both ends are reported before the pair is given up, so one run shows both mistakes. A
        // source that is not found is reported again for each target.
        if (!sourceMovable) warnAt(source, describeEndpoint(source));
        if (!targetMovable) warnAt(child, describeEndpoint(child));
        if (!sourceMovable || !targetMovable) continue;
        // A link to itself is still made below. It is only kept out of the search for cycles,
        // having got its own warning here.
        if (sourceMovable == targetMovable) {
            warnAt(child, "links " + endpointLabel(child) + " to itself; the link moves nothing");
        } else {
            // Labelled and located only if it closes a cycle.
            cycles_.add({sourceMovable, targetMovable, std::string(), std::string(), 0});
            // Must stay in step with cycles_, one entry for each add(): the indices from
            // findClosingIndices() are used to look up the elements here.
            cycleElements_.emplace_back(refTo(source), refTo(child));
        }
        // Null for two reasons: the file's type was not to be used, or the model made nothing of
        // it. Only the second is warned about, and both go on to createLink().
        ModelMovableLink* made =
            ofType ? model_->createLinkOfType(sourceMovable, targetMovable, type, interpolateOver) : nullptr;
        if (ofType && !made) warnAt(link, "link type '" + type + "' makes no movable link; made as 'ovra.movable'");
        if (!made) made = model_->createLink(sourceMovable, targetMovable, type, interpolateOver);
        model_->subscribeLinkToGraphicsUpdate(made, *controller_);
        // Done once in a load, after the first link made, as the count is set to 0 below. A file
        // with five children reserves room for four more; a file with one child reserves nothing.
        if (linksToReserve_ > 1) {
            // Now that the model's links are on the controller, room for the file's others.
            model_->reserveLinks(linksToReserve_ - 1, *controller_);
        }
        linksToReserve_ = 0;
    }
}

// Expects `type` in lower case, as parseLink() passes it. True means the type can be made as
// named; with typesFromFile_ off the caller makes the direct kind whatever this returns, and only
// the warnings matter.
bool DotLinkLoader::checkLinkType(const ElementView& link, const std::string& type) const {
    const std::string direct = ModelMovableDirectLink::getId();
    if (type == direct) return true;
    // Comes before the test of typesFromFile_, so a misspelt type is reported as unknown in both
    // modes.
    if (!ModelLink::getRegistry().isRegistered(type)) {
        warnAt(link, "unknown link type '" + type + "'; made as '" + direct + "'");
        return false;
    }
    if (typesFromFile_) return true;
    // Has its own line because the replacement changes where a target ends up, not just the kind
    // of link.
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

physics::IWorld* DotLinkLoader::interpolationFor(const ElementView& link) const {
    const char* const value = link.attribute("interpolate");
    // Without the attribute the link is not interpolated, and nothing is said about it.
    if (!value) return nullptr;
    const std::string flag = StringUtil::toLowerCase(value);
    if (flag == "false" || flag == "no" || flag == "0") return nullptr;
    // "TRUE" and "Yes" are accepted, as the value was put in lower case. Anything else, such as
    // "on" or an empty text, is warned about and taken as false.
    if (flag != "true" && flag != "yes" && flag != "1") {
        warnAt(link,
               std::string("interpolate=\"") + value + "\" is neither true nor false; the link is not interpolated");
        return nullptr;
    }
    // Without a world the null returned means the same to the caller as interpolate="false"; the
    // warning is the only difference.
    if (!physicalWorld_) warnAt(link, "no physics world to interpolate over; the link is not interpolated");
    return physicalWorld_;
}

Movable* DotLinkLoader::findMovable(const ElementView& endpoint) const {
    // All four attributes are read before the type is judged, so a missing one throws even for an
    // endpoint of an unknown type.
    const EndpointAttributes attributes = readEndpointAttributes(endpoint);
    const std::string_view type = attributes.type;
    const std::string_view submodel = attributes.submodel;
    const std::string_view elementType = attributes.elementType;
    const std::string_view element = attributes.element;
    const bool graphical = StringUtil::equalsLowerCase(type, "graphical");
    const bool physical = !graphical && StringUtil::equalsLowerCase(type, "physical");

    if (logsProgress_) {
        progress("Searching model '" + model_->getName() + "' for movable: ");
        progress("    type: " + StringUtil::toLowerCase(type));
        progress("    submodel: " + std::string(submodel));
        progress("    movable type: " + StringUtil::toLowerCase(elementType));
        progress("    movable name: " + std::string(element));
        if (graphical) progress("Searching for graphical named '" + std::string(submodel) + "'");
        if (physical) progress("Searching for physical named '" + std::string(submodel) + "'");
    }
    // An unknown type ends here without a lookup, and parseLink() reports it as an endpoint not
    // found.
    if (!graphical && !physical) return nullptr;
    // Must come before lastGraphical_ is read, since this call brings it up to date for
    // `submodel`.
    const ModelComponent* const component = componentTagged(submodel);
    // A scene node of a Graphical is looked up directly: the component's kind is known already.
    if (graphical && lastGraphical_ != nullptr) return lastGraphical_->getSceneNode(std::string(element));
    // Takes physical endpoints, and graphical ones whose component is missing or is not a
    // Graphical.
    return resolveDotLinkEndpointIn(component, type, submodel, elementType, element);
}

const ModelComponent* DotLinkLoader::componentTagged(std::string_view submodel) const {
    // The links of a file mostly name the same few components: the last one found is kept.
    if (!lastComponentKnown_ || submodel != lastSubmodel_) {
        // Copied, because the view points into the element's text while the name is kept for
        // comparison with later endpoints.
        lastSubmodel_.assign(submodel.data(), submodel.size());
        lastComponent_ = model_->getComponentByTag(lastSubmodel_);
        // Null both when the tag names no component and when the component is of another kind.
        lastGraphical_ = dynamic_cast<const Graphical*>(lastComponent_);
        // Set for a failed lookup too, so a tag that names nothing is not searched for again by
        // the next endpoint that uses it.
        lastComponentKnown_ = true;
    }
    return lastComponent_;
}

}  // namespace model
}  // namespace ovra
