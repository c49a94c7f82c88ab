#pragma once
// The templates of a dotModel file as the library's dotModel reader sees them, with the line of
// every template, component and parameter, for messages that point into the file.
#include <ovra/base/AssocVector.h>
#include <ovra/model/ModelComponent.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace tool {

struct ComponentEntry {
    model::ModelComponent::Desc desc;                    // as the reader reports it
    unsigned int line = 0;                               // the component element
    AssocVector<std::string, unsigned int> parameterLines;  // last "parameter" element of each name
};

struct TemplateEntry {
    std::string name;  // lower-cased, as the model manager stores it
    unsigned int line = 0;
    std::vector<ComponentEntry> components;
    bool repeated = false;  // an earlier model element of the file has the same name: ignored

    // The line of the parameter element `parameter` of component `index`, else the component's line.
    unsigned int parameterLine(std::size_t index, const std::string& parameter) const;
};

struct DotModelIndex {
    std::string file;                      // the path opened
    std::vector<TemplateEntry> templates;  // in file order, repeated names included

    // Appends a template read from the file; indexNames() then finds it.
    void add(TemplateEntry entry) { templates.push_back(std::move(entry)); }
    // Indexes the templates added, in one pass after the last add(): marks each name that came
    // before as repeated, and lets find() find the others.
    void indexNames();

    // The template the model manager uses for `name` (lower-cased), or null.
    const TemplateEntry* find(const std::string& name) const;
    // The names of the templates that count, in file order.
    std::vector<std::string> names() const;

private:
    // The slot of the first entry named `name`, or the free slot where it belongs.
    std::size_t slotOf(const std::string& name, std::uint32_t hash) const;

    // The first entry of each name, found by the name's hash: slots of (hash << 32 | index in
    // `templates` + 1), 0 when free, probed linearly and at most half full. A name is kept only
    // in its entry; a look-up costs one hash and mostly one slot and one name compared.
    std::vector<std::uint64_t> firstByName_;
};

// Reads a dotModel file with the library's dotModel reader (version 1). Empty when the file
// cannot be read; the XML reader has then logged why. A missing attribute throws the reader's
// MissingAttributeError (a boost::bad_get).
std::optional<DotModelIndex> readDotModelIndex(const std::string& fileName);

}  // namespace tool
}  // namespace ovra
