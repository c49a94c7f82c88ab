#include <ovra/data/parser/detail/RecordFiring.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>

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
    typename Signal::slot_type forwarded(slot.slot_function());
    forwarded.track(slot);
    return signal.connect(forwarded);
}

}  // namespace

bool DotSceneParser::load(SharedPtr<dom::INode>&& document) {
    SharedPtr<dom::INode> held = std::move(document);
    return loadLettingGo(held);
}

bool DotSceneParser::loadLettingGo(SharedPtr<dom::INode>& document) { return load(document); }

DotSceneParser::RecordSink* DotSceneParser::setRecordSink(RecordSink* sink) {
    RecordSink* before = sink_;
    sink_ = sink;
    return before;
}

using detail::fireRecord;

void DotSceneParser::fireScene(const SceneDesc& desc) { fireRecord(sceneSignal_, *this, &RecordSink::takeScene, desc); }
void DotSceneParser::fireNode(const NodeDesc& desc) { fireRecord(nodeSignal_, *this, &RecordSink::takeNode, desc); }
void DotSceneParser::fireEntity(const EntityDesc& desc) {
    fireRecord(entitySignal_, *this, &RecordSink::takeEntity, desc);
}
void DotSceneParser::fireCamera(const CameraDesc& desc) {
    fireRecord(cameraSignal_, *this, &RecordSink::takeCamera, desc);
}
void DotSceneParser::fireLight(const LightDesc& desc) { fireRecord(lightSignal_, *this, &RecordSink::takeLight, desc); }

Connection DotSceneParser::subscribeToNodeSignal(const NodeSlot& slot) { return connectTo(nodeSignal_, slot); }

Connection DotSceneParser::subscribeToEntitySignal(const EntitySlot& slot) { return connectTo(entitySignal_, slot); }

Connection DotSceneParser::subscribeToCameraSignal(const CameraSlot& slot) { return connectTo(cameraSignal_, slot); }

Connection DotSceneParser::subscribeToLightSignal(const LightSlot& slot) { return connectTo(lightSignal_, slot); }

Connection DotSceneParser::subscribeToSceneSignal(const SceneSlot& slot) { return connectTo(sceneSignal_, slot); }

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
