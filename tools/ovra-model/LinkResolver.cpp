#include "LinkResolver.h"

#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "DiagnosticCollector.h"

namespace ovra {
namespace tool {

namespace {

const char* const kDotLinkType = "model/dotLink";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

Movable* resolveGraphical(const model::ModelComponent* component, const LinkEndpoint& endpoint, std::string& why) {
    const auto* graphical = dynamic_cast<const model::Graphical*>(component);
    if (graphical == nullptr) {
        why = "component " + quoted(endpoint.submodel) + " is not a graphical component";
        return nullptr;
    }
    graphics::ISceneNode* node = graphical->getSceneNode(endpoint.element);
    if (node == nullptr)
        why = "graphical component " + quoted(endpoint.submodel) + " has no scene node " + quoted(endpoint.element);
    return node;
}

Movable* resolvePhysical(const model::ModelComponent* component, const LinkEndpoint& endpoint, std::string& why) {
    const auto* physical = dynamic_cast<const model::Physical*>(component);
    if (physical == nullptr) {
        why = "component " + quoted(endpoint.submodel) + " is not a physical component";
        return nullptr;
    }
    if (endpoint.elementType != "physics.actor" && endpoint.elementType != "physics.complex") {
        why = "element type " + quoted(endpoint.elementType) + " names no movable; use 'physics.actor'";
        return nullptr;
    }
    physics::IActor* actor = physical->getActor(endpoint.element);
    if (actor == nullptr)
        why = "physical component " + quoted(endpoint.submodel) + " has no actor " + quoted(endpoint.element);
    return actor;
}

// Reports an endpoint that names nothing, unless its component failed to build: that failure is
// reported already, and the endpoint's line is only claimed so that the reader's echo is dropped.
void report(DiagnosticCollector* collector, const ComponentStates& states, const std::string& file,
            const LinkEndpoint& endpoint, const char* role, const std::string& why) {
    if (collector == nullptr) return;
    if (states.failed.count(endpoint.submodel) != 0) {
        collector->claim(file, endpoint.line);
        return;
    }
    if (!endpoint.complete) return;  // a missing attribute is reported by the reader
    std::string message = std::string(role) + " " + quoted(endpoint.label()) + ": " + why;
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
    why.clear();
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
        if (!index) continue;
        for (const LinkEntry& link : index->links) {
            DiagnosticCollector* const collector = reportTo;
            if (!link.source) {
                if (collector) {
                    collector->addError(index->file, link.line, "link has no 'link_source' element; it makes no link");
                }
                continue;
            }
            if (link.targets.empty() && collector) {
                collector->addWarning(index->file, link.line, "link has no 'link_target' element; it makes no link");
            }
            for (const LinkEndpoint& target : link.targets) {
                ResolvedLink entry{index->file, link.line, link.type, *link.source, target, nullptr, nullptr};
                std::string why;
                entry.source = resolveEndpoint(model, entry.sourceEnd, why);
                if (entry.source == nullptr) {
                    report(reportTo, states, index->file, entry.sourceEnd, "link_source", why);
                }
                entry.target = resolveEndpoint(model, entry.targetEnd, why);
                if (entry.target == nullptr) {
                    report(reportTo, states, index->file, entry.targetEnd, "link_target", why);
                }
                resolved.push_back(entry);
            }
        }
    }
    return resolved;
}

}  // namespace tool
}  // namespace ovra
