#pragma once
// Builds models from one template of a dotModel file through the library (the model manager's
// createModel with the template's component descriptions, which is what createModelFromTemplate
// does with them) in a workspace, and watches the build: problems the library logs
// without a location are placed at the component being built, a component that was not created
// is reported at its line, an exception is reported instead of ending the tool, and the links of
// every dotLink component are resolved at the moment the library reads them (so a dotLink
// component listed before the components it links shows up as unresolved, as it is).
#include <ovra/base/Pose.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/engine/physics/IActor.h>
#include <ovra/model/Model.h>

#include "DotModelIndex.h"
#include "ModelLinks.h"

#include <string>
#include <vector>

namespace ovra {
namespace tool {

class ProblemCollector;
class ModelWorkspace;
class ToolSession;

class TemplateBuilder {
public:
    // All arguments must outlive the builder.
    TemplateBuilder(ModelWorkspace& workspace, ToolSession& session, const DotModelIndex& index,
                    const TemplateEntry& entry, ProblemCollector& collector);

    // Builds one model called `modelName`, made at `pose`; null when the library made none (reported).
    SharedPtr<model::Model> build(const std::string& modelName, const Pose& pose = Pose());

    // Of the last build: the links its dotLink components name, and the actors that appeared in
    // the physics world while it ran (the model's own and the static ones its files made).
    const std::vector<ResolvedLink>& links() const { return links_; }
    const std::vector<physics::IActor*>& newActors() const { return newActors_; }

private:
    void beforeComponent(model::Model& model, const std::string& type);
    void afterComponent(model::Model& model, const std::string& type);

    ModelWorkspace& workspace_;
    ToolSession& session_;
    const DotModelIndex& index_;
    const TemplateEntry& entry_;
    ProblemCollector& collector_;
    std::size_t componentIndex_ = 0;
    unsigned int componentsBefore_ = 0;
    std::vector<ResolvedLink> links_;
    ComponentStates states_;  // of the components of the build under way
    std::vector<physics::IActor*> newActors_;
};

}  // namespace tool
}  // namespace ovra
