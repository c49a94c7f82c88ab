#include <ovra/data/parser/dotscene/DotSceneParser.h>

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

Connection DotSceneParser::subscribeToNodeSignal(const NodeSlot& slot) { return connectTo(nodeSignal_, slot); }

Connection DotSceneParser::subscribeToEntitySignal(const EntitySlot& slot) { return connectTo(entitySignal_, slot); }

Connection DotSceneParser::subscribeToCameraSignal(const CameraSlot& slot) { return connectTo(cameraSignal_, slot); }

Connection DotSceneParser::subscribeToLightSignal(const LightSlot& slot) { return connectTo(lightSignal_, slot); }

Connection DotSceneParser::subscribeToSceneSignal(const SceneSlot& slot) { return connectTo(sceneSignal_, slot); }

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
