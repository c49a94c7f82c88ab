#include <ovra/base/Logger.h>
#include <ovra/base/StringUtil.h>
#include <ovra/data/parser/dotmodel/DotModelParser.h>

#include <boost/variant/get.hpp>

#include <sstream>

namespace ovra {
namespace data {
namespace parser {
namespace dotmodel {
namespace {

const char* const kDomain = "model";
const int kProgress = 6;
const int kSkipped = 4;

void log(int level, const std::string& text) { logging::logger::instance().log(level, kDomain, text); }

bool wants(int level) { return logging::logger::instance().accepts(level); }

// Logs "<prefix><name><suffix>" when anyone listens at that level.
void logQuoted(int level, const char* prefix, const std::string& name, const char* suffix) {
    if (!wants(level)) return;
    std::ostringstream text;
    text << prefix << name << suffix;
    log(level, text.str());
}

std::string attributeText(const dom::INode& node, const std::string& attribute) {
    return boost::get<std::string>(node.getAttributeValue(attribute));
}

}  // namespace

DotModelParser::DotModelParser() = default;

DotModelParser::~DotModelParser() = default;

bool DotModelParser::load(SharedPtr<dom::INode> document) {
    if (!document) return false;
    if (wants(kProgress)) log(kProgress, "dotModel: load()");
    document_ = std::move(document);
    if (wants(kProgress)) {
        log(kProgress, "***********************");
        log(kProgress, "* Parsing dotModel... *");
        log(kProgress, "***********************");
    }
    readDotModel(document_);
    return true;
}

void DotModelParser::reset() { document_.reset(); }

std::string DotModelParser::getName() const { return "ovra.data.dotModel"; }

Connection DotModelParser::subscribeToModelSignal(const ModelSignal::slot_type& slot) {
    return modelSignal_.connect(slot);
}

Connection DotModelParser::subscribeToModelFinishedSignal(const ModelSignal::slot_type& slot) {
    return modelFinishedSignal_.connect(slot);
}

Connection DotModelParser::subscribeToModelComponentSignal(const ModelComponentSignal::slot_type& slot) {
    return modelComponentSignal_.connect(slot);
}

Connection DotModelParser::subscribeToParseEndedSignal(const ParseEndedSignal::slot_type& slot) {
    return parseEndedSignal_.connect(slot);
}

void DotModelParser::readDotModel(SharedPtr<dom::INode> node) {
    readModels(node);
    parseEndedSignal_();
}

void DotModelParser::readModels(SharedPtr<dom::INode> node) {
    const dom::INode::NodeList& children = node->getNodes();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]) readModel(children[i]);
    }
}

void DotModelParser::readModel(SharedPtr<dom::INode> node) {
    ModelDesc model;
    model.name = StringUtil::toLowerCase(attributeText(*node, "name"));
    logQuoted(kProgress, "xode: model '", model.name, "' found!");
    modelSignal_(model);

    const dom::INode::NodeList& children = node->getNodes();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i]) continue;
        const std::string item = StringUtil::toLowerCase(children[i]->getName());
        logQuoted(kProgress, "xode: item '", item, "' found!");
        if (item == "component") {
            readModelComponent(children[i], model);
        } else {
            logQuoted(kSkipped, "xode: unhandled item '", item, "'!");
        }
    }
    modelFinishedSignal_(model);
}

void DotModelParser::readModelComponent(SharedPtr<dom::INode> node, ModelDesc& /*model*/) {
    model::ModelComponent::Desc component;
    component.name = attributeText(*node, "name");
    component.type = attributeText(*node, "type");

    const dom::INode::NodeList& children = node->getNodes();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i]) continue;
        const std::string item = StringUtil::toLowerCase(children[i]->getName());
        logQuoted(kProgress, "xode: item '", item, "' found!");
        if (item == "parameter") {
            std::string name;
            std::string value;
            readModelComponentParameter(children[i], name, value);
            component.params[name] = value;
        } else {
            logQuoted(kSkipped, "xode: unhandled item '", item, "'!");
        }
    }
    component.params["name"] = component.name;
    component.params["type"] = component.type;
    modelComponentSignal_(component);
}

void DotModelParser::readModelComponentParameter(SharedPtr<dom::INode> node, std::string& name, std::string& value) {
    name = attributeText(*node, "name");
    value = attributeText(*node, "value");
}

}  // namespace dotmodel
}  // namespace parser
}  // namespace data
}  // namespace ovra
