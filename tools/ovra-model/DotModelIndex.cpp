#include "DotModelIndex.h"

#include <ovra/base/StringUtil.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/dotmodel/DotModelParserV1.h>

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

}  // namespace

unsigned int TemplateEntry::parameterLine(std::size_t index, const std::string& parameter) const {
    if (index >= components.size()) return line;
    const ComponentEntry& component = components[index];
    const auto found = component.parameterLines.find(parameter);
    return found == component.parameterLines.end() ? component.line : found->second;
}

void DotModelIndex::add(TemplateEntry entry) {
    entry.repeated = !firstByName.emplace(entry.name, templates.size()).second;
    templates.push_back(std::move(entry));
}

const TemplateEntry* DotModelIndex::find(const std::string& name) const {
    const auto found = firstByName.find(StringUtil::toLowerCase(name));
    return found == firstByName.end() ? nullptr : &templates[found->second];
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
