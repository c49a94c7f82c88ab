#include <ovra/data/parser/xode/XODEParser.h>
#include <ovra/data/parser/detail/RecordFiring.h>

#include <utility>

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

bool XODEParser::load(SharedPtr<dom::INode>&& document) {
    SharedPtr<dom::INode> held = std::move(document);
    return loadLettingGo(held);
}

bool XODEParser::loadLettingGo(SharedPtr<dom::INode>& document) { return load(document); }

XODEParser::RecordSink* XODEParser::setRecordSink(RecordSink* sink) {
    RecordSink* before = sink_;
    sink_ = sink;
    return before;
}

using detail::fireRecord;

void XODEParser::fireBody(const BodyDesc& desc) { fireRecord(bodySignal_, *this, &RecordSink::takeBody, desc); }
void XODEParser::fireGeom(const GeomDesc& desc) { fireRecord(geomSignal_, *this, &RecordSink::takeGeom, desc); }
void XODEParser::fireMass(const MassDesc& desc) { fireRecord(massSignal_, *this, &RecordSink::takeMass, desc); }
void XODEParser::fireJoint(const JointDesc& desc) { fireRecord(jointSignal_, *this, &RecordSink::takeJoint, desc); }
void XODEParser::fireMaterial(const MaterialDesc& desc) {
    fireRecord(materialSignal_, *this, &RecordSink::takeMaterial, desc);
}
void XODEParser::fireParseEnded() { fireRecord(parseEndedSignal_, *this, &RecordSink::takeParseEnded); }

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
