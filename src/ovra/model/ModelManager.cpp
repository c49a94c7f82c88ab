/*
 * Makes models from lists of component descriptions and keeps them by name until they are
 * destroyed or cleared. The descriptions come from a caller's list, a packed string or a template
 * read from a dotModel file, and every route ends in createPlacedModel(). There the model enters
 * the table first, then the one shared creation context is pointed at it, and the component
 * creators run in list order between signals. Slots of those signals may call back into the
 * manager, so the code restores the context on leaving, takes models out of the table before they
 * go, and holds loaded templates by shared pointer while using them.
 */
#include <ovra/base/Logger.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/ModelTemplate.h>
#include <ovra/model/detail/FileRecordCache.h>

#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace ovra {
namespace model {
namespace {

// Logs "<prefix><name>" at level 6, building the text only when someone receives it.
void logProgress(const char* prefix, const std::string& name) {
    logging::logger& log = logging::logger::instance();
    if (!log.accepts(6)) return;
    std::ostringstream text;
    text << prefix << name;
    log.log(6, "model", text.str());
}

// Cuts at every separator and keeps empty pieces, so there is at least one piece and callers may
// use front() and back() unchecked. "a||b" cut at '|' gives "a", "" and "b"; an empty text gives
// one empty piece.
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
        // After a trailing separator this equals the text's length, which substr() still accepts:
        // "a;" gives "a" and an empty piece.
        begin = end + 1;
    }
}

// A value with a colon (a path such as "C:/ship.scene") is cut there: only what follows the last
// colon is read. The read stays as it is; the cut is told to whoever collects diagnostics.
void noteCutEntry(const std::string& entry, const std::vector<std::string>& pieces) {
    // One colon gives two pieces, a type and its parameters, and nothing is lost; a third piece is
    // the first sign of a cut. With no collector the message is not built at all.
    if (pieces.size() <= 2 || !logging::logger::instance().collects(logging::kWarning)) return;
    std::string dropped;
    // Joins the pieces between the first and the last, each with its colon put back.
    // "scene:file=C:/ship.scene" has the pieces "scene", "file=C" and "/ship.scene", so "file=C:"
    // is named as dropped.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) dropped += pieces[i] + ":";
    logging::Diagnostic diagnostic;
    diagnostic.severity = logging::kWarning;
    diagnostic.domain = "model";
    diagnostic.reporter = "ModelManager::createModel";
    diagnostic.message = "component entry '" + entry + "' has more than one ':'; \"" + dropped +
                         "\" is dropped and only \"" + pieces.back() + "\" is read as its parameters";
    logging::logger::instance().note(std::move(diagnostic));
}

// Reads one "type:key=value;key=value" entry. "actor:name=hull;mass=3" gives the type "actor" and
// the parameters name = "hull" and mass = "3".
ModelComponent::Desc parseComponentEntry(const std::string& entry) {
    const std::vector<std::string> pieces = split(entry, ':');
    noteCutEntry(entry, pieces);
    ModelComponent::Desc desc;
    desc.type = pieces.front();
    for (const std::string& item : split(pieces.back(), ';')) {
        const std::vector<std::string> keyValue = split(item, '=');
        // A key without '=' is kept with an empty value, and a key given twice keeps its last
        // value.
        desc.params[keyValue.front()] = keyValue.size() > 1 ? keyValue.back() : std::string();
    }
    // The name is copied, not moved, out of the parameters: createPlacedModel() and
    // withOverrides() look for it there and not in desc.name.
    const auto name = desc.params.find("name");
    if (name != desc.params.end()) desc.name = name->second;
    return desc;
}

// Points the context at the model being made, its pose and its file folder and, however
// createModel is left (an exception of a creator or slot included), back at what they were before:
// nothing, or the outer model when a slot creates a model while another is being made.
struct ModelInCreation {
    // A reference to the manager's own context, so the changes are seen by everything that reads
    // it while the model is made.
    ModelCreationContext& context;
    Model* const previous;
    // A copy, as is the folder below, because the constructor's body overwrites the context's own
    // values. The initialisers save them before that happens.
    const Pose previousPose;
    std::string previousFolder;
    ModelInCreation(ModelCreationContext& c, Model* model, const Pose& pose, const std::string& folder)
        : context(c), previous(c.model), previousPose(c.pose), previousFolder(c.sourceFolder) {
        context.model = model;
        context.pose = pose;
        context.sourceFolder = folder;
    }
    ~ModelInCreation() {
        context.model = previous;
        context.pose = previousPose;
        // Swapping puts the old folder back without allocating, so it cannot throw while an
        // exception is already unwinding. The inner folder goes with this object.
        context.sourceFolder.swap(previousFolder);
    }
};

