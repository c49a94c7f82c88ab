/*
 * Delivers scene records to signal slots and an optional sink, and manages the connections and
 * document handover around that. The fire methods funnel into fire(), which uses a cached mask of
 * the signals that have slots. Subscribing, changing the sink and firing a scene record each mark
 * that mask as stale, so the next record delivered beside a sink rebuilds it.
 */
#include <ovra/data/parser/dotscene/DotSceneParser.h>
#include <ovra/data/parser/detail/RecordFiring.h>

#include <utility>

namespace ovra {
namespace data {
namespace parser {
namespace dotscene {

// Never a record's name: unnamed objects are given generated names.
const std::string DotSceneParser::ROOT_NODE_NAME;

DotSceneParser::DotSceneParser() = default;
DotSceneParser::~DotSceneParser() = default;

namespace {

// The same slot for a signal that hands its record on by reference, tracking what the slot tracks.
template <class Signal, class Slot>
Connection connectTo(Signal& signal, const Slot& slot) {
    // Copying the function alone would lose the slot's tracked objects, and the connection could
    // then call into one already destroyed; hence the track() call before connecting.
    typename Signal::slot_type forwarded(slot.slot_function());
    forwarded.track(slot);
    return signal.connect(forwarded);
}

}  // namespace

bool DotSceneParser::load(SharedPtr<dom::INode>&& document) {
    // Takes the caller's reference over, so the document can be released during the read if
    // nothing else holds it.
    SharedPtr<dom::INode> held = std::move(document);
    return loadLettingGo(held);
}

// `document` is a named reference and thus an lvalue, so this picks the other load() overload and
// does not recurse into the rvalue one. The pointer is left held until the read returns.
bool DotSceneParser::loadLettingGo(SharedPtr<dom::INode>& document) { return load(document); }

DotSceneParser::RecordSink* DotSceneParser::setRecordSink(RecordSink* sink) {
    RecordSink* before = sink_;
    sink_ = sink;
    heardKnown_ = false;
    // The former sink goes back to the caller, which can reinstate it later.
    return before;
}

namespace {

// The bit of each record kind in heard_.
enum Kind : unsigned { kScene = 1u, kNode = 2u, kEntity = 4u, kCamera = 8u, kLight = 16u };

}  // namespace

// One bit per signal, combined by or: slots on the node and light signals alone give 2 | 16 = 18.
unsigned DotSceneParser::lookAtSignals() const {
    return (sceneSignal_.empty() ? 0u : kScene) | (nodeSignal_.empty() ? 0u : kNode) |
           (entitySignal_.empty() ? 0u : kEntity) | (cameraSignal_.empty() ? 0u : kCamera) |
           (lightSignal_.empty() ? 0u : kLight);
}

template <class Signal, class Take, class Desc>
void DotSceneParser::fire(Signal& signal, unsigned kind, Take take, const Desc& desc) {
    detail::fireRecord(sink_, heard_, heardKnown_, [this] { return lookAtSignals(); }, signal, kind, take, desc);
}

void DotSceneParser::fireScene(const SceneDesc& desc) {
    // Discarding the mask here makes a scene record count slots connected or dropped since the
    // last look.
    heardKnown_ = false;
    fire(sceneSignal_, kScene, &RecordSink::takeScene, desc);
}
void DotSceneParser::fireNode(const NodeDesc& desc) { fire(nodeSignal_, kNode, &RecordSink::takeNode, desc); }
void DotSceneParser::fireEntity(const EntityDesc& desc) { fire(entitySignal_, kEntity, &RecordSink::takeEntity, desc); }
void DotSceneParser::fireCamera(const CameraDesc& desc) { fire(cameraSignal_, kCamera, &RecordSink::takeCamera, desc); }
void DotSceneParser::fireLight(const LightDesc& desc) { fire(lightSignal_, kLight, &RecordSink::takeLight, desc); }

Connection DotSceneParser::subscribeToNodeSignal(const NodeSlot& slot) {
    // Without this, a slot connected while a sink is set could be passed over, since its bit would
    // still be clear in the cached mask.
    heardKnown_ = false;
    return connectTo(nodeSignal_, slot);
}

Connection DotSceneParser::subscribeToEntitySignal(const EntitySlot& slot) {
    heardKnown_ = false;
    return connectTo(entitySignal_, slot);
}

Connection DotSceneParser::subscribeToCameraSignal(const CameraSlot& slot) {
    heardKnown_ = false;
    return connectTo(cameraSignal_, slot);
}

Connection DotSceneParser::subscribeToLightSignal(const LightSlot& slot) {
    heardKnown_ = false;
    return connectTo(lightSignal_, slot);
}

Connection DotSceneParser::subscribeToSceneSignal(const SceneSlot& slot) {
    heardKnown_ = false;
    return connectTo(sceneSignal_, slot);
}

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
