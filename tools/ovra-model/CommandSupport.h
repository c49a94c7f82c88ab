#pragma once
// Steps that several subcommands share: reading a dotModel file, finding a template in it,
// describing a component's parameters, and writing the problems found.
#include "ProblemCollector.h"
#include "DotModelIndex.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace ovra {
namespace tool {

// Reads the dotModel file; problems (unreadable file, malformed XML, missing attribute) go to
// the collector. Empty when the file gives no templates.
std::optional<DotModelIndex> loadDotModelIndex(const std::string& file, ProblemCollector& collector);

// The template called `name` (any case); null after writing an error that lists the templates
// there are.
const TemplateEntry* findTemplate(const DotModelIndex& index, const std::string& name, std::ostream& err);

// True when `file` can be written: checked before a command does its work, so that an unwritable
// output fails at once, not after the whole run. Writes "cannot write FILE: why" to `err` and
// returns false otherwise. A file that did not exist is not left behind.
bool checkOutputFile(const std::string& file, std::ostream& err);

// "key=value, key=value" of the component's parameters other than "name" and "type".
std::string formatParameters(const model::ModelComponent::Desc& desc);

// One line per problem, from the `from`-th on; returns the number of problems, to pass as `from`
// next time.
std::size_t printDiagnostics(std::ostream& out, const ProblemCollector& collector, std::size_t from = 0);

}  // namespace tool
}  // namespace ovra
