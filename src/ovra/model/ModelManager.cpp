#include <ovra/base/Logger.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/ModelTemplate.h>

#include <sstream>
#include <vector>

namespace ovra {
namespace model {
namespace {

void logProgress(const std::string& text) { logging::logger::instance().log(6, "model", text); }

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type begin = 0;
    for (;;) {
        const auto end = text.find(separator, begin);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(begin));
            return pieces;
        }
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

ModelComponent::Desc parseComponentEntry(const std::string& entry) {
    const std::vector<std::string> pieces = split(entry, ':');
    ModelComponent::Desc desc;
    desc.type = pieces.front();
    for (const std::string& item : split(pieces.back(), ';')) {
        const std::vector<std::string> keyValue = split(item, '=');
        desc.params[keyValue.front()] = keyValue.size() > 1 ? keyValue.back() : std::string();
    }
    const auto name = desc.params.find("name");
    if (name != desc.params.end()) desc.name = name->second;
    return desc;
}

// Clears the context's model pointer however createModel is left.
struct ModelInCreation {
    ModelCreationContext& context;
    ModelInCreation(ModelCreationContext& c, Model* model) : context(c) { context.model = model; }
    ~ModelInCreation() { context.model = nullptr; }
};

}  // namespace

ModelManager::ModelManager() = default;
ModelManager::~ModelManager() = default;

void ModelManager::setCreationContext_GraphicalWorld(graphics::IWorld* world) { creationContext_.graphicalWorld = world; }
void ModelManager::setCreationContext_PhysicalWorld(physics::IWorld* world) { creationContext_.physicalWorld = world; }
void ModelManager::setCreationContext_CentralController(CentralControllerBase* controller) {
    creationContext_.centralController = controller;
}
void ModelManager::setCreationContext_DotSceneParser(data::parser::dotscene::DotSceneParser* parser) {
    creationContext_.dotSceneParser = parser;
}
void ModelManager::setCreationContext_XODEParser(data::parser::xode::XODEParser* parser) {
    creationContext_.xodeParser = parser;
}

void ModelManager::setCreationContext_NamedParameter(const std::string& name, const boost::any& value) {
    if (name.empty()) return;
    creationContext_.namedParams[name] = value;
}

Connection ModelManager::subscribeToModelCreatedSignal(const ModelSignal::slot_type& slot) {
    return modelCreatedSignal_.connect(slot);
}
Connection ModelManager::subscribeToPreCreateComponent(const ComponentSignal::slot_type& slot) {
    return preCreateComponentSignal_.connect(slot);
}
Connection ModelManager::subscribeToPostCreateComponent(const ComponentSignal::slot_type& slot) {
    return postCreateComponentSignal_.connect(slot);
}
Connection ModelManager::subscribeToModelInitializedSignal(const ModelSignal::slot_type& slot) {
    return modelInitializedSignal_.connect(slot);
}
Connection ModelManager::subscribeToPreInitializeComponentSignal(const InitializeComponentSignal::slot_type& slot) {
    return creationContext_.preInitializeComponentSignal.connect(slot);
}
Connection ModelManager::subscribeToPostInitializeComponentSignal(const InitializeComponentSignal::slot_type& slot) {
    return creationContext_.postInitializeComponentSignal.connect(slot);
}

SharedPtr<Model> ModelManager::createModel(const std::string& name,
                                           const std::deque<ModelComponent::Desc>& components) {
    {
        std::ostringstream text;
        text << "Creating model with name: " << name;
        logProgress(text.str());
    }
    if (models_.find(name) != models_.end()) return SharedPtr<Model>();

    SharedPtr<Model> model(new Model());
    model->setName(name);
    models_.emplace(name, model);
    {
        ModelInCreation inCreation(creationContext_, model.get());
        modelCreatedSignal_(*model, creationContext_);
        for (const ModelComponent::Desc& desc : components) {
            const auto nameParam = desc.params.find("name");
            const std::string componentName = nameParam == desc.params.end() ? std::string() : nameParam->second;
            std::ostringstream text;
            text << "    Creating component with name: " << componentName;
            logProgress(text.str());
            ComponentCreationContext context(creationContext_, componentName);
            preCreateComponentSignal_(*model, context, desc.type);
            componentCreatorManager_.create(desc.type, context, desc.params);
            postCreateComponentSignal_(*model, context, desc.type);
        }
    }
    modelInitializedSignal_(*model, creationContext_);
    return model;
}

std::deque<ModelComponent::Desc> ModelManager::parseComponentList(const std::string& components) {
    std::deque<ModelComponent::Desc> list;
    for (const std::string& entry : split(components, '|')) list.push_back(parseComponentEntry(entry));
    return list;
}

SharedPtr<Model> ModelManager::createModel(const std::string& name, const std::string& components) {
    if (models_.find(name) != models_.end()) return SharedPtr<Model>();
    return createModel(name, parseComponentList(components));
}

void ModelManager::clear() { models_.clear(); }

}  // namespace model
}  // namespace ovra
