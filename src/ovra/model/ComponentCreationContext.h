#pragma once
// What one component creator receives for one component: the model context and the component name.
// Lives only while that component is being created.
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/ovra_model_export.h>

#include <boost/any.hpp>

#include <string>

namespace ovra {
namespace model {

class OVRA_MODEL_EXPORT ComponentCreationContext {
public:
    ComponentCreationContext(ModelCreationContext& modelContext, const std::string& name);
    ComponentCreationContext(const ComponentCreationContext& other);
    ~ComponentCreationContext();

    const std::string& getName() const { return name_; }
    // The model being created; valid only inside ModelManager::createModel.
    Model& getModel() const { return *modelContext_.model; }
    graphics::IWorld* getGraphicalWorld() const { return modelContext_.graphicalWorld; }
    physics::IWorld* getPhysicalWorld() const { return modelContext_.physicalWorld; }
    CentralControllerBase* getCentralController() const { return modelContext_.centralController; }
    data::parser::dotscene::DotSceneParser* getDotSceneParser() const { return modelContext_.dotSceneParser; }
    data::parser::xode::XODEParser* getXODEParser() const { return modelContext_.xodeParser; }
    ModelCreationContext& getModelContext() const { return modelContext_; }
    // Where the model being created is placed in world space: creators apply it to what they make
    // at the top level of the model (the identity when the model is made unplaced).
    const Pose& getPose() const { return modelContext_.pose; }
    // The folder of the file that named the component's file; empty when none.
    const std::string& getSourceFolder() const { return modelContext_.sourceFolder; }

    // The cache the file creators take the records of a file read before from; null when the
    // manager has none or it is switched off.
    detail::FileRecordCache* getFileCache() const;

    // Copies the named parameter into `value`; false (value untouched) when there is none.
    bool getParamValue(const std::string& name, boost::any& value) const;
    // The named parameter itself, valid while the manager's creation context keeps it; null when
    // there is none.
    const boost::any* findParamValue(const std::string& name) const;

    // Announces a component that exists but is not yet filled.
    void sigPreInit(const ComponentCreationContext& context, ModelComponent& component) const;
    // Announces a filled component, before it is added to the model.
    void sigPostInit(const ComponentCreationContext& context, ModelComponent& component) const;

private:
    ModelCreationContext& modelContext_;
    std::string name_;
};

}  // namespace model
}  // namespace ovra
