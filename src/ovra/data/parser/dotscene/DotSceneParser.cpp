#include <ovra/data/parser/dotscene/DotSceneParser.h>

namespace ovra {
namespace data {
namespace parser {
namespace dotscene {

// Never a record's name: unnamed objects are given generated names.
const std::string DotSceneParser::ROOT_NODE_NAME;

DotSceneParser::DotSceneParser() = default;
DotSceneParser::~DotSceneParser() = default;

Connection DotSceneParser::subscribeToNodeSignal(const NodeSignal::slot_type& slot) {
    return nodeSignal_.connect(slot);
}

Connection DotSceneParser::subscribeToEntitySignal(const EntitySignal::slot_type& slot) {
    return entitySignal_.connect(slot);
}

Connection DotSceneParser::subscribeToCameraSignal(const CameraSignal::slot_type& slot) {
    return cameraSignal_.connect(slot);
}

Connection DotSceneParser::subscribeToLightSignal(const LightSignal::slot_type& slot) {
    return lightSignal_.connect(slot);
}

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