// The template's descriptions with the overrides put over the parameters of the components named.
std::deque<ModelComponent::Desc> withOverrides(const std::deque<ModelComponent::Desc>& components,
                                               const ModelManager::ParamOverrides& overrides,
                                               const std::string& templateName) {
    // Works on a copy, so the template stays as loaded for the next instance. Descriptions are
    // changed in place and never added, removed or reordered, so index i still matches the
    // template's location i.
    std::deque<ModelComponent::Desc> result = components;
    for (const auto& entry : overrides) {
        bool found = false;
        // The search does not stop at the first match: when several components share the name,
        // each gets the overrides.
        for (ModelComponent::Desc& desc : result) {
            const auto name = desc.params.find("name");
            // Matched by the "name" parameter alone; a component without one cannot be overridden.
            if (name == desc.params.end() || name->second != entry.first) continue;
            found = true;
            for (const auto& param : entry.second) desc.params[param.first] = param.second;
            // Looked up again because the writes above may have invalidated the earlier iterator
            // and may have set "name" themselves. It is always found, since overrides only add or
            // replace. After a rename from "a" to "b", later override entries reach this component
            // as "b".
            const auto renamed = desc.params.find("name");
            desc.name = renamed->second;
        }
        logging::logger& log = logging::logger::instance();
        if (!found && log.accepts(4)) {
            log.log(4, "model",
                    "ModelManager::createModelFromTemplate(): template '" + templateName + "' has no component '" +
                        entry.first + "'; its overrides are ignored");
        }
    }
    return result;
}

}  // namespace

// The context gets a plain pointer to the cache, which fileCache_ owns. The cache is declared
// before the context, so it is built first and destroyed after it.
ModelManager::ModelManager() : fileCache_(std::make_unique<detail::FileRecordCache>()) {
    creationContext_.fileCache = fileCache_.get();
}
// Releases the models while the cache, the context and the signals still exist, before any member
// is destroyed.
ModelManager::~ModelManager() { clear(); }

void ModelManager::clearFileCache() { fileCache_->clear(); }
void ModelManager::setFileCacheEnabled(bool enabled) { fileCache_->setEnabled(enabled); }
bool ModelManager::isFileCacheEnabled() const { return fileCache_->isEnabled(); }
std::size_t ModelManager::getFileCacheSize() const { return fileCache_->size(); }
void ModelManager::setFileCacheChecksFiles(bool checks) { fileCache_->setChecksFiles(checks); }
bool ModelManager::getFileCacheChecksFiles() const { return fileCache_->checksFiles(); }

// This setter and the ones below only store what they are given. A world, controller or parser has
// to be set before making a model whose creators need it.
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
// These two signals live in the creation context rather than in the manager, which only connects
// slots to them and does not emit them itself.
Connection ModelManager::subscribeToPreInitializeComponentSignal(const InitializeComponentSignal::slot_type& slot) {
    return creationContext_.preInitializeComponentSignal.connect(slot);
}
Connection ModelManager::subscribeToPostInitializeComponentSignal(const InitializeComponentSignal::slot_type& slot) {
    return creationContext_.postInitializeComponentSignal.connect(slot);
}

SharedPtr<Model> ModelManager::createModel(const std::string& name,
                                           const std::deque<ModelComponent::Desc>& components) {
    return createPlacedModel(name, components, Pose(), std::string(), nullptr);
}

SharedPtr<Model> ModelManager::createModel(const std::string& name, const std::deque<ModelComponent::Desc>& components,
                                           const Pose& pose) {
    return createPlacedModel(name, components, pose, std::string(), nullptr);
}

