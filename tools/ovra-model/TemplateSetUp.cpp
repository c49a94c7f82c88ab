/*
 * Prepares one template for a command in a fixed order: resource folder, template index, lookup,
 * component checks, workspace, builder. The builder is created last, so a failure to load or find
 * the template returns early and leaves ready() false. Scenery goes into the same workspace
 * through builders of its own.
 */
#include "TemplateSetUp.h"

#include "CommandSupport.h"
#include "TemplateChecks.h"

namespace ovra {
namespace tool {

TemplateSetUp::TemplateSetUp(const GlobalOptions& global, const std::string& modelFile, const std::string& templateName,
                             std::ostream& err)
    : session_(global, err) {
    session_.useModelFolder(modelFile);
    index_ = loadDotModelIndex(modelFile, collector_);
    if (!index_) {
        printDiagnostics(err, collector_);
        return;
    }
    entry_ = findTemplate(*index_, templateName, err);
    if (entry_ == nullptr) return;
    checkTemplateComponents(*index_, *entry_, collector_);
    workspace_.emplace();
    builder_.emplace(*workspace_, session_, *index_, *entry_, collector_);
}

const TemplateSetUp::Scenery& TemplateSetUp::buildScenery(const std::string& templateName, std::ostream& err) {
    // The entry is stored before the lookup, so a failed one stays in the list with a null model.
    // The returned reference points into this vector, and a later call may move its elements, so
    // use it before building more scenery.
    scenery_.emplace_back();
    Scenery& scenery = scenery_.back();
    scenery.entry = findTemplate(*index_, templateName, err);
    if (scenery.entry == nullptr) return scenery;
    checkTemplateComponents(*index_, *scenery.entry, collector_);
    TemplateBuilder builder(*workspace_, session_, *index_, *scenery.entry, collector_);
    scenery.model = builder.build(scenery.entry->name);
    scenery.actors = builder.newActors();
    scenery.links = builder.links();
    return scenery;
}

}  // namespace tool
}  // namespace ovra
