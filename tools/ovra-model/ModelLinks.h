#pragma once
// The links a model's dotLink files name, found with the library's dotLink records and its
// endpoint rule (model::resolveDotLinkEndpoint), and why an endpoint names nothing.
#include <ovra/base/Movable.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/dotlink/DotLinkRecord.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class ProblemCollector;

// One source-target pair of a dotLink file, with the movables found in the model (null when the
// endpoint names nothing).
struct ResolvedLink {
    std::string file;
    unsigned int line = 0;
    std::string type;
    model::DotLinkEndpoint sourceEnd;
    model::DotLinkEndpoint targetEnd;
    Movable* source = nullptr;
    Movable* target = nullptr;

    bool resolved() const { return source != nullptr && target != nullptr; }
};

// The component type whose "file" parameter names a dotLink file.
inline constexpr const char* kDotLinkType = "model/dotLink";

// "actor" for a physical endpoint, "node" for a graphical one, the type as read otherwise.
std::string endpointKind(const model::DotLinkEndpoint& endpoint);
// An endpoint naming `element` of component `submodel` of type "graphical" or "physical".
model::DotLinkEndpoint makeEndpoint(const std::string& type, const std::string& submodel, const std::string& element);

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
                                            ProblemCollector* collector, const ComponentStates& states = {});

}  // namespace tool
}  // namespace ovra
