/*
 * Lists the links that a model's dotLink files describe, using the library to read the records and
 * to find the movable behind each endpoint. The code here pairs each source with its targets and
 * chooses what to report: a failed lookup is claimed, passed over or added as an error, according
 * to the component's state and the endpoint's completeness. Without a collector the links are
 * still returned, but nothing is reported.
 */
#include "ModelLinks.h"

#include "ProblemCollector.h"

namespace ovra {
namespace tool {

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Reports an endpoint that names nothing, unless its component failed to build: that failure is
// reported already, and the endpoint's line is only claimed so that the reader's warning there is
// dropped.
void report(ProblemCollector* collector, const ComponentStates& states, const model::DotLinkEndpoint& endpoint,
            const char* role, const std::string& why) {
    if (collector == nullptr) return;
    // Tested first, so that even an incomplete endpoint has its line claimed when its component
    // failed.
    if (states.failed.count(endpoint.submodel) != 0) {
        collector->claim(endpoint.file, endpoint.line);
        return;
    }
    if (!endpoint.complete) return;  // a missing attribute is reported by the reader
    std::string message = std::string(role) + " " + quoted(endpoint.label()) + ": " + why;
    // Pending only adds a hint on order; the endpoint is still an error.
    if (states.pending.count(endpoint.submodel) != 0) {
        message += " yet (list the dotLink component after the components it links)";
    }
    collector->addError(endpoint.file, endpoint.line, message);
}

}  // namespace

std::string endpointKind(const model::DotLinkEndpoint& endpoint) {
    if (endpoint.type == "physical") return "actor";
    if (endpoint.type == "graphical") return "node";
    return endpoint.type;
}

model::DotLinkEndpoint makeEndpoint(const std::string& type, const std::string& submodel, const std::string& element) {
    model::DotLinkEndpoint endpoint;
    endpoint.type = type;
    endpoint.submodel = submodel;
    endpoint.element = element;
    // report() passes over endpoints that are not complete, so one built from all three names is
    // marked complete; its file and line keep their defaults.
    endpoint.complete = true;
    return endpoint;
}

std::vector<ResolvedLink> resolveModelLinks(const model::Model& model,
                                            const std::deque<model::ModelComponent::Desc>& components,
                                            ProblemCollector* reportTo, const ComponentStates& states) {
    std::vector<ResolvedLink> resolved;
    for (const model::ModelComponent::Desc& component : components) {
        if (component.type != kDotLinkType) continue;
        const auto file = component.params.find("file");
        if (file == component.params.end()) continue;
        const auto records = model::readDotLinkFile(file->second);
        if (!records) continue;
        const auto resolve = [&](const model::DotLinkEndpoint& endpoint, const char* role) {
            std::string why;
            Movable* movable = model::resolveDotLinkEndpoint(model, endpoint, &why);
            if (movable == nullptr) report(reportTo, states, endpoint, role, why);
            return movable;
        };
        for (const model::DotLinkRecord& link : *records) {
            // Without a source there is no pair to form, so the targets are not looked up either.
            if (!link.source) {
                if (reportTo) reportTo->addError(link.file, link.line, "link has no 'link_source' element; it makes no link");
                continue;
            }
            if (link.targets.empty() && reportTo) {
                reportTo->addWarning(link.file, link.line, "link has no 'link_target' element; it makes no link");
            }
            for (const model::DotLinkEndpoint& target : link.targets) {
                // Each target gets an entry with its own copy of the source end; a link with three
                // targets gives three entries.
                ResolvedLink entry{link.file, link.line, link.type, *link.source, target, nullptr, nullptr};
                entry.source = resolve(entry.sourceEnd, "link_source");
                entry.target = resolve(entry.targetEnd, "link_target");
                // Added whether or not both ends were found, so the result also shows broken
                // links.
                resolved.push_back(entry);
            }
        }
    }
    return resolved;
}

}  // namespace tool
}  // namespace ovra
