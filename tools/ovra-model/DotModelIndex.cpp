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
        subscribeToModelComponentSignal([this](const model::ModelComponent::Desc& desc) {
            if (!index_.templates.empty() && !index_.templates.back().components.empty()) {
                index_.templates.back().components.back().desc = desc;
            }
        });
    }

protected:
    void readModels(SharedPtr<INode> node) override {
        index_.reserve(node->getNodes().size());
        DotModelParserV1::readModels(node);
    }

    void readModel(SharedPtr<INode> node) override {
        TemplateEntry entry;
        entry.name = StringUtil::toLowerCase(node->getAttribute("name", ""));
        entry.line = node->getLine();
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
        DotModelParserV1::readModelComponentParameter(node, name, value);
        index_.templates.back().components.back().parameterLines[name] = node->getLine();
    }

private:
    DotModelIndex& index_;
};

std::uint32_t hashOf(const std::string& name) {
    const std::size_t hash = std::hash<std::string>()(name);
    return std::uint32_t(hash ^ (std::uint64_t(hash) >> 32));
}

}  // namespace

unsigned int TemplateEntry::parameterLine(std::size_t index, const std::string& parameter) const {
    if (index >= components.size()) return line;
    const ComponentEntry& component = components[index];
    const auto found = component.parameterLines.find(parameter);
    return found == component.parameterLines.end() ? component.line : found->second;
}

void DotModelIndex::reserve(std::size_t count) {
    growSlots(count);
}

void DotModelIndex::add(TemplateEntry entry) {
    growSlots(templates.size() + 1);
    const std::uint32_t hash = hashOf(entry.name);
    std::uint64_t& slot = firstByName_[slotOf(entry.name, hash)];
    entry.repeated = slot != 0;
    if (!entry.repeated) slot = std::uint64_t(hash) << 32 | (templates.size() + 1);
    templates.push_back(std::move(entry));
}

const TemplateEntry* DotModelIndex::find(const std::string& name) const {
    if (firstByName_.empty()) return nullptr;
    const std::string lowerName = StringUtil::toLowerCase(name);
    const std::uint64_t slot = firstByName_[slotOf(lowerName, hashOf(lowerName))];
    return slot == 0 ? nullptr : &templates[std::uint32_t(slot) - 1];
}

std::size_t DotModelIndex::slotOf(const std::string& name, std::uint32_t hash) const {
    const std::size_t mask = firstByName_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const std::uint64_t slot = firstByName_[index];
        if (slot == 0) return index;
        if (std::uint32_t(slot >> 32) == hash && templates[std::uint32_t(slot) - 1].name == name) return index;
    }
}

void DotModelIndex::growSlots(std::size_t count) {
    std::size_t size = firstByName_.empty() ? 64 : firstByName_.size();
    while (2 * count > size) size *= 2;
    if (size == firstByName_.size()) return;
    std::vector<std::uint64_t> old(size);
    old.swap(firstByName_);
    const std::size_t mask = firstByName_.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t index = (slot >> 32) & mask;
        while (firstByName_[index] != 0) index = (index + 1) & mask;
        firstByName_[index] = slot;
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
    return index;
}

}  // namespace tool
}  // namespace ovra
