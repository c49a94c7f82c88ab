/*
 * Records source lines by overriding the library parser's hooks, then builds a hash table over the
 * template names. While the file is read, the element in progress is the last one in its vector,
 * so nested hooks reach their parent through back(). The table stores positions in the templates
 * vector, not pointers, so it stays right when the index is moved or copied. It must be rebuilt
 * after templates are added or reordered.
 */
#include "DotModelIndex.h"

#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/dotmodel/DotModelParserV1.h>

#include <functional>
#include <utility>

namespace ovra {
namespace tool {

namespace {

using data::dom::INode;
using data::parser::dotmodel::DotModelParser;
using data::parser::dotmodel::DotModelParserV1;

// The library's reader, told to note where each element sits as it passes.
class LocatingDotModelParser : public DotModelParserV1 {
public:
    explicit LocatingDotModelParser(DotModelIndex& index) : index_(index) {
        // The signal carries no position, so the description goes to the component entry appended
        // last.
        subscribeToModelComponentSignal([this](const model::ModelComponent::Desc& desc) {
            if (!index_.templates.empty() && !index_.templates.back().components.empty()) {
                index_.templates.back().components.back().desc = desc;
            }
        });
    }

protected:
    void readModels(SharedPtr<INode> node) override {
        index_.templates.reserve(node->getNodes().size());
        DotModelParserV1::readModels(node);
    }

    void readModel(SharedPtr<INode> node) override {
        TemplateEntry entry;
        entry.name = StringUtil::toLowerCase(node->getAttribute("name", ""));
        entry.line = node->getLine();
        // Appended before the base class reads the element, because the component hook writes into
        // templates.back().
        index_.add(std::move(entry));
        DotModelParserV1::readModel(node);
    }

    void readModelComponent(SharedPtr<INode> node, ModelDesc& model) override {
        ComponentEntry entry;
        entry.line = node->getLine();
        index_.templates.back().components.push_back(entry);
        DotModelParserV1::readModelComponent(node, model);
    }

    void readModelComponentParameter(SharedPtr<INode> node, std::string& name, std::string& value) override {
        // The base call comes first because it fills in the name used as the key below.
        DotModelParserV1::readModelComponentParameter(node, name, value);
        index_.templates.back().components.back().parameterLines[name] = node->getLine();
    }

private:
    DotModelIndex& index_;
};

std::uint32_t hashOf(const std::string& name) {
    const std::size_t hash = std::hash<std::string>()(name);
    // Folds the upper half into the lower one. Widening to 64 bits first keeps the shift by 32
    // defined where size_t has 32 bits.
    return std::uint32_t(hash ^ (std::uint64_t(hash) >> 32));
}

}  // namespace

unsigned int TemplateEntry::parameterLine(std::size_t index, const std::string& parameter) const {
    // A component index out of range falls back to the template's own line.
    if (index >= components.size()) return line;
    const ComponentEntry& component = components[index];
    const auto found = component.parameterLines.find(parameter);
    return found == component.parameterLines.end() ? component.line : found->second;
}

void DotModelIndex::indexNames() {
    // The size is a power of two, so a mask can replace the modulo, and at least twice the
    // entries, so probing meets a free slot: 100 templates give 256 slots.
    std::size_t size = 64;
    while (size < 2 * templates.size()) size *= 2;
    firstByName_.assign(size, 0);
    std::vector<std::uint32_t> hashes(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) hashes[i] = hashOf(templates[i].name);
    // The slots of a large file are far apart in memory: each one is asked for a few entries
    // ahead, so that its cache line is on its way while the entries before it are placed.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        if (i + kAhead < templates.size()) __builtin_prefetch(&firstByName_[hashes[i + kAhead] & mask], 1);
        std::uint64_t& slot = firstByName_[slotOf(templates[i].name, hashes[i])];
        templates[i].repeated = slot != 0;
        // The first template is stored as position 1, which leaves 0 to mean free. A later one of
        // the same name finds the slot taken and does not replace it.
        if (slot == 0) slot = std::uint64_t(hashes[i]) << 32 | (i + 1);
    }
}

const TemplateEntry* DotModelIndex::find(const std::string& name) const {
    // Before indexNames() has run there are no slots, and slotOf() would have nothing to probe.
    if (firstByName_.empty()) return nullptr;
    const std::string lowerName = StringUtil::toLowerCase(name);
    const std::uint64_t slot = firstByName_[slotOf(lowerName, hashOf(lowerName))];
    // The pointer leads into templates and is good until that vector changes.
    return slot == 0 ? nullptr : &templates[std::uint32_t(slot) - 1];
}

// Needs a table with at least one free slot, or the loop would not end. Probing wraps around: in
// 64 slots, 63 is followed by 0.
std::size_t DotModelIndex::slotOf(const std::string& name, std::uint32_t hash) const {
    const std::size_t mask = firstByName_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const std::uint64_t slot = firstByName_[index];
        if (slot == 0) return index;
        // Comparing the stored hash first spares most mismatches a visit to the template entry.
        if (std::uint32_t(slot >> 32) == hash && templates[std::uint32_t(slot) - 1].name == name) return index;
    }
}

std::vector<std::string> DotModelIndex::names() const {
    std::vector<std::string> result;
    for (const TemplateEntry& entry : templates) {
        if (!entry.repeated) result.push_back(entry.name);
    }
    return result;
}

std::optional<DotModelIndex> readDotModelIndex(const std::string& fileName) {
    data::dom::xml::XmlSerializer serializer;
    if (!serializer.parse(fileName, false)) return std::nullopt;
    const SharedPtr<INode> document = serializer.getDocumentNode();
    if (!document) return std::nullopt;
    DotModelIndex index;
    index.file = document->getFile();
    LocatingDotModelParser parser(index);
    if (!parser.load(document)) return std::nullopt;
    // Runs after the whole file is read, since marking repeats and sizing the table need the full
    // list.
    index.indexNames();
    return index;
}

}  // namespace tool
}  // namespace ovra
