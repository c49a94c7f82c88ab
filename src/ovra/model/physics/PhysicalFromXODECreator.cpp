#include <ovra/model/physics/PhysicalFromXODECreator.h>

#include <ovra/base/Logger.h>

#include <ovra/base/Signals.h>
#include <ovra/data/parser/xode/XODEParserV1.h>
#include <ovra/base/UniqueName.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/engine/physics/IWorld.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/detail/ComponentNotMade.h>
#include <ovra/model/detail/FileRecordCache.h>
#include <ovra/model/detail/ScopedRecordSink.h>
#include <ovra/model/physics/Physical.h>
#include <ovra/model/physics/XODEListener.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>

namespace ovra {
namespace model {

using data::parser::xode::XODEParser;

namespace {

using detail::recordingSlot;

// The end of the records on a tape: the parse-ended signal.
struct ParseEnded {};

// What the cache keeps of an XODE file: its records and what reading it reported.
using XODETape = detail::RecordTape<XODEParser::BodyDesc, XODEParser::GeomDesc, XODEParser::MassDesc,
                                    XODEParser::JointDesc, XODEParser::MaterialDesc, ParseEnded>;

// Hands each record to the listener through its virtual operations, so that a subclass's override
// is honoured; what the world refuses while it makes a record's objects is reported at the record's
// element. An event of a tape goes to the logger again.
struct RecordHandler {
    XODEListener& listener;
    const std::string& source;

    void operator()(const XODEParser::BodyDesc& d) const {
        const logging::ScopedLocation at(source, d.line, d.column);
        listener.processBody(d);
    }
    void operator()(const XODEParser::GeomDesc& d) const {
        const logging::ScopedLocation at(source, d.line, d.column);
        listener.processGeom(d);
    }
    void operator()(const XODEParser::MassDesc& d) const {
        const logging::ScopedLocation at(source, d.line, d.column);
        listener.processMass(d);
    }
    void operator()(const XODEParser::JointDesc& d) const { listener.processJoint(d); }
    void operator()(const XODEParser::MaterialDesc& d) const {
        const logging::ScopedLocation at(source, d.line, d.column);
        listener.processMaterial(d);
    }
    void operator()(const ParseEnded&) const { listener.postprocess(); }
    void operator()(const detail::LoggedEvent& event) const { logging::detail::replay(event); }
};

// Hands each record to the listener, keeping it on the tape being recorded: as the sink of the
// library's own parser class, or through the signals of any other.
struct RecordsToListener final : XODEParser::RecordSink {
    RecordsToListener(const RecordHandler& to, XODETape* tape) : handler(to), taping(tape) {}

    void takeBody(const XODEParser::BodyDesc& desc) override { take(desc); }
    void takeGeom(const XODEParser::GeomDesc& desc) override { take(desc); }
    void takeMass(const XODEParser::MassDesc& desc) override { take(desc); }
    void takeJoint(const XODEParser::JointDesc& desc) override { take(desc); }
    void takeMaterial(const XODEParser::MaterialDesc& desc) override { take(desc); }
    void takeParseEnded() override { take(ParseEnded()); }

    template <class Desc>
    void take(const Desc& desc) const {
        recordingSlot<Desc>(handler, taping)(desc);
    }

