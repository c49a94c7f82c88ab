/*
 * Lets subcommands refuse bad input or output early, with a message instead of an exception or a
 * half-finished run. Problems in a model file go to the collector as diagnostics, while a wrong
 * template name or an unwritable output path is written straight to the error stream. The callers
 * learn of failure from an empty optional, a null pointer or false, and pick the exit status
 * themselves.
 */
#include "CommandSupport.h"

#include <ovra/data/dom/AttributeValue.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <ostream>

namespace ovra {
namespace tool {

std::optional<DotModelIndex> loadDotModelIndex(const std::string& file, ProblemCollector& collector) {
    collector.setComponent(std::string(), 0);
    // Opening a FIFO waits for a writer: anything but a regular file is refused unopened.
    std::error_code error;
    if (std::filesystem::exists(file, error) && !std::filesystem::is_regular_file(file, error)) {
        collector.addError(file, 0, "cannot read the file: it is not a regular file");
        return std::nullopt;
    }
    // A file that cannot be opened is reported by the XML reader, with the system's reason.
    try {
        return readDotModelIndex(file);
    } catch (const data::dom::MissingAttributeError& e) {
        // The reader throws on a missing attribute, so the index built so far is lost and the
        // caller gets none.
        collector.addMissingAttribute(e);
    }
    return std::nullopt;
}

const TemplateEntry* findTemplate(const DotModelIndex& index, const std::string& name, std::ostream& err) {
    if (const TemplateEntry* entry = index.find(name)) return entry;
    err << "ovra-model: error: " << index.file << " has no template '" << name << "'";
    const std::vector<std::string> names = index.names();
    if (names.empty()) {
        err << " (it defines none)\n";
        return nullptr;
    }
    err << "; its templates are:";
    for (const std::string& known : names) err << ' ' << known;
    err << '\n';
    return nullptr;
}

bool checkOutputFile(const std::string& file, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path(file);
    // Noted before the probe below, because opening for appending creates a missing file.
    const bool existed = fs::exists(path, error);
    std::string why;
    if (existed && fs::is_directory(path, error)) {
        why = "it is a folder";
    } else if (!existed && !path.parent_path().empty() && !fs::is_directory(path.parent_path(), error)) {
        why = "there is no folder " + path.parent_path().string();
    } else {
        // Opened for appending, so that an existing file keeps what it holds until the run is done.
        std::ofstream probe(file, std::ios::app);
        if (!probe) why = "it cannot be opened for writing";
    }
    // Removes what the probe created; a file that was there before must survive the check.
    if (!existed && why.empty()) fs::remove(path, error);
    if (why.empty()) return true;
    err << "ovra-model: error: cannot write " << file << ": " << why << '\n';
    return false;
}

std::string formatParameters(const model::ModelComponent::Desc& desc) {
    std::string text;
    for (const auto& parameter : desc.params) {
        if (parameter.first == "name" || parameter.first == "type") continue;
        // Tests the text and not the position, so a skipped parameter leaves no stray comma:
        // name=a, mass=2, type=b, size=3 gives "mass=2, size=3".
        if (!text.empty()) text += ", ";
        text += parameter.first + "=" + parameter.second;
    }
    return text;
}

std::size_t printDiagnostics(std::ostream& out, const ProblemCollector& collector, std::size_t from) {
    collector.print(out, from);
    return collector.size();
}

}  // namespace tool
}  // namespace ovra
