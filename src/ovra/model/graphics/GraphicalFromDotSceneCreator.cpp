#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>

#include <ovra/base/Logger.h>
#include <ovra/base/Signals.h>
#include <ovra/base/UniqueName.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/detail/ComponentNotMade.h>
#include <ovra/model/detail/FileRecordCache.h>
#include <ovra/model/detail/ScopedRecordSink.h>
#include <ovra/model/graphics/DotSceneListener.h>
#include <ovra/model/graphics/Graphical.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ovra {
namespace model {

using data::parser::dotscene::DotSceneParser;

namespace {

using detail::recordingSlot;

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

// Where a camera's element is written: the file alone when the document has no camera element of
// that name (a generated name).
struct CameraPlace {
    std::string file;
    unsigned int line = 0;
    unsigned int column = 0;
};
using CameraPlaces = std::unordered_map<std::string, CameraPlace>;

CameraPlace placeOfCamera(const data::dom::INode* document, const std::string& name, const std::string& file) {
    const data::dom::INode* camera = document != nullptr ? findCameraElement(*document, name) : nullptr;
    if (camera == nullptr) return CameraPlace{file, 0, 0};
    return CameraPlace{camera->getFile(), camera->getLine(), camera->getColumn()};
}

// The same from a camera's record, when there is no document to look in: the library's parser says
// where each record's element is, and whether the file writes the camera's name.
CameraPlace placeOfCamera(const data::dom::INode* document, const DotSceneParser::CameraDesc& desc,
                          const std::string& file) {
    if (document != nullptr) return placeOfCamera(document, desc.name, file);
    return desc.nameWritten ? CameraPlace{file, desc.line, desc.column} : CameraPlace{file, 0, 0};
}

// One level-4 line per camera whose track target never came after it, located at the camera's
// element: looked up in the document when there is one, else among the places kept while the
// records fired (or with the file's records).
void reportUnresolvedTracking(const DotSceneListener& listener, const data::dom::INode* document,
                              const CameraPlaces* kept, const std::string& file) {
    if (listener.getTrackingRecords().empty() || !logging::logger::instance().accepts(logging::kWarning)) return;
    for (const auto& record : listener.getTrackingRecords()) {
        CameraPlace place{file, 0, 0};
        if (document != nullptr) {
            place = placeOfCamera(document, record.first, file);
        } else if (kept != nullptr) {
            const auto found = kept->find(record.first);
            if (found != kept->end()) place = found->second;
        }
        logging::report(logging::kWarning, "model", "GraphicalFromDotSceneCreator::create",
                        "camera '" + record.first + "' tracks node '" + record.second +
                            "', which is not declared after it; the camera is not aimed",
                        place.file, place.line, place.column);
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

// What the cache keeps of a dotScene file: its records and what reading it reported, and where its
// tracking cameras are written (the records do not say whether a camera's name was written).
struct DotSceneTape : detail::RecordTape<DotSceneParser::SceneDesc, DotSceneParser::NodeDesc,
                                         DotSceneParser::EntityDesc, DotSceneParser::CameraDesc,
                                         DotSceneParser::LightDesc> {
    CameraPlaces cameraPlaces;
};

// Hands each record to the listener, with what the listener and the world report about it placed
// at the record's element; an event of a tape goes to the logger again.
struct RecordHandler {
    DotSceneListener& listener;
    const std::string& source;

    void operator()(const DotSceneParser::SceneDesc& desc) const { listener.processScene(desc); }
    void operator()(const DotSceneParser::NodeDesc& desc) const {
        const logging::ScopedLocation at(source, desc.line, desc.column);
        listener.processSceneNode(desc);
    }
    void operator()(const DotSceneParser::EntityDesc& desc) const {
        const logging::ScopedLocation at(source, desc.line, desc.column);
        listener.processEntity(desc);
    }
    void operator()(const DotSceneParser::CameraDesc& desc) const {
        const logging::ScopedLocation at(source, desc.line, desc.column);
        listener.processCamera(desc);
    }
    void operator()(const DotSceneParser::LightDesc& desc) const {
        const logging::ScopedLocation at(source, desc.line, desc.column);
        listener.processLight(desc);
    }
    void operator()(const detail::LoggedEvent& event) const { logging::detail::replay(event); }
};

// Where a tracking camera is written, kept in `places` (if any): the first camera of a name counts.
void keepCameraPlace(CameraPlaces* places, const data::dom::INode* read, const std::string& source,
                     const DotSceneParser::CameraDesc& desc) {
    if (places != nullptr && !desc.trackTarget.empty() && places->count(desc.name) == 0) {
        places->emplace(desc.name, placeOfCamera(read, desc, source));
    }
}

// Hands each record to the listener, keeping it on the tape being recorded (and a tracking camera's
// place in `places`): as the sink of the library's own parser class, or through the signals of any
// other. `document` is where the places are looked up, null when the records say.
struct RecordsToListener final : DotSceneParser::RecordSink {
    RecordsToListener(const RecordHandler& to, DotSceneTape* tape, CameraPlaces* kept,
                      const data::dom::INode* document, const std::string& file)
        : handler(to), taping(tape), places(kept), read(document), source(file) {}

    void takeScene(const DotSceneParser::SceneDesc& desc) override { take(desc); }
    void takeNode(const DotSceneParser::NodeDesc& desc) override { take(desc); }
    void takeEntity(const DotSceneParser::EntityDesc& desc) override { take(desc); }
    void takeCamera(const DotSceneParser::CameraDesc& desc) override {
        keepCameraPlace(places, read, source, desc);
        take(desc);
    }
    void takeLight(const DotSceneParser::LightDesc& desc) override { take(desc); }
    // The listener makes room for the file's records once, instead of growing as they come.
    void expectRecords(std::size_t nodes, std::size_t entities, std::size_t cameras, std::size_t lights) override {
        handler.listener.reserve(nodes, entities, cameras, lights);
    }

    template <class Desc>
    void take(const Desc& desc) const {
        // Without a tape, nothing records what the listener reports: no pause is needed.
        if (taping == nullptr) {
            handler(desc);
        } else {
            tape(desc);
        }
    }
    // Hands `desc` to the listener and keeps it on the tape. Out of line, so that a load without a
    // tape (nearly every record of a first load) does not pay for its stack frame.
    template <class Desc>
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    void tape(const Desc& desc) const {
        recordingSlot<Desc>(handler, taping)(desc);
    }

    const RecordHandler& handler;
    DotSceneTape* taping;
    CameraPlaces* places;
    const data::dom::INode* read;
    const std::string& source;
};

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

    // The creator's own parser reads through the cache: a file read before and unchanged since is
    // not read again, its records are replayed. A host's parser is handed every load itself.
    detail::FileRecordCache* cache = context.getDotSceneParser() == nullptr ? context.getFileCache() : nullptr;
    const std::int64_t readAt = cache != nullptr ? detail::FileRecordCache::now() : 0;
    data::dom::FileStamp stamp;
    std::string resolved;
    std::shared_ptr<const DotSceneTape> tape;
    if (cache != nullptr) {
        resolved = cache->resolve(path, context.getSourceFolder(), stamp);
        tape = cache->find<DotSceneTape>(detail::FileRecordCache::Format::DotScene, resolved, stamp);
    }
    std::shared_ptr<DotSceneTape> recording = cache != nullptr && !tape ? std::make_shared<DotSceneTape>() : nullptr;

    // A file that cannot be read leaves no document; the parser's load then fails.
    data::dom::xml::XmlSerializer serializer;
    if (tape) {
        detail::replayEvents(tape->readEvents);
    } else {
        const detail::EventRecording reading(recording ? &recording->readEvents : nullptr);
        if (resolved.empty()) {
            serializer.parseRelativeTo(path, context.getSourceFolder());
        } else {
            serializer.parseResolved(resolved);
        }
    }
    const std::string source = tape ? resolved : (serializer.getResolvedPath().empty() ? path : serializer.getResolvedPath());
    DotSceneParser& sceneParser = context.getDotSceneParser() != nullptr ? *context.getDotSceneParser() : *parser;

    auto graphical = std::make_unique<Graphical>();
    graphical->setWorld(world);
    context.sigPreInit(context, *graphical);

    std::string listenerName = "model:" + context.getModel().getName() + "/";
    if (!name.empty()) listenerName += name + "/";
    DotSceneListener listener(*graphical, listenerName);
    listener.reset(world);
    listener.setPose(context.getPose());
    const RecordHandler handler{listener, source};

    bool loaded = false;
    // A host's parser is handed the document, which is kept to find the tracking cameras' places in;
    // the library's own parser says where its records are, so it is handed the document to free
    // once read, before the model is built from the records.
    SharedPtr<data::dom::INode> hostDocument;
    // The tracking cameras' places when the records say them, kept with the tape being recorded.
    CameraPlaces firedPlaces;
    CameraPlaces* const places = recording ? &recording->cameraPlaces : &firedPlaces;
    if (tape) {
        for (const DotSceneTape::Entry& entry : tape->entries) std::visit(handler, entry);
        loaded = true;
    } else {
        // Scoped, so that a slot or the world throwing out of load() leaves no sink or connection to
        // the listener behind on a parser that outlives this call.
        DotSceneTape* const taping = recording.get();
        if (detail::servesOurSink<data::parser::dotscene::DotSceneParserV1>(sceneParser)) {
            // The records go to the listener through the sink; the signals keep only their own slots.
            RecordsToListener records(handler, taping, places, nullptr, source);
            const detail::ScopedRecordSink<DotSceneParser> sinkSet(sceneParser, &records);
            const detail::EventRecording parsing(taping != nullptr ? &taping->entries : nullptr);
            loaded = sceneParser.load(serializer.takeDocumentNode());
        } else {
            hostDocument = serializer.getDocumentNode();
            RecordsToListener records(handler, taping, taping != nullptr ? &taping->cameraPlaces : nullptr,
                                      hostDocument.get(), source);
            const ScopedConnection nodes = sceneParser.subscribeToNodeSignal(
                [&records](const DotSceneParser::NodeDesc& desc) { records.takeNode(desc); });
            const ScopedConnection entities = sceneParser.subscribeToEntitySignal(
                [&records](const DotSceneParser::EntityDesc& desc) { records.takeEntity(desc); });
            const ScopedConnection cameras = sceneParser.subscribeToCameraSignal(
                [&records](const DotSceneParser::CameraDesc& desc) { records.takeCamera(desc); });
            const ScopedConnection lights = sceneParser.subscribeToLightSignal(
                [&records](const DotSceneParser::LightDesc& desc) { records.takeLight(desc); });
            const ScopedConnection scene = sceneParser.subscribeToSceneSignal(
                [&records](const DotSceneParser::SceneDesc& desc) { records.takeScene(desc); });
            const detail::EventRecording parsing(taping != nullptr ? &taping->entries : nullptr);
            loaded = sceneParser.load(hostDocument);
        }
        if (loaded && recording) {
            cache->keep(detail::FileRecordCache::Format::DotScene, resolved, stamp, readAt, recording);
        }
    }
    if (!loaded) graphical.reset();

    if (loaded) {
        reportUnresolvedTracking(listener, hostDocument.get(), tape ? &tape->cameraPlaces : places, source);
        reportUnresolvedLooks(listener, source);
        context.sigPostInit(context, *graphical);
    }
    context.getModel().addComponent(graphical.get(), name);
    graphical.release();  // the model owns it now
}

}  // namespace model
}  // namespace ovra
