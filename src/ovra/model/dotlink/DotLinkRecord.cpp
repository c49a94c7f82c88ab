/*
 * Turns a dotLink document into plain records, and finds the movable that an endpoint names in a
 * model. Reading goes from file to document, link and endpoint, each level calling the next, and
 * it does not touch the model, so a record can name things that do not exist. Resolving is a
 * separate step whose overloads all end in resolveDotLinkEndpointIn(), where the checks and their
 * failure texts are. The functions share no state.
 */
#include <ovra/model/dotlink/DotLinkRecord.h>

#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/Model.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>


namespace ovra {
namespace model {
namespace {

using data::dom::INode;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

void explain(std::string* why, const std::string& text) {
    if (why != nullptr) *why = text;
}

// Passes the lookup result through unchanged, so both kinds of component report a missing element
// in the same form, for example: graphical component 'arm' has no scene node 'hand'.
Movable* named(Movable* element, const char* type, std::string_view submodel, const char* kind, std::string_view name,
               std::string* why) {
    if (element == nullptr) {
        explain(why, std::string(type) + " component " + quoted(submodel) + " has no " + kind + " " + quoted(name));
    }
    return element;
}

}  // namespace

DotLinkEndpoint readDotLinkEndpoint(const INode& element) {
    DotLinkEndpoint endpoint;
    endpoint.file = element.getFile();
    endpoint.line = element.getLine();
    endpoint.column = element.getColumn();
    // A missing attribute is read below as an empty text, just like one written empty; only this
    // flag tells the two apart.
    endpoint.complete = element.hasAttribute("type") && element.hasAttribute("submodel") &&
                        element.hasAttribute("elementtype") && element.hasAttribute("element");
    endpoint.type = StringUtil::toLowerCase(element.getAttribute("type", ""));
    // The tag and the element name keep their case, unlike the two types, because the model is
    // searched for them as written.
    endpoint.submodel = element.getAttribute("submodel", "");
    endpoint.elementType = StringUtil::toLowerCase(element.getAttribute("elementtype", ""));
    endpoint.element = element.getAttribute("element", "");
    return endpoint;
}

DotLinkRecord readDotLinkRecord(const INode& link) {
    DotLinkRecord record;
    record.type = StringUtil::toLowerCase(link.getAttribute("type", ""));
    record.file = link.getFile();
    record.line = link.getLine();
    record.column = link.getColumn();
    // Without a source element the optional stays empty, and the targets are still read.
    if (const SharedPtr<INode> source = link.getNodeByName("link_source")) record.source = readDotLinkEndpoint(*source);
    for (const SharedPtr<INode>& child : link.getNodes()) {
        if (child && StringUtil::toLowerCase(child->getName()) == "link_target") {
            record.targets.push_back(readDotLinkEndpoint(*child));
        }
    }
    return record;
}

// No child is filtered by name: whatever element stands under the document becomes a record,
// possibly with no source and no targets.
std::vector<DotLinkRecord> readDotLinkRecords(const INode& document) {
    std::vector<DotLinkRecord> records;
    for (const SharedPtr<INode>& link : document.getNodes()) {
        if (link) records.push_back(readDotLinkRecord(*link));
    }
    return records;
}

// A document without children gives an empty vector, which differs from the nullopt of a failed
// read. The records hold their own strings, so they outlive the serializer and its document.
std::optional<std::vector<DotLinkRecord>> readDotLinkFile(const std::string& fileName) {
    data::dom::xml::XmlSerializer serializer;
    if (!serializer.parse(fileName, false)) return std::nullopt;
    const SharedPtr<INode> document = serializer.getDocumentNode();
    if (!document) return std::nullopt;
    return readDotLinkRecords(*document);
}

Movable* resolveDotLinkEndpoint(const Model& model, const DotLinkEndpoint& endpoint, std::string* why) {
    return resolveDotLinkEndpoint(model, endpoint.type, endpoint.submodel, endpoint.elementType, endpoint.element, why);
}

Movable* resolveDotLinkEndpoint(const Model& model, std::string_view type, std::string_view submodel,
                                std::string_view elementType, std::string_view element, std::string* why) {
    const bool known = StringUtil::equalsLowerCase(type, "graphical") || StringUtil::equalsLowerCase(type, "physical");
    // A type that names no kind of component is reported before the component is looked for.
    const ModelComponent* component = known ? model.getComponentByTag(std::string(submodel)) : nullptr;
    // For an unknown type the null component is not reported as missing, since the type is tested
    // again there before the component.
    return resolveDotLinkEndpointIn(component, type, submodel, elementType, element, why);
}

Movable* resolveDotLinkEndpointIn(const ModelComponent* component, std::string_view type, std::string_view submodel,
                                  std::string_view elementType, std::string_view element, std::string* why) {
    // Cleared first so that a string reused over several calls is empty after a success and does
    // not keep an earlier failure.
    if (why != nullptr) why->clear();
    const bool graphical = StringUtil::equalsLowerCase(type, "graphical");
    if (!graphical && !StringUtil::equalsLowerCase(type, "physical")) {
        explain(why, "type " + quoted(type) + " is neither 'graphical' nor 'physical'");
        return nullptr;
    }
    if (component == nullptr) {
        explain(why, "the model has no component " + quoted(submodel));
        return nullptr;
    }
    if (graphical) {
        // The component was found by its tag alone, so its kind must still be checked against the
        // type the endpoint states. The element type plays no part for scene nodes.
        const auto* found = dynamic_cast<const Graphical*>(component);
        if (found == nullptr) {
            explain(why, "component " + quoted(submodel) + " is not a graphical component");
            return nullptr;
        }
        return named(found->getSceneNode(std::string(element)), "graphical", submodel, "scene node", element, why);
    }
    const auto* found = dynamic_cast<const Physical*>(component);
    if (found == nullptr) {
        explain(why, "component " + quoted(submodel) + " is not a physical component");
        return nullptr;
    }
    // Both spellings lead to the same actor lookup. With type 'physical' and element type
    // 'physics.joint', a physical component is found but the result is null, even if an actor has
    // the given name.
    if (!StringUtil::equalsLowerCase(elementType, "physics.actor") &&
        !StringUtil::equalsLowerCase(elementType, "physics.complex")) {
        explain(why, "element type " + quoted(elementType) + " names no movable; use 'physics.actor'");
        return nullptr;
    }
    return named(found->getActor(std::string(element)), "physical", submodel, "actor", element, why);
}

}  // namespace model
}  // namespace ovra
