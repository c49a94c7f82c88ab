// ovra-model check FILE.model...: validates model assets the way a build pipeline would, by
// really building every template in scratch worlds and collecting what the library reports,
// plus the tool's own checks. One line per problem, then a summary.
#include "CommandSupport.h"
#include "Commands.h"
#include "ProblemCollector.h"
#include "DotModelIndex.h"
#include "ExitCode.h"
#include "Format.h"
#include "ModelWorkspace.h"
#include "TemplateBuilder.h"
#include "TemplateChecks.h"
#include "ToolJson.h"
#include "ToolSession.h"

#include <ostream>

namespace ovra {
namespace tool {

namespace {

void checkTemplate(ToolSession& session, const DotModelIndex& index, const TemplateEntry& entry,
                   ProblemCollector& collector) {
    checkTemplateComponents(index, entry, collector);
    ModelWorkspace workspace;
    // Each template is built once, in a workspace of its own: keeping its files' records for a
    // later instance would only cost memory.
    workspace.manager().setFileCacheEnabled(false);
    TemplateBuilder builder(workspace, session, index, entry, collector);
    SharedPtr<model::Model> model = builder.build("check:" + entry.name);
    if (model) checkOneStep(workspace, *model, index, entry, collector);
    collector.setComponent(std::string(), 0);
}

// Checks one dotModel file; returns the number of templates checked.
std::size_t checkModelFile(ToolSession& session, const std::string& file, ProblemCollector& collector) {
    session.useModelFolder(file);
    const std::optional<DotModelIndex> index = loadDotModelIndex(file, collector);
    if (!index) return 0;
    std::size_t checked = 0;
    for (const TemplateEntry& entry : index->templates) {
        if (entry.repeated) {
            collector.addWarning(index->file, entry.line,
                                 "template '" + entry.name + "' is defined again; this definition is ignored");
            continue;
        }
        checkTemplate(session, *index, entry, collector);
        ++checked;
    }
    if (index->templates.empty()) collector.addWarning(index->file, 0, "the file defines no template");
    return checked;
}

}  // namespace

int runCheck(const GlobalOptions& global, const CheckOptions& options, std::ostream& out, std::ostream& err) {
    ToolSession session(global, err);
    ProblemCollector collector;
    // A text report gets each problem as it is found, so that nothing waits for the end.
    if (!options.json) collector.streamTo(&out);
    std::size_t templates = 0;
    for (const std::string& file : options.modelFiles) templates += checkModelFile(session, file, collector);
    collector.streamTo(nullptr);

    const std::size_t errors = collector.errorCount();
    const std::size_t warnings = collector.warningCount();
    const bool failed = errors > 0 || (options.warningsAsErrors && warnings > 0);
    if (options.json) {
        // {"format", "command": "check", "files", "templates", "errors", "warnings", "diagnostics", "ok"}
        std::string document;
        JsonWriter json(document);
        beginJsonDocument(json, "check");
        json.key("files").beginArray();
        for (const std::string& file : options.modelFiles) json.value(file);
        json.endArray();
        json.key("templates").value(templates);
        json.key("errors").value(errors);
        json.key("warnings").value(warnings);
        endJsonDocument(json, collector.diagnostics(), !failed);
        printJson(out, document);
        return failed ? kExitFailure : kExitSuccess;
    }
    out << "checked " << counted(templates, "template") << " in " << counted(options.modelFiles.size(), "file") << ": ";
    if (errors == 0 && warnings == 0) {
        out << "no problems found\n";
    } else {
        out << counted(errors, "error") << ", " << counted(warnings, "warning") << '\n';
    }
    return failed ? kExitFailure : kExitSuccess;
}

}  // namespace tool
}  // namespace ovra