// The common end of all createModel and createModelFromTemplate overloads. The order is: table
// entry, model-created signal, then for each component the pre signal, the creator and the post
// signal, and finally the model-initialized signal.
SharedPtr<Model> ModelManager::createPlacedModel(const std::string& name,
                                                 const std::deque<ModelComponent::Desc>& components, const Pose& pose,
                                                 const std::string& sourceFolder,
                                                 const std::deque<ModelTemplate::Location>* locations) {
    static const ModelTemplate::Location kNowhere;
    logProgress("Creating model with name: ", name);
    // One search serves two ends: it finds a model already using the name, or else the place where
    // the new one is inserted below.
    const auto spot = models_.lower_bound(name);
    if (spot != models_.end() && spot->first == name) return SharedPtr<Model>();

    SharedPtr<Model> model(new Model());
    model->setName(name);
    // Entered before any slot or creator runs. The name is thus taken at once: getModel() called
    // from a slot finds the unfinished model, and a nested creation under the same name is
    // refused.
    models_.emplace_hint(spot, name, model);
    {
        ModelInCreation inCreation(creationContext_, model.get(), pose, sourceFolder);
        fileCache_->startCreation();
        emitIfConnected(modelCreatedSignal_, *model, creationContext_);
        for (std::size_t index = 0; index < components.size(); ++index) {
            const ModelComponent::Desc& desc = components[index];
            // Locations run parallel to the descriptions by index. Without a list, or past the end
            // of a shorter one, the empty location stands in.
            const ModelTemplate::Location& where =
                locations != nullptr && index < locations->size() ? (*locations)[index] : kNowhere;
            const auto nameParam = desc.params.find("name");
            const std::string componentName = nameParam == desc.params.end() ? std::string() : nameParam->second;
            logProgress("    Creating component with name: ", componentName);
            // Built anew for each component from the shared context; the pre slots, the creator
            // and the post slots of that component all receive this same object.
            ComponentCreationContext context(creationContext_, componentName);
            emitIfConnected(preCreateComponentSignal_, *model, context, desc.type);
            {
                // What is reported without a place of its own belongs to the description's element.
                const logging::ScopedLocation at(where.file, where.line, where.column);
                // The location covers the creator only, not the slots before and after it.
                componentCreatorManager_.create(desc.type, context, desc.params);
            }
            emitIfConnected(postCreateComponentSignal_, *model, context, desc.type);
        }
    }
    // Emitted after the block above has closed, so the context is already back at its previous
    // values. Slots must take the new model from their first argument, not from the context.
    emitIfConnected(modelInitializedSignal_, *model, creationContext_);
    return model;
}

std::deque<ModelComponent::Desc> ModelManager::parseComponentList(const std::string& components) {
    std::deque<ModelComponent::Desc> list;
    // The order of the entries is kept and becomes the order of creation. An empty string gives
    // one description with an empty type, not an empty list.
    for (const std::string& entry : split(components, '|')) list.push_back(parseComponentEntry(entry));
    return list;
}

SharedPtr<Model> ModelManager::createModel(const std::string& name, const std::string& components) {
    return createModel(name, components, Pose());
}

SharedPtr<Model> ModelManager::createModel(const std::string& name, const std::string& components, const Pose& pose) {
    // Checked before unpacking, so a taken name costs no parsing and reports no cut entries;
    // createPlacedModel() checks it again.
    if (models_.find(name) != models_.end()) return SharedPtr<Model>();
    return createModel(name, parseComponentList(components), pose);
}

bool ModelManager::destroyModel(const std::string& name) {
    const auto found = models_.find(name);
    if (found == models_.end()) return false;
    // Out of the table first: a slot run while the contents go may make a model of that name again.
    const SharedPtr<Model> model = std::move(found->second);
    models_.erase(found);
    // The local pointer keeps the model alive through this call even when nobody else holds it.
    model->destroyContents();
    return true;
}

SharedPtr<Model> ModelManager::getModel(const std::string& name) const {
    const auto found = models_.find(name);
    return found == models_.end() ? SharedPtr<Model>() : found->second;
}

void ModelManager::clear() {
    // In name order, one at a time, each out of the table before it goes.
    while (!models_.empty()) {
        // Released at the end of each round, when the table no longer lists it. Reading begin()
        // afresh each time keeps the loop valid if the table changes meanwhile, and models added
        // by then are dropped too.
        const SharedPtr<Model> model = std::move(models_.begin()->second);
        models_.erase(models_.begin());
    }
}

}  // namespace model
}  // namespace ovra

// Templates: read from dotModel files, handed over only once a file has been read completely.

#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/dotmodel/DotModelParserV1.h>
#include <ovra/model/detail/DotModelListener.h>

