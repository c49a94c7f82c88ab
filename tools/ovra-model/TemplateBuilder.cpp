/*
 * Builds one model from an indexed template and records, while the library works, which component
 * each problem belongs to. build resets the state of the last run, listens to the manager's events
 * before and after a component is created, and hands over the template. The two handlers keep
 * componentIndex_ in step with the template's component list: beforeComponent reads it to set the
 * current line and resolve links, afterComponent moves it on and reports a component that did not
 * appear. New actors are found at the end by comparing the physics world with an earlier snapshot.
 */
#include "TemplateBuilder.h"

#include <ovra/data/dom/AttributeValue.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>

#include "ProblemCollector.h"
#include "ModelWorkspace.h"
#include "ToolSession.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <deque>
#include <exception>

namespace ovra {
namespace tool {

TemplateBuilder::TemplateBuilder(ModelWorkspace& workspace, ToolSession& session, const DotModelIndex& index,
                                 const TemplateEntry& entry, ProblemCollector& collector)
    : workspace_(workspace), session_(session), index_(index), entry_(entry), collector_(collector) {}

SharedPtr<model::Model> TemplateBuilder::build(const std::string& modelName, const Pose& pose) {
    links_.clear();
    states_ = ComponentStates();
    componentIndex_ = 0;
    const std::vector<physics::IActor*> actorsBefore = workspace_.physicsWorld().getActors();

    model::ModelManager& manager = workspace_.manager();
    ScopedConnection pre =
        manager.subscribeToPreCreateComponent([this](model::Model& model, const model::ComponentCreationContext&,
                                                     const std::string& type) { beforeComponent(model, type); });
    ScopedConnection post =
        manager.subscribeToPostCreateComponent([this](model::Model& model, const model::ComponentCreationContext&,
                                                      const std::string& type) { afterComponent(model, type); });

    // The dotLink reader's two standard-error lines per link only when progress lines are asked for.
    manager.setCreationContext_NamedParameter(model::LinkFromDotLinkCreator::kStderrParameter,
                                              session_.showsLibraryProgress());
    SharedPtr<model::Model> model;
    {
        // Both handlers leave model null, so the check after the block also records that the
        // template made no model. Handlers are tried in order, which is why the specific one
        // stands first.
        try {
            // The template as the index read it: the dotModel file is read once however many
            // templates it holds, not once per template built. With the place of each component,
            // so that the library places what it reports about one at its element.
            model::ModelTemplate modelTemplate;
            // Relative file names are looked up beside the dotModel file first, as the library does.
            std::error_code error;
            // This form reports a failure through error instead of throwing; sourceFolder is then
            // left as it was.
            const std::filesystem::path file = std::filesystem::absolute(index_.file, error);
            if (!error) modelTemplate.sourceFolder = file.parent_path().string();
            for (const ComponentEntry& component : entry_.components) {
                modelTemplate.components.push_back(component.desc);
                model::ModelTemplate::Location location;
                location.file = index_.file;
                location.line = component.line;
                modelTemplate.locations.push_back(location);
            }
            model = manager.createModelFromTemplate(modelName, modelTemplate, pose);
        } catch (const data::dom::MissingAttributeError& e) {
            collector_.addMissingAttribute(e);
        } catch (const std::exception& e) {
            collector_.addError(index_.file, entry_.line, std::string("building the model failed: ") + e.what());
        }
    }
    // Moves the current place from the last component back to the template, so a later problem
    // without a location is not put down to that component.
    collector_.setComponent(index_.file, entry_.line);
    if (!model) collector_.addError(index_.file, entry_.line, "template '" + entry_.name + "' made no model");

    newActors_.clear();
    for (physics::IActor* actor : workspace_.physicsWorld().getActors()) {
        if (std::find(actorsBefore.begin(), actorsBefore.end(), actor) == actorsBefore.end())
            newActors_.push_back(actor);
    }
    return model;
}

// If more events arrive than the template lists components, the index is past the end and the
// template's own line is used.
void TemplateBuilder::beforeComponent(model::Model& model, const std::string& type) {
    const unsigned int line =
        componentIndex_ < entry_.components.size() ? entry_.components[componentIndex_].line : entry_.line;
    collector_.setComponent(index_.file, line);
    componentsBefore_ = model.numComponents();
    if (type != kDotLinkType || componentIndex_ >= entry_.components.size()) return;
    // The names still to come differ for each dotLink component: for the second of four, they are
    // those of the third and fourth. The set is therefore rebuilt, while states_.failed keeps
    // growing through the build.
    states_.pending.clear();
    for (std::size_t later = componentIndex_ + 1; later < entry_.components.size(); ++later) {
        states_.pending.insert(entry_.components[later].desc.name);
    }
    const std::deque<model::ModelComponent::Desc> one{entry_.components[componentIndex_].desc};
    const std::vector<ResolvedLink> found = resolveModelLinks(model, one, &collector_, states_);
    links_.insert(links_.end(), found.begin(), found.end());
}

void TemplateBuilder::afterComponent(model::Model& model, const std::string& type) {
    // The index moves on before any return; otherwise the next component would be matched with the
    // wrong entry.
    const std::size_t index = componentIndex_++;
    if (type == kDotLinkType || index >= entry_.components.size()) return;
    const model::ModelComponentContainer& components = model.getComponents();
    // A grown count is not enough: a null entry at the end also counts as not created.
    const bool added = components.numComponents() > componentsBefore_ &&
                       components.getComponentByIndex(components.numComponents() - 1) != nullptr;
    if (added) return;
    const ComponentEntry& component = entry_.components[index];
    // Recorded before the returns below, so a later dotLink component is resolved with this
    // failure known even when no message is added.
    states_.failed.insert(component.desc.name);
    if (type.empty() || !model::ComponentCreator::getRegistry().isRegistered(type)) return;  // reported by the checks
    // A component whose parameters were already found wrong, or whose creation reported an error,
    // needs no second line.
    if (collector_.libraryErrorsForComponent() > 0) return;
    if (collector_.hasDiagnosticAt(index_.file, component.line)) return;
    // checkFile places an unreadable file at the line of its parameter, so those lines are looked
    // up as well.
    for (const auto& parameter : component.parameterLines) {
        if (collector_.hasDiagnosticAt(index_.file, parameter.second)) return;
    }
    const auto file = component.desc.params.find("file");
    std::string message = "component '" + component.desc.name + "' (" + type + ") was not created";
    if (file != component.desc.params.end()) message += ": '" + file->second + "' did not load";
    collector_.addError(index_.file, component.line, message);
}

}  // namespace tool
}  // namespace ovra
