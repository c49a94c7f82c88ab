#pragma once
// The entry point for making models: holds the creation context, the models made (by name)
// and the loaded templates. Shares ownership of every model with the callers until clear().
#include <ovra/base/AssocVector.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/model/ComponentCreatorManager.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/ModelTemplate.h>
#include <ovra/model/ovra_model_export.h>

#include <boost/any.hpp>

#include <deque>
#include <string>

namespace ovra {
namespace model {

class Model;

class OVRA_MODEL_EXPORT ModelManager {
public:
    using ModelSignal = Signal<void(Model&, const ModelCreationContext&)>;
    using ComponentSignal = Signal<void(Model&, const ComponentCreationContext&, const std::string& type)>;
    using InitializeComponentSignal = ModelCreationContext::InitializeComponentSignal;

    ModelManager();
    ~ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    void setCreationContext_GraphicalWorld(graphics::IWorld* world);
    void setCreationContext_PhysicalWorld(physics::IWorld* world);
    void setCreationContext_CentralController(CentralControllerBase* controller);
    void setCreationContext_DotSceneParser(data::parser::dotscene::DotSceneParser* parser);
    void setCreationContext_XODEParser(data::parser::xode::XODEParser* parser);
    // Stores a copy of `value` under `name`, replacing an earlier one; an empty name is ignored.
    void setCreationContext_NamedParameter(const std::string& name, const boost::any& value);

    Connection subscribeToModelCreatedSignal(const ModelSignal::slot_type& slot);
    Connection subscribeToPreCreateComponent(const ComponentSignal::slot_type& slot);
    Connection subscribeToPostCreateComponent(const ComponentSignal::slot_type& slot);
    Connection subscribeToModelInitializedSignal(const ModelSignal::slot_type& slot);
    Connection subscribeToPreInitializeComponentSignal(const InitializeComponentSignal::slot_type& slot);
    Connection subscribeToPostInitializeComponentSignal(const InitializeComponentSignal::slot_type& slot);

    // Makes a model of the described components; empty when `name` is taken.
    SharedPtr<Model> createModel(const std::string& name, const std::deque<ModelComponent::Desc>& components);
    // The same with "type:key=value;key=value|type:..." packed in one string.
    SharedPtr<Model> createModel(const std::string& name, const std::string& components);
    // Unpacks the packed component-list string into descriptions.
    static std::deque<ModelComponent::Desc> parseComponentList(const std::string& components);

    // Reads the templates of a dotModel file; false (nothing added) when it cannot be read.
    bool loadTemplatesFromDotModel(const std::string& fileName);
    // Makes a model from a loaded template (exact, lower-case name); empty when unknown or taken.
    SharedPtr<Model> createModelFromTemplate(const std::string& modelName, const std::string& templateName);
    // Makes a model from a template held by the caller (one a tool read itself), as the other
    // overload does: what creating a component reports without a place of its own is placed at the
    // description's location. Refused like createModel.
    SharedPtr<Model> createModelFromTemplate(const std::string& modelName, const ModelTemplate& modelTemplate);
    // The loaded template of that name, or null.
    const ModelTemplate* getTemplate(const std::string& templateName) const;
    // The names of the loaded templates, ascending.
    std::deque<std::string> getTemplateNames() const;

    // Drops the manager's share of every model; their names become free again.
    void clear();

    const ModelCreationContext& getCreationContext() const { return creationContext_; }

private:
    // createModel with the place of each description (or null), for templates.
    SharedPtr<Model> createModelAt(const std::string& name, const std::deque<ModelComponent::Desc>& components,
                                   const std::deque<ModelTemplate::Location>* locations);

    ComponentCreatorManager componentCreatorManager_;
    ModelCreationContext creationContext_;
    AssocVector<std::string, SharedPtr<Model>> models_;
    ModelSignal modelCreatedSignal_;
    ComponentSignal preCreateComponentSignal_;
    ComponentSignal postCreateComponentSignal_;
    ModelSignal modelInitializedSignal_;
    AssocVector<std::string, SharedPtr<ModelTemplate>> templates_;
};

}  // namespace model
}  // namespace ovra
