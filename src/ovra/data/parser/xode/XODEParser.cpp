#include <ovra/data/parser/xode/XODEParser.h>

namespace ovra {
namespace data {
namespace parser {
namespace xode {

const std::string XODEParser::ENVIRONMENT_NAME = "xode:environment";

XODEParser::XODEParser() = default;
XODEParser::~XODEParser() = default;

Connection XODEParser::subscribeToBodySignal(const BodySignal::slot_type& slot) {
    return bodySignal_.connect(slot);
}

Connection XODEParser::subscribeToGeomSignal(const GeomSignal::slot_type& slot) {
    return geomSignal_.connect(slot);
}

Connection XODEParser::subscribeToMassSignal(const MassSignal::slot_type& slot) {
    return massSignal_.connect(slot);
}

Connection XODEParser::subscribeToJointSignal(const JointSignal::slot_type& slot) {
    return jointSignal_.connect(slot);
}

Connection XODEParser::subscribeToMaterialSignal(const MaterialSignal::slot_type& slot) {
    return materialSignal_.connect(slot);
}

Connection XODEParser::subscribeToParseEndedSignal(const ParseEndedSignal::slot_type& slot) {
    return parseEndedSignal_.connect(slot);
}

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
