/*
 * Walks a dotModel tree depth-first and announces what it meets through signals, keeping no models
 * itself. load() stores the document and descends through readDotModel(), readModels() and
 * readModel() to the components and their parameters. A model is announced before its children, a
 * component after its parameters; the model-finished signal follows the last child and the
 * parse-ended signal the last model. Slots must be connected before load() to hear these. An
 * exception from an attribute read or a slot unwinds the whole walk, so the closing signals still
 * due are not fired.
 */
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

// The fixed line "xode: unhandled item '<item>'!" at level 4, and a diagnostic that places it at
// the element and says where it was met.
void reportUnhandled(const dom::INode& element, const std::string& item, const char* reporter, const char* container) {
    // Tested first so that unknown elements cost no position lookups or string building when
    // nobody listens.
    if (!wants(kSkipped)) return;
    logging::Diagnostic diagnostic;
    diagnostic.severity = kSkipped;
    diagnostic.domain = kDomain;
    diagnostic.file = element.getFile();
    diagnostic.line = element.getLine();
    diagnostic.column = element.getColumn();
    diagnostic.reporter = reporter;
    // The message keeps the element's own spelling while `item` comes lower-cased: <Mesh> inside a
    // model gives "element <Mesh> in <model> is not handled; skipped" beside "xode: unhandled item
    // 'mesh'!".
    diagnostic.message = "element <" + element.getName() + "> in <" + container + "> is not handled; skipped";
    logging::logger::instance().report(std::move(diagnostic), "xode: unhandled item '" + item + "'!");
}

// Sets the element being reported while in scope.
class CurrentElement {
public:
    // Keeps the pointer found on entry instead of assuming null, so nested scopes restore each
    // other in reverse order, as when a slot starts another read on the same parser.
    CurrentElement(const dom::INode*& current, const dom::INode* element) : current_(current), previous_(current) {
        current_ = element;
    }
    // Runs during unwinding too, so a throwing slot leaves no stale element behind in the parser.
    ~CurrentElement() { current_ = previous_; }
    CurrentElement(const CurrentElement&) = delete;
    CurrentElement& operator=(const CurrentElement&) = delete;

private:
    const dom::INode*& current_;
    const dom::INode* previous_;
};

// Logs "<prefix><name><suffix>" when anyone listens at that level.
void logQuoted(int level, const char* prefix, const std::string& name, const char* suffix) {
    if (!wants(level)) return;
    std::ostringstream text;
    text << prefix << name << suffix;
    log(level, text.str());
}

std::string attributeText(const dom::INode& node, const std::string& attribute) {
    // This form of boost::get throws bad_get when the value holds something other than a string;
    // nothing here catches it, so it reaches the caller of load().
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
    // The hooks take the pointer by value, so the tree and the child lists they iterate stay alive
    // even if a slot calls reset() during the walk. The stored document is kept after the read,
    // until reset(), the next load() or destruction.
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
    {
        // The inner block ends the guard with the signal, so getCurrentElement() does not go on
        // naming the model while its children are read.
        const CurrentElement firing(current_, node.get());
        modelSignal_(model);
    }

    const dom::INode::NodeList& children = node->getNodes();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i]) continue;
        const std::string item = StringUtil::toLowerCase(children[i]->getName());
        logQuoted(kProgress, "xode: item '", item, "' found!");
        if (item == "component") {
            readModelComponent(children[i], model);
        } else {
            reportUnhandled(*children[i], item, "DotModelParser::readModel", "model");
        }
    }
    const CurrentElement firing(current_, node.get());
    // Passes the same description as the opening signal, also for a model without components, so a
    // slot can pair the two by name.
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
            // Assignment through the key lets a repeated parameter name replace the earlier value:
            // "file" given as "a" and then "b" ends as "b".
            component.params[name] = value;
        } else {
            reportUnhandled(*children[i], item, "DotModelParser::readModelComponent", "component");
        }
    }
    // Written after the loop so that the attributes win over parameters of the same name: a
    // component of type "graphics/dotScene" keeps that type even if it has a parameter "type" with
    // another value.
    component.params["name"] = component.name;
    component.params["type"] = component.type;
    const CurrentElement firing(current_, node.get());
    modelComponentSignal_(component);
}

void DotModelParser::readModelComponentParameter(SharedPtr<dom::INode> node, std::string& name, std::string& value) {
    // Both attributes are required; if either is missing, the exception leaves before the caller
    // stores the parameter.
    name = attributeText(*node, "name");
    value = attributeText(*node, "value");
}

}  // namespace dotmodel
}  // namespace parser
}  // namespace data
}  // namespace ovra
