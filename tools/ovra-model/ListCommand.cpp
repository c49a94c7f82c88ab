// ovra-model list FILE.model: the templates of a dotModel file with their components.
#include "CommandSupport.h"
#include "Commands.h"
#include "ProblemCollector.h"
#include "DotModelIndex.h"
#include "ExitCode.h"
#include "Format.h"
#include "TextTable.h"
#include "ToolJson.h"
#include "ToolSession.h"

#include <ostream>

namespace ovra {
namespace tool {

namespace {

void printTemplate(std::ostream& out, const TemplateEntry& entry) {
    out << '\n' << entry.name << "  (line " << entry.line << ", " << counted(entry.components.size(), "component");
    // A repeated template is still listed, so the user sees where the ignored definition stands.
    if (entry.repeated) out << "; ignored: an earlier template has this name";
    out << ")\n";
    // Without components the heading stands alone instead of above a table with no rows.
    if (entry.components.empty()) return;
    TextTable table;
    table.addColumn("component");
    table.addColumn("type");
    table.addColumn("parameters");
    table.addColumn("line", TextTable::Align::Right);
    for (const ComponentEntry& component : entry.components) {
        table.addRow({component.desc.name, component.desc.type, formatParameters(component.desc),
                      std::to_string(component.line)});
    }
    table.print(out, 2);
}

// {"format", "command": "list", "file", "templates": [...], "diagnostics", "ok"}
int printListJson(std::ostream& out, const ListOptions& options, const std::optional<DotModelIndex>& index,
                  const ProblemCollector& collector) {
    std::string document;
    JsonWriter json(document);
    beginJsonDocument(json, "list");
    json.key("file").value(index ? index->file : options.modelFile);
    json.key("templates").beginArray();
    // The array is written even without an index, so readers find "templates" in the document,
    // empty after a failed load.
    if (index) {
        for (const TemplateEntry& entry : index->templates) writeJson(json, entry);
    }
    json.endArray();
    // The "ok" field and the exit status share this value, so they cannot disagree.
    const bool ok = index && collector.errorCount() == 0;
    endJsonDocument(json, collector.diagnostics(), ok);
    printJson(out, document);
    return ok ? kExitSuccess : kExitFailure;
}

}  // namespace

int runList(const GlobalOptions& global, const ListOptions& options, std::ostream& out, std::ostream& err) {
    ToolSession session(global, err);
    ProblemCollector collector;
    const std::optional<DotModelIndex> index = loadDotModelIndex(options.modelFile, collector);
    // Branches off before anything is printed here: in JSON form the diagnostics go into the
    // document, and a failed load shows there as well.
    if (options.json) return printListJson(out, options, index, collector);
    printDiagnostics(err, collector);
    if (!index) {
        err << "ovra-model: error: cannot read the templates of " << options.modelFile << '\n';
        return kExitFailure;
    }
    const std::vector<std::string> names = index->names();
    out << index->file << ": " << counted(names.size(), "template") << '\n';
    for (const TemplateEntry& entry : index->templates) printTemplate(out, entry);
    // Errors found while loading fail the command even though the templates were printed.
    return collector.errorCount() == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace tool
}  // namespace ovra
