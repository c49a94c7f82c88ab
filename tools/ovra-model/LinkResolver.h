#pragma once
// Finds the movables that the links of a model's dotLink files name, by the same rules as the
// library's dotLink reader, and says why an endpoint names nothing.
#include <ovra/base/Movable.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>

#include "DotLinkIndex.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class DiagnosticCollector;

// One source-target pair of a dotLink file, with the movables found in the model (null when the
// endpoint names nothing).
struct ResolvedLink {
    std::string file;
    unsigned int line = 0;
    std::string type;
    LinkEndpoint sourceEnd;
    LinkEndpoint targetEnd;
    Movable* source = nullptr;
    Movable* target = nullptr;

    bool resolved() const { return source != nullptr && target != nullptr; }
};

// The component type whose "file" parameter names a dotLink file.
inline constexpr const char* kDotLinkType = "model/dotLink";

// "actor" for a physical endpoint, "node" for a graphical one, the type as read otherwise.
std::string endpointKind(const LinkEndpoint& endpoint);

// The movable the endpoint names in the model, or null with the reason in `why`.
Movable* resolveEndpoint(const model::Model& model, const LinkEndpoint& endpoint, std::string& why);

// What a build knows about the components a link may name.
struct ComponentStates {
    std::set<std::string> failed;   // not made; their failure is reported already
    std::set<std::string> pending;  // described later in the template, not made yet
};

// Reads the dotLink files of the "model/dotLink" components among `components` and resolves
// every source-target pair in the model as it is now. Endpoints that name nothing are reported
// to `collector` (when given) as errors at their line, except those naming a failed component;
// so are links without a source.
std::vector<ResolvedLink> resolveModelLinks(const model::Model& model,
                                            const std::deque<model::ModelComponent::Desc>& components,
                                            DiagnosticCollector* collector, const ComponentStates& states = {});

}  // namespace tool
}  // namespace ovra
