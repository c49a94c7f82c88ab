#pragma once
// The entry point for making models: holds the creation context, the models made (by name)
// and the loaded templates. Shares ownership of every model with the callers until clear().
#include <ovra/base/AssocVector.h>
#include <ovra/base/Pose.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/model/ComponentCreatorManager.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/ModelTemplate.h>
#include <ovra/model/ovra_model_export.h>

#include <boost/any.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace ovra {
namespace model {

class Model;
namespace detail {
class FileRecordCache;
}

class OVRA_MODEL_EXPORT ModelManager {
public:
    using ModelSignal = Signal<void(Model&, const ModelCreationContext&)>;
    using ComponentSignal = Signal<void(Model&, const ComponentCreationContext&, const std::string& type)>;
    using InitializeComponentSignal = ModelCreationContext::InitializeComponentSignal;
    // Component name -> parameters that replace or add to that component's own, for one instance.
    using ParamOverrides = AssocVector<std::string, AssocVector<std::string, std::string>>;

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
    // The same, placed at `pose` in world space while it is made: the creators apply the pose to
    // what hangs from the top of the model (scene nodes, actors, static geoms, joint anchors and
    // axes) before joints are made.
    SharedPtr<Model> createModel(const std::string& name, const std::deque<ModelComponent::Desc>& components,
                                 const Pose& pose);
    // The same with "type:key=value;key=value|type:..." packed in one string.
    SharedPtr<Model> createModel(const std::string& name, const std::string& components);
    // The same, placed at `pose`.
    SharedPtr<Model> createModel(const std::string& name, const std::string& components, const Pose& pose);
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
    // The same, placed at `pose` in world space while it is made (see createModel).
    SharedPtr<Model> createModelFromTemplate(const std::string& modelName, const ModelTemplate& modelTemplate,
                                             const Pose& pose);
    // The same, placed at `pose` in world space while it is made (see createModel).
    SharedPtr<Model> createModelFromTemplate(const std::string& modelName, const std::string& templateName,
                                             const Pose& pose);
    // The same, with `overrides` put over the template's parameters of the components they name,
    // for this instance only. An override naming no component of the template is ignored with a
    // level-4 line.
    SharedPtr<Model> createModelFromTemplate(const std::string& modelName, const std::string& templateName,
                                             const Pose& pose, const ParamOverrides& overrides);
    // The loaded template of that name, or null.
    const ModelTemplate* getTemplate(const std::string& templateName) const;
    // The names of the loaded templates, ascending.
    std::deque<std::string> getTemplateNames() const;

    // Takes the model out of the manager and out of the worlds: its links end, and every object its
    // components' files made (scene nodes, entities, cameras, lights, actors, static actors,
    // joints, materials) is destroyed through its world. Handles still held see an empty model;
    // the name is free again. False when no model has that name.
    bool destroyModel(const std::string& name);
    // The model made under `name`, or an empty pointer.
    SharedPtr<Model> getModel(const std::string& name) const;
    // The number of models the manager holds.
    std::size_t numModels() const { return models_.size(); }

    // Drops the manager's share of every model; their names become free again. A model nobody else
    // holds goes as a dropped model does: its actors go, the rest of what it made stays in the
    // worlds (destroyModel() takes all of it out).
    void clear();

    // Forgets what was kept of the dotScene, XODE and dotLink files read so far: the next instance
    // reads its files again. Instances already made are not touched.
    void clearFileCache();
    // Switches the file cache on (the default) or off. Off, every instance reads its files again
    // and nothing is kept; switching it off also forgets what was kept.
    void setFileCacheEnabled(bool enabled);
    // Whether the file cache is on.
    bool isFileCacheEnabled() const;
    // The number of files whose records the cache holds.
    std::size_t getFileCacheSize() const;
    // Whether each instance looks at each file it was kept from (one stat), so that a file saved
    // since is read again (the default). Off, a kept file is replayed without a look: no system
    // call per file and instance, and a file saved since is not seen until clearFileCache().
    void setFileCacheChecksFiles(bool checks);
    bool getFileCacheChecksFiles() const;

    const ModelCreationContext& getCreationContext() const { return creationContext_; }

private:
    // Makes the model of the descriptions at `pose`, their relative file names looked up first in
    // `sourceFolder`, with the place of each description (or null), for templates.
    SharedPtr<Model> createPlacedModel(const std::string& name, const std::deque<ModelComponent::Desc>& components,
                                       const Pose& pose, const std::string& sourceFolder,
                                       const std::deque<ModelTemplate::Location>* locations);
    // The template called `templateName`, or null (a collector is told why).
    SharedPtr<ModelTemplate> findTemplateFor(const std::string& modelName, const std::string& templateName) const;

    ComponentCreatorManager componentCreatorManager_;
    // The records of the files read, by resolved path; holds nothing of the worlds.
    std::unique_ptr<detail::FileRecordCache> fileCache_;
    ModelCreationContext creationContext_;
    // By name; a tree, so that a spawn among thousands of models moves none of the others. Released
    // in name order (clear() and the destructor).
    std::map<std::string, SharedPtr<Model>> models_;
    ModelSignal modelCreatedSignal_;
    ComponentSignal preCreateComponentSignal_;
    ComponentSignal postCreateComponentSignal_;
    ModelSignal modelInitializedSignal_;
    AssocVector<std::string, SharedPtr<ModelTemplate>> templates_;
};

}  // namespace model
}  // namespace ovra
