#pragma once
// The parts of the one JSON document that `list`, `check` and `show` write with --format json
// (docs/tool.md describes the schema, "ovra-model/1"): the envelope, the problems found, the
// templates of a dotModel file, and vectors and colours as arrays.
#include "ProblemCollector.h"
#include "DotModelIndex.h"
#include "JsonWriter.h"

#include <ovra/base/Color.h>
#include <ovra/base/Vector3.h>
#include <ovra/data/parser/dotscene/UserData.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

// The identifier of the schema the documents follow; it changes when a field changes meaning.
inline constexpr const char* kJsonFormat = "ovra-model/1";

// How a command writes its results.
enum class OutputFormat { Text, Json };

// Opens the document: {"format": "ovra-model/1", "command": <command>, ...
void beginJsonDocument(JsonWriter& json, const char* command);
// Closes it with "diagnostics" and "ok" (the command found no error: its exit status is 0).
void endJsonDocument(JsonWriter& json, const std::vector<logging::Diagnostic>& diagnostics, bool ok);

// [x, y, z]
void writeJson(JsonWriter& json, const Vector3& v);
// [r, g, b, a]
void writeJson(JsonWriter& json, const Color& c);
// [{"name", "type", "value"}, ...]
void writeJson(JsonWriter& json, const data::parser::dotscene::UserData& userData);
// {"name", "line", "ignored", "components": [{"name", "type", "line", "parameters": {...}}]}
void writeJson(JsonWriter& json, const TemplateEntry& entry);

// Writes the finished document and a line end.
void printJson(std::ostream& out, const std::string& document);

}  // namespace tool
}  // namespace ovra
