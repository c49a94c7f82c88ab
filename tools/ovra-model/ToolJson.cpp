/*
 * Writes the tool's JSON output piece by piece into a JsonWriter that the caller owns.
 * beginJsonDocument leaves the outer object open, the command adds its own keys, and
 * endJsonDocument appends the diagnostics and closes it. The writeJson overloads write one
 * complete value each, so inside an object the caller has to write the key first. printJson then
 * sends the finished text to a stream.
 */
#include "ToolJson.h"

#include <ostream>

namespace ovra {
namespace tool {

void beginJsonDocument(JsonWriter& json, const char* command) {
    json.beginObject();
    json.key("format").value(kJsonFormat);
    json.key("command").value(command);
}

void endJsonDocument(JsonWriter& json, const std::vector<logging::Diagnostic>& diagnostics, bool ok) {
    json.key("diagnostics").beginArray();
    for (const logging::Diagnostic& d : diagnostics) {
        json.beginObject();
        // Smaller numbers are more severe, so kError and whatever lies below it become "error" and
        // higher levels become "warning".
        json.key("severity").value(d.severity <= logging::kError ? "error" : "warning");
        json.key("file");
        // An empty file name, like a zero line or column below, means the place is unknown. The
        // key is still written, with null, so that readers find the same fields in each
        // diagnostic.
        if (d.file.empty()) {
            json.null();
        } else {
            json.value(d.file);
        }
        json.key("line");
        if (d.line == 0) {
            json.null();
        } else {
            json.value(std::size_t(d.line));
        }
        json.key("column");
        if (d.column == 0) {
            json.null();
        } else {
            json.value(std::size_t(d.column));
        }
        json.key("message").value(d.message);
        json.endObject();
    }
    json.endArray();
    json.key("ok").value(ok);
    json.endObject();
}

void writeJson(JsonWriter& json, const Vector3& v) {
    json.beginArray().value(double(v.x)).value(double(v.y)).value(double(v.z)).endArray();
}

void writeJson(JsonWriter& json, const Color& c) {
    json.beginArray().value(double(c.r)).value(double(c.g)).value(double(c.b)).value(double(c.a)).endArray();
}

void writeJson(JsonWriter& json, const data::parser::dotscene::UserData& userData) {
    json.beginArray();
    for (const auto& property : userData) {
        json.beginObject();
        json.key("name").value(property.name);
        json.key("type").value(property.type);
        json.key("value").value(property.value);
        json.endObject();
    }
    json.endArray();
}

void writeJson(JsonWriter& json, const TemplateEntry& entry) {
    json.beginObject();
    json.key("name").value(entry.name);
    json.key("line").value(std::size_t(entry.line));
    // A template marked as repeated is still listed, with this flag set to true.
    json.key("ignored").value(entry.repeated);
    json.key("components").beginArray();
    for (const ComponentEntry& component : entry.components) {
        json.beginObject();
        json.key("name").value(component.desc.name);
        json.key("type").value(component.desc.type);
        json.key("line").value(std::size_t(component.line));
        json.key("parameters").beginObject();
        for (const auto& parameter : component.desc.params) {
            // The name and type also occur among the parameters. They were written above as fields
            // of the component, so they are left out here.
            if (parameter.first == "name" || parameter.first == "type") continue;
            json.key(parameter.first).value(parameter.second);
        }
        json.endObject();
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void printJson(std::ostream& out, const std::string& document) { out << document << '\n'; }

}  // namespace tool
}  // namespace ovra
