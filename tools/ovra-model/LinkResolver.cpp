/*
 * Turns the endpoints named in a model's dotLink files into pointers to movables.
 * resolveModelLinks() reads the file of each dotLink component and makes one entry per
 * source-target pair; resolveEndpoint() finds the component by its tag, casts it to the class its
 * type names and asks it for the element. A failed lookup yields null and leaves its reason in
 * `why`, which report() turns into a diagnostic, or drops, according to what the build knows about
 * the component.
 */
#include "LinkResolver.h"

#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "DiagnosticCollector.h"

namespace ovra {
namespace tool {

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The endpoint's component as the component class its type names, or null with the reason in `why`.
template <class Component>
const Component* componentOfType(const model::ModelComponent* component, const LinkEndpoint& endpoint,
                                 std::string& why) {
    // A component may exist under the tag yet be of another class, so the cast is checked at run
    // time.
    const auto* typed = dynamic_cast<const Component*>(component);
    if (typed == nullptr) why = "component " + quoted(endpoint.submodel) + " is not a " + endpoint.type + " component";
    return typed;
}

// `element` as found in the endpoint's component, or null with the reason in `why`.
Movable* foundElement(Movable* element, const LinkEndpoint& endpoint, const char* elementKind, std::string& why) {
    if (element == nullptr) {
        why = endpoint.type + " component " + quoted(endpoint.submodel) + " has no " + elementKind + " " +
              quoted(endpoint.element);
    }
    return element;
}

Movable* resolveGraphical(const model::ModelComponent* component, const LinkEndpoint& endpoint, std::string& why) {
    const auto* graphical = componentOfType<model::Graphical>(component, endpoint, why);
    if (graphical == nullptr) return nullptr;
    return foundElement(graphical->getSceneNode(endpoint.element), endpoint, "scene node", why);
}

Movable* resolvePhysical(const model::ModelComponent* component, const LinkEndpoint& endpoint, std::string& why) {
    const auto* physical = componentOfType<model::Physical>(component, endpoint, why);
    if (physical == nullptr) return nullptr;
    // Checked before the lookup so that an unsuitable element type gets its own message; both
    // accepted types are then looked up with getActor().
    if (endpoint.elementType != "physics.actor" && endpoint.elementType != "physics.complex") {
        why = "element type " + quoted(endpoint.elementType) + " names no movable; use 'physics.actor'";
        return nullptr;
    }
    return foundElement(physical->getActor(endpoint.element), endpoint, "actor", why);
}

// Reports an endpoint that names nothing, unless its component failed to build: that failure is
// reported already, and the endpoint's line is only claimed so that the reader's echo is dropped.
void report(DiagnosticCollector* collector, const ComponentStates& states, const std::string& file,
            const LinkEndpoint& endpoint, const char* role, const std::string& why) {
    if (collector == nullptr) return;
    // Comes before the test for completeness, so the line of an incomplete endpoint is claimed as
    // well when its component failed.
    if (states.failed.count(endpoint.submodel) != 0) {
        collector->claim(file, endpoint.line);
        return;
    }
    if (!endpoint.complete) return;  // a missing attribute is reported by the reader
    std::string message = std::string(role) + " " + quoted(endpoint.label()) + ": " + why;
    // A pending component is not made yet, so the message points to the order of the components as
    // the thing to change.
    if (states.pending.count(endpoint.submodel) != 0) {
        message += " yet (list the dotLink component after the components it links)";
    }
    collector->addError(file, endpoint.line, message);
}

}  // namespace

std::string endpointKind(const LinkEndpoint& endpoint) {
    if (endpoint.type == "physical") return "actor";
    if (endpoint.type == "graphical") return "node";
    return endpoint.type;
}

Movable* resolveEndpoint(const model::Model& model, const LinkEndpoint& endpoint, std::string& why) {
    // Cleared first, so on success `why` is empty even if the caller reuses the string.
    why.clear();
    // Rejecting other types here lets the choice at the end treat whatever is not graphical as
    // physical.
    if (endpoint.type != "graphical" && endpoint.type != "physical") {
        why = "type " + quoted(endpoint.type) + " is neither 'graphical' nor 'physical'";
        return nullptr;
    }
    const model::ModelComponent* component = model.getComponentByTag(endpoint.submodel);
    if (component == nullptr) {
        why = "the model has no component " + quoted(endpoint.submodel);
        return nullptr;
    }
    return endpoint.type == "graphical" ? resolveGraphical(component, endpoint, why)
                                        : resolvePhysical(component, endpoint, why);
}

std::vector<ResolvedLink> resolveModelLinks(const model::Model& model,
                                            const std::deque<model::ModelComponent::Desc>& components,
                                            DiagnosticCollector* reportTo, const ComponentStates& states) {
    std::vector<ResolvedLink> resolved;
    for (const model::ModelComponent::Desc& component : components) {
        if (component.type != kDotLinkType) continue;
        const auto file = component.params.find("file");
        if (file == component.params.end()) continue;
        const std::optional<DotLinkIndex> index = readDotLinkIndex(file->second);
        // A file that gives no index adds no links, and nothing is reported about it here.
        if (!index) continue;
        const auto resolve = [&](const LinkEndpoint& endpoint, const char* role) {
            std::string why;
            Movable* movable = resolveEndpoint(model, endpoint, why);
            if (movable == nullptr) report(reportTo, states, index->file, endpoint, role, why);
            return movable;
        };
        for (const LinkEntry& link : index->links) {
            if (!link.source) {
                if (reportTo) {
                    reportTo->addError(index->file, link.line, "link has no 'link_source' element; it makes no link");
                }
                continue;
            }
            // Needs no `continue`: the loop below then runs zero times and adds no entry.
            if (link.targets.empty() && reportTo) {
                reportTo->addWarning(index->file, link.line, "link has no 'link_target' element; it makes no link");
            }
            for (const LinkEndpoint& target : link.targets) {
                // The endpoints are copied because `index` ends with this pass of the loop. The
                // values follow the order of ResolvedLink's fields, so a field inserted there must
                // be inserted here too.
                ResolvedLink entry{index->file, link.line, link.type, *link.source, target, nullptr, nullptr};
                // Both ends are looked up even if the first fails, so one pass can report both.
                entry.source = resolve(entry.sourceEnd, "link_source");
                entry.target = resolve(entry.targetEnd, "link_target");
                // Pairs with a null end are kept too; callers tell them apart with resolved().
                resolved.push_back(entry);
            }
        }
    }
    return resolved;
}

}  // namespace tool
}  // namespace ovra
