#pragma once
// What `show`, `simulate` and `view` start from: a tool session on the dotModel file's folder, the
// file's templates, the template asked for with its components checked, and a builder of it in a
// fresh workspace. Owns all of them and the scenery it builds; models built must be released
// before the set-up is destroyed.
#include "Commands.h"
#include "ProblemCollector.h"
#include "DotModelIndex.h"
#include "ModelWorkspace.h"
#include "TemplateBuilder.h"
#include "ToolSession.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class TemplateSetUp {
public:
    // Reads `modelFile` and looks up `templateName` (any case). When the file gives no templates
    // or has no such template, writes why to `err` and leaves ready() false.
    TemplateSetUp(const GlobalOptions& global, const std::string& modelFile, const std::string& templateName,
                  std::ostream& err);
    TemplateSetUp(const TemplateSetUp&) = delete;
    TemplateSetUp& operator=(const TemplateSetUp&) = delete;

    // True when the template was found; the accessors below other than collector() need it.
    bool ready() const { return builder_.has_value(); }

    // Where the file's, the checks' and the builds' problems go.
    ProblemCollector& collector() { return collector_; }
    const DotModelIndex& index() const { return *index_; }
    const TemplateEntry& entry() const { return *entry_; }
    ModelWorkspace& workspace() { return *workspace_; }
    TemplateBuilder& builder() { return *builder_; }

    // One model of scenery the instances share (such as the harbour's ground) and what it brought.
    struct Scenery {
        SharedPtr<model::Model> model;
        const TemplateEntry* entry = nullptr;
        std::vector<physics::IActor*> actors;
        std::vector<ResolvedLink> links;
    };
    // Builds another template of the same file once, at the origin, into the same workspace, as a
    // model named after the template; the set-up keeps it. Null model when the file has no such
    // template (why written to `err`) or the library made none (reported to the collector).
    const Scenery& buildScenery(const std::string& templateName, std::ostream& err);

private:
    // Declared in the order of set-up; destroyed the other way round, the builder first.
    ToolSession session_;
    ProblemCollector collector_;
    std::optional<DotModelIndex> index_;
    const TemplateEntry* entry_ = nullptr;
    std::optional<ModelWorkspace> workspace_;
    std::optional<TemplateBuilder> builder_;
    std::vector<Scenery> scenery_;  // released before the workspace
};

}  // namespace tool
}  // namespace ovra