    const RecordHandler& handler;
    XODETape* taping;
};

// Loads the document, which is let go of, with `records` taking what the parser fires; true when
// the load succeeded.
bool loadInto(XODEParser& parser, SharedPtr<data::dom::INode>&& document, RecordsToListener& records) {
    const detail::EventRecording parsing(records.taping != nullptr ? &records.taping->entries : nullptr);
    if (detail::servesOurSink<data::parser::xode::XODEParserV1>(parser)) {
        // The records go to the listener through the sink; the signals keep only their own slots.
        const detail::ScopedRecordSink<XODEParser> sinkSet(parser, &records);
        return parser.load(std::move(document));
    }
    // Scoped, so that a slot or the world throwing out of load() leaves no connection to the
    // listener behind on a parser that outlives this call.
    const ScopedConnection bodies =
        parser.subscribeToBodySignal([&records](const XODEParser::BodyDesc& d) { records.takeBody(d); });
    const ScopedConnection geoms =
        parser.subscribeToGeomSignal([&records](const XODEParser::GeomDesc& d) { records.takeGeom(d); });
    const ScopedConnection masses =
        parser.subscribeToMassSignal([&records](const XODEParser::MassDesc& d) { records.takeMass(d); });
    const ScopedConnection joints =
        parser.subscribeToJointSignal([&records](const XODEParser::JointDesc& d) { records.takeJoint(d); });
    const ScopedConnection materials =
        parser.subscribeToMaterialSignal([&records](const XODEParser::MaterialDesc& d) { records.takeMaterial(d); });
    const ScopedConnection ended = parser.subscribeToParseEndedSignal([&records]() { records.takeParseEnded(); });
    return parser.load(std::move(document));
}

}  // namespace

PhysicalFromXODECreator::PhysicalFromXODECreator() : parser_(new data::parser::xode::XODEParserV1) {}
PhysicalFromXODECreator::~PhysicalFromXODECreator() = default;

void PhysicalFromXODECreator::create(const ComponentCreationContext& context, const Params& params) {
    // Both refusals write no log line; a collector hears of them.
    physics::IWorld* world = context.getPhysicalWorld();
    if (world == nullptr) {
        detail::noteComponentNotMade("PhysicalFromXODECreator::create", context,
                                     "has no physics world to be made in; the component is not made");
        return;
    }
    const auto file = params.find("file");
    if (file == params.end()) {
        detail::noteComponentNotMade("PhysicalFromXODECreator::create", context,
                                     "has no 'file' parameter; the component is not made");
        return;
    }
    const std::string path = file->second;
    const std::string name = context.getName().empty() ? uniqueName::create("physical_", "") : context.getName();

    // The creator's own parser reads through the cache: a file read before and unchanged since is
    // not read again, its records are replayed. A host's parser is handed every load itself.
    detail::FileRecordCache* cache = context.getXODEParser() == nullptr ? context.getFileCache() : nullptr;
    const std::int64_t readAt = cache != nullptr ? detail::FileRecordCache::now() : 0;
    data::dom::FileStamp stamp;
    std::string resolved;
    std::shared_ptr<const XODETape> tape;
    if (cache != nullptr) {
        resolved = cache->resolve(path, context.getSourceFolder(), stamp);
        tape = cache->find<XODETape>(detail::FileRecordCache::Format::XODE, resolved, stamp);
    }
    std::shared_ptr<XODETape> recording = cache != nullptr && !tape ? std::make_shared<XODETape>() : nullptr;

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
    XODEParser& parser = context.getXODEParser() != nullptr ? *context.getXODEParser() : *parser_;

    auto physical = std::make_unique<Physical>();
    context.sigPreInit(context, *physical);

    std::string listenerName = "model:" + context.getModel().getName() + "/";
    if (!name.empty()) listenerName += name + "/";
    XODEListener listener(*physical, world, std::move(listenerName));
    listener.setPose(context.getPose());
    listener.setSourceFile(tape ? resolved : (serializer.getResolvedPath().empty() ? path : serializer.getResolvedPath()));
    const RecordHandler handler{listener, listener.getSourceFile()};

    bool loaded = false;
    if (tape) {
        for (const XODETape::Entry& entry : tape->entries) std::visit(handler, entry);
        loaded = true;
    } else {
        RecordsToListener records(handler, recording.get());
        // Handed over: the library's parser frees the document before the records build the model.
        loaded = loadInto(parser, serializer.takeDocumentNode(), records);
        if (loaded && recording) cache->keep(detail::FileRecordCache::Format::XODE, resolved, stamp, readAt, recording);
    }
    if (!loaded) physical.reset();

    if (loaded) {
        context.sigPostInit(context, *physical);
        // The component keeps the connection and ends it when it is destroyed, so a world stepped
        // after the model is gone calls nothing freed.
        Physical* target = physical.get();
        physical->keepStepConnection(
            context.getPhysicalWorld()->subscribeToStepSignal([target](float value) { target->updateAffectors(value); }));
    }
    context.getModel().addComponent(physical.get(), name);
    physical.release();  // the model owns it now
}

}  // namespace model
}  // namespace ovra
