#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>

#include <ovra/base/Logger.h>
#include <ovra/base/Signals.h>
#include <ovra/base/UniqueName.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/detail/ComponentNotMade.h>
#include <ovra/model/graphics/DotSceneListener.h>
#include <ovra/model/graphics/Graphical.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace ovra {
namespace model {

using data::parser::dotscene::DotSceneParser;

namespace {

// The first camera element of the document called `name`, or null (a generated name, or a
// document another parser read differently). The walk keeps its own stack: documents may nest deep.
const data::dom::INode* findCameraElement(const data::dom::INode& document, const std::string& name) {
    std::vector<const data::dom::INode*> pending{&document};
    while (!pending.empty()) {
        const data::dom::INode* element = pending.back();
        pending.pop_back();
        if (element->getNameView() == "camera") {
            const char* written = element->findAttribute("name");
            if (written != nullptr && name == written) return element;
        }
        const data::dom::INode::NodeList& children = element->getNodes();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (*child) pending.push_back(child->get());
        }
    }
    return nullptr;
}

// One level-4 line per camera whose track target never came after it, located at the camera's
// element when the document has it.
void reportUnresolvedTracking(const DotSceneListener& listener, const SharedPtr<data::dom::INode>& document,
                              const std::string& file) {
    if (listener.getTrackingRecords().empty() || !logging::logger::instance().accepts(logging::kWarning)) return;
    for (const auto& record : listener.getTrackingRecords()) {
        const data::dom::INode* camera = document ? findCameraElement(*document, record.first) : nullptr;
        logging::report(logging::kWarning, "model", "GraphicalFromDotSceneCreator::create",
                        "camera '" + record.first + "' tracks node '" + record.second +
                            "', which is not declared after it; the camera is not aimed",
                        camera != nullptr ? camera->getFile() : file, camera != nullptr ? camera->getLine() : 0,
                        camera != nullptr ? camera->getColumn() : 0);
    }
}

// One level-4 diagnostic per node whose look target names a node the file does not have, at the
// look target's element.
void reportUnresolvedLooks(const DotSceneListener& listener, const std::string& file) {
    std::vector<const DotSceneListener::PendingLooks::value_type*> pending;
    for (const auto& entry : listener.getPendingLooks()) pending.push_back(&entry);
    std::sort(pending.begin(), pending.end(), [](const auto* a, const auto* b) {
        return std::tie(a->second.target.line, a->second.target.column) <
               std::tie(b->second.target.line, b->second.target.column);
    });
    for (const auto* entry : pending) {
        const DotSceneListener::PendingLook& look = entry->second;
        logging::report(4, "model", "GraphicalFromDotSceneCreator::create",
                        "node '" + look.nodeName + "' looks at node '" + entry->first +
                            "', which the file does not have; the node is not turned",
                        file, look.target.line, look.target.column);
    }
}

}  // namespace

GraphicalFromDotSceneCreator::GraphicalFromDotSceneCreator() : parser(new data::parser::dotscene::DotSceneParserV1) {}
GraphicalFromDotSceneCreator::~GraphicalFromDotSceneCreator() = default;

void GraphicalFromDotSceneCreator::create(const ComponentCreationContext& context, const Params& params) {
    // Both refusals write no log line; a collector hears of them.
    graphics::IWorld* world = context.getGraphicalWorld();
    if (world == nullptr) {
        detail::noteComponentNotMade("GraphicalFromDotSceneCreator::create", context,
                                     "has no graphics world to be made in; the component is not made");
        return;
    }
    const auto file = params.find("file");
    if (file == params.end()) {
        detail::noteComponentNotMade("GraphicalFromDotSceneCreator::create", context,
                                     "has no 'file' parameter; the component is not made");
        return;
    }
    const std::string path = file->second;
    const std::string name = context.getName().empty() ? uniqueName::create("graphical_", "") : context.getName();

    // A file that cannot be read leaves no document; the parser's load then fails.
    data::dom::xml::XmlSerializer serializer;
    serializer.parseRelativeTo(path, context.getSourceFolder());
    DotSceneParser& sceneParser = context.getDotSceneParser() != nullptr ? *context.getDotSceneParser() : *parser;

    auto graphical = std::make_unique<Graphical>();
    graphical->setWorld(world);
    context.sigPreInit(context, *graphical);

    std::string listenerName = "model:" + context.getModel().getName() + "/";
    if (!name.empty()) listenerName += name + "/";
    DotSceneListener listener(*graphical, listenerName);
    listener.reset(world);
    listener.setPose(context.getPose());

    bool loaded = false;
    {
        // Scoped, so that a slot or the world throwing out of load() leaves no connection to the
        // listener behind on a parser that outlives this call.
        // What the listener and the world report while they make a record's objects is placed at
        // the record's element.
        DotSceneListener* target = &listener;
        const std::string& resolvedPath = serializer.getResolvedPath();
        const std::string* source = resolvedPath.empty() ? &path : &resolvedPath;
        ScopedConnection nodes = sceneParser.subscribeToNodeSignal([target, source](const DotSceneParser::NodeDesc& desc) {
            const logging::ScopedLocation at(*source, desc.line, desc.column);
            target->processSceneNode(desc);
        });
        ScopedConnection entities =
            sceneParser.subscribeToEntitySignal([target, source](const DotSceneParser::EntityDesc& desc) {
                const logging::ScopedLocation at(*source, desc.line, desc.column);
                target->processEntity(desc);
            });
        ScopedConnection cameras =
            sceneParser.subscribeToCameraSignal([target, source](const DotSceneParser::CameraDesc& desc) {
                const logging::ScopedLocation at(*source, desc.line, desc.column);
                target->processCamera(desc);
            });
        ScopedConnection lights = sceneParser.subscribeToLightSignal([target, source](const DotSceneParser::LightDesc& desc) {
            const logging::ScopedLocation at(*source, desc.line, desc.column);
            target->processLight(desc);
        });
        ScopedConnection scene = sceneParser.subscribeToSceneSignal(
            [target](const DotSceneParser::SceneDesc& desc) { target->processScene(desc); });
        SharedPtr<data::dom::INode> document = serializer.getDocumentNode();
        loaded = sceneParser.load(document);
        document.reset();
        if (!loaded) graphical.reset();
        nodes.disconnect();
        entities.disconnect();
        cameras.disconnect();
        lights.disconnect();
        scene.disconnect();
    }

    if (loaded) {
        const std::string& resolved = serializer.getResolvedPath();
        reportUnresolvedTracking(listener, serializer.getDocumentNode(), resolved.empty() ? path : resolved);
        reportUnresolvedLooks(listener, resolved.empty() ? path : resolved);
        context.sigPostInit(context, *graphical);
    }
    context.getModel().addComponent(graphical.get(), name);
    graphical.release();  // the model owns it now
}

}  // namespace model
}  // namespace ovra