namespace ovra {
namespace model {

bool ModelManager::loadTemplatesFromDotModel(const std::string& fileName) {
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(fileName, false);

    // Declared before the parser, whose slots refer to it, so it is destroyed after the parser.
    detail::DotModelListener listener;
    data::parser::dotmodel::DotModelParserV1 parser;
    parser.subscribeToModelSignal([&listener](const detail::DotModelListener::ModelDesc& model) {
        listener.onModel(model);
    });
    parser.subscribeToModelComponentSignal(
        [&listener, &parser](const ModelComponent::Desc& component) {
            // The element is asked for while the signal runs, because the parser's current element
            // changes as it reads on.
            listener.onModelComponent(component, parser.getCurrentElement());
        });
    parser.subscribeToModelFinishedSignal([&listener](const detail::DotModelListener::ModelDesc& model) {
        listener.onModelFinished(model);
    });

    // On failure the loaded templates stay as they were; what was collected goes with the
    // listener.
    if (!parser.load(serializer.getDocumentNode())) return false;

    std::error_code error;
    // Made absolute so that a later change of the working directory does not matter. If that
    // fails, the error code leaves the folder empty instead of throwing. "/data/ship.xml" gives
    // "/data".
    const std::filesystem::path file = std::filesystem::absolute(serializer.getResolvedPath(), error);
    const std::string folder = error ? std::string() : file.parent_path().string();
    for (auto& entry : listener.collected) {
        entry.second->sourceFolder = folder;
        // Replaces a loaded template of the same name. A creation still holding the old one
        // finishes with it.
        templates_[entry.first] = SharedPtr<ModelTemplate>(std::move(entry.second));
    }
    listener.collected.clear();
    return true;
}

SharedPtr<Model> ModelManager::createModelFromTemplate(const std::string& modelName, const std::string& templateName) {
    return createModelFromTemplate(modelName, templateName, Pose());
}

SharedPtr<ModelTemplate> ModelManager::findTemplateFor(const std::string& modelName,
                                                      const std::string& templateName) const {
    const auto found = templates_.find(templateName);
    if (found != templates_.end()) return found->second;
    // No log line: the caller learns it from the empty result; a collector is told why.
    if (logging::logger::instance().collects(logging::kError)) {
        logging::Diagnostic diagnostic;
        diagnostic.domain = "model";
        diagnostic.reporter = "ModelManager::createModelFromTemplate";
        diagnostic.message = "no template is called '" + templateName + "'; model '" + modelName + "' is not made";
        logging::logger::instance().note(std::move(diagnostic));
    }
    return SharedPtr<ModelTemplate>();
}

SharedPtr<Model> ModelManager::createModelFromTemplate(const std::string& modelName, const std::string& templateName,
                                                       const Pose& pose) {
    // Held while the model is made: a slot may load templates again and replace this one.
    const SharedPtr<ModelTemplate> modelTemplate = findTemplateFor(modelName, templateName);
    if (!modelTemplate) return SharedPtr<Model>();
    return createPlacedModel(modelName, modelTemplate->components, pose, modelTemplate->sourceFolder,
                             &modelTemplate->locations);
}

SharedPtr<Model> ModelManager::createModelFromTemplate(const std::string& modelName, const std::string& templateName,
                                                       const Pose& pose, const ParamOverrides& overrides) {
    const SharedPtr<ModelTemplate> modelTemplate = findTemplateFor(modelName, templateName);
    if (!modelTemplate) return SharedPtr<Model>();
    // The changed list is a temporary that lives until the call returns, which covers the whole
    // creation. Overrides are applied before the name is checked, so an unknown component is
    // logged even if the model is then refused.
    return createPlacedModel(modelName, withOverrides(modelTemplate->components, overrides, templateName), pose,
                             modelTemplate->sourceFolder, &modelTemplate->locations);
}

SharedPtr<Model> ModelManager::createModelFromTemplate(const std::string& modelName, const ModelTemplate& modelTemplate) {
    return createModelFromTemplate(modelName, modelTemplate, Pose());
}

// Here the template is not held: the caller must keep it alive and unchanged until this returns,
// also while slots run. For one obtained from getTemplate(), that means no slot may load a
// template of the same name.
SharedPtr<Model> ModelManager::createModelFromTemplate(const std::string& modelName, const ModelTemplate& modelTemplate,
                                                       const Pose& pose) {
    return createPlacedModel(modelName, modelTemplate.components, pose, modelTemplate.sourceFolder,
                             &modelTemplate.locations);
}

// The manager keeps ownership. The pointer is good until a later load replaces that template or
// the manager is destroyed.
const ModelTemplate* ModelManager::getTemplate(const std::string& templateName) const {
    const auto found = templates_.find(templateName);
    return found == templates_.end() ? nullptr : found->second.get();
}

// Returns copies, so the list stays usable after templates are loaded again.
std::deque<std::string> ModelManager::getTemplateNames() const {
    std::deque<std::string> names;
    for (const auto& entry : templates_) names.push_back(entry.first);
    return names;
}

}  // namespace model
}  // namespace ovra
