/*
 * Looks for mistakes in a template, both before and after a model is built from it.
 * checkTemplateComponents works on the indexed descriptions and tests names, types and component
 * files; it has to come before the build, because TemplateBuilder adds no message of its own for a
 * component whose lines already carry a problem. checkOneStep needs the finished model and moves
 * the workspace on by one step to see whether an actor's position stops being finite. Findings go
 * to the ProblemCollector passed in, and neither check returns a result.
 */
#include "TemplateChecks.h"

#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/physics/Physical.h>

#include "ProblemCollector.h"
#include "ModelWorkspace.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace ovra {
namespace tool {

namespace {

// Types whose creator reads the file named by the "file" parameter and makes nothing without it.
const std::set<std::string> kFileTypes = {"graphics/dotScene", "physics/dotXODE", "model/dotLink"};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// TemplateBuilder::afterComponent returns without a message for an empty or unregistered type and
// relies on these two reports. The empty type is handled first, so it gives a warning and does not
// reach the registry lookup.
void checkType(const std::string& file, const ComponentEntry& component, ProblemCollector& collector) {
    const std::string& type = component.desc.type;
    const std::string name = quoted(component.desc.name);
    if (type.empty()) {
        collector.addWarning(file, component.line, "component " + name + " has no type; it is skipped");
        return;
    }
    if (!model::ComponentCreator::getRegistry().isRegistered(type)) {
        collector.addError(file, component.line,
                           "component " + name + ": type " + quoted(type) +
                               " is not registered (registered: " + joined(registeredComponentTypes()) + ")");
    }
}

// Reports a component file that cannot be read at its "file" parameter, and claims the component's
// element too: what the library says while it builds that component (the reader's "cannot open
// file" under the name as written, the component that was not made) follows from this one problem.
void reportUnreadableFile(const std::string& file, const ComponentEntry& component, unsigned int line,
                          const std::string& message, ProblemCollector& collector) {
    collector.addError(file, line, "component " + quoted(component.desc.name) + ": " + message);
    collector.claim(file, component.line);
}

// A file parameter is checked on a component of any type, but its absence is an error just for the
// types in kFileTypes.
void checkFile(const std::string& file, const TemplateEntry& entry, std::size_t index, ProblemCollector& collector) {
    const ComponentEntry& component = entry.components[index];
    const std::string name = quoted(component.desc.name);
    const auto parameter = component.desc.params.find("file");
    if (parameter == component.desc.params.end()) {
        if (kFileTypes.count(component.desc.type) != 0) {
            collector.addError(
                file, component.line,
                "component " + name + " (" + component.desc.type + ") has no 'file' parameter; nothing is made of it");
        }
        return;
    }
    const unsigned int line = entry.parameterLine(index, "file");
    const std::string& fileName = parameter->second;
    // The library's rule: beside the model file, then the resource directories, then here.
    std::string folder = std::filesystem::path(file).parent_path().string();
    // A model file given by name alone, such as robot.xml, has an empty parent path; the current
    // directory stands in for it.
    if (folder.empty()) folder = ".";
    const std::string path = data::dom::ResourceLocator::resolve(fileName, folder);
    std::error_code error;
    // The error_code overload returns false where the plain one would throw, so a path that cannot
    // be examined ends up as a message here. An empty name counts as not found whatever resolve
    // gives back.
    if (fileName.empty() || path.empty() || !std::filesystem::exists(path, error)) {
        reportUnreadableFile(file, component, line,
                             "file " + quoted(fileName) +
                                 " not found (looked beside the model file and in the resource directories)",
                             collector);
        return;
    }
    // On some systems a directory can be opened like a file, so the open test below would not
    // catch it.
    if (!std::filesystem::is_regular_file(path, error)) {
        reportUnreadableFile(file, component, line, quoted(fileName) + " is not a file", collector);
        return;
    }
    // Opening is the whole test; nothing is read. The message shows the resolved path, since by
    // now the file was found.
    std::ifstream stream(path, std::ios::binary);
    if (!stream) reportUnreadableFile(file, component, line, "file " + quoted(path) + " cannot be read", collector);
}

}  // namespace

std::vector<std::string> registeredComponentTypes() {
    std::vector<std::string> types;
    model::ComponentCreator::getRegistry().forEachId([&](const std::string& id) { types.push_back(id); });
    return types;
}

void checkTemplateComponents(const DotModelIndex& index, const TemplateEntry& entry, ProblemCollector& collector) {
    if (!StringUtil::isValidUtf8(entry.name)) {
        collector.addWarning(index.file, entry.line,
                             "template name " + quoted(StringUtil::escapeInvalidUtf8(entry.name)) + " is not valid UTF-8");
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < entry.components.size(); ++i) {
        const ComponentEntry& component = entry.components[i];
        if (!StringUtil::isValidUtf8(component.desc.name)) {
            collector.addWarning(index.file, component.line,
                                 "component name " + quoted(StringUtil::escapeInvalidUtf8(component.desc.name)) +
                                     " is not valid UTF-8");
        }
        checkType(index.file, component, collector);
        checkFile(index.file, entry, i, collector);
        // insert reports false for a name already seen, so a name used three times gives two
        // warnings, at the second and third component. Unnamed components are left out, or two of
        // them would count as a repeat.
        if (!component.desc.name.empty() && !names.insert(component.desc.name).second) {
            collector.addWarning(index.file, component.line,
                                 "component name " + quoted(component.desc.name) + " is used twice in template " +
                                     quoted(entry.name) + "; links find only the later component");
        }
    }
}

void checkOneStep(ModelWorkspace& workspace, const model::Model& model, const DotModelIndex& index,
                  const TemplateEntry& entry, ProblemCollector& collector) {
    // The workspace stays advanced after this call, so anything that needs the starting poses has
    // to be done before it.
    workspace.advance(0, 1.0f / 60.0f);
    const model::ModelComponentContainer& components = model.getComponents();
    for (unsigned int i = 0; i < components.numComponents(); ++i) {
        // The cast gives null for a component of another kind and also for a null component, so
        // both are skipped.
        const auto* physical = dynamic_cast<const model::Physical*>(components.getComponentByIndex(i));
        if (physical == nullptr) continue;
        for (const auto& actor : physical->getActors()) {
            if (isFinite(actor.second->getPosition())) continue;
            // No line is known for a single actor here, so the template's line is used; each such
            // actor gets its own error.
            collector.addError(index.file, entry.line,
                               "actor " + quoted(actor.first) +
                                   " has no finite position after one physics step (check its mass and shapes)");
        }
    }
}

}  // namespace tool
}  // namespace ovra
