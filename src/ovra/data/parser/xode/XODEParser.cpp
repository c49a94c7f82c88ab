/*
 * Keeps the parser's receivers and passes records on to them: slots connect to one signal per
 * record kind, one sink may be set, and the fire operations hand a record to both. Which signals
 * have slots is kept as bits in heard_, and heardKnown_ says whether those bits still hold.
 * Subscribing, changing the sink and ending a load clear heardKnown_, so the bits are worked out
 * again by lookAtSignals() before they are next relied on.
 */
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
    // A slot may be connected while records are firing, after heard_ was worked out; without this
    // its signal could still count as unheard.
    heardKnown_ = false;
    return bodySignal_.connect(slot);
}

Connection XODEParser::subscribeToGeomSignal(const GeomSignal::slot_type& slot) {
    heardKnown_ = false;
    return geomSignal_.connect(slot);
}

Connection XODEParser::subscribeToMassSignal(const MassSignal::slot_type& slot) {
    heardKnown_ = false;
    return massSignal_.connect(slot);
}

Connection XODEParser::subscribeToJointSignal(const JointSignal::slot_type& slot) {
    heardKnown_ = false;
    return jointSignal_.connect(slot);
}

Connection XODEParser::subscribeToMaterialSignal(const MaterialSignal::slot_type& slot) {
    heardKnown_ = false;
    return materialSignal_.connect(slot);
}

Connection XODEParser::subscribeToParseEndedSignal(const ParseEndedSignal::slot_type& slot) {
    heardKnown_ = false;
    return parseEndedSignal_.connect(slot);
}

bool XODEParser::load(SharedPtr<dom::INode>&& document) {
    // Moved into a local so that the caller's pointer is empty even when loadLettingGo() is the
    // default, which calls load() and does not reset what it was given.
    SharedPtr<dom::INode> held = std::move(document);
    return loadLettingGo(held);
}

bool XODEParser::loadLettingGo(SharedPtr<dom::INode>& document) { return load(document); }

XODEParser::RecordSink* XODEParser::setRecordSink(RecordSink* sink) {
    RecordSink* before = sink_;
    sink_ = sink;
    heardKnown_ = false;
    return before;
}

namespace {

// The bit of each record kind in heard_.
enum Kind : unsigned { kBody = 1u, kGeom = 2u, kMass = 4u, kJoint = 8u, kMaterial = 16u, kParseEnded = 32u };

}  // namespace

unsigned XODEParser::lookAtSignals() const {
    // With slots on the body and joint signals alone the result is 1 | 8 = 9.
    return (bodySignal_.empty() ? 0u : kBody) | (geomSignal_.empty() ? 0u : kGeom) |
           (massSignal_.empty() ? 0u : kMass) | (jointSignal_.empty() ? 0u : kJoint) |
           (materialSignal_.empty() ? 0u : kMaterial) | (parseEndedSignal_.empty() ? 0u : kParseEnded);
}

template <class Signal, class Take, class... Desc>
void XODEParser::fire(Signal& signal, unsigned kind, Take take, const Desc&... desc) {
    // `desc` is a pack because the parse-ended signal carries no record: for it the pack is empty,
    // for the other kinds it holds one.
    detail::fireRecord(sink_, heard_, heardKnown_, [this] { return lookAtSignals(); }, signal, kind, take, desc...);
}

void XODEParser::fireBody(const BodyDesc& desc) { fire(bodySignal_, kBody, &RecordSink::takeBody, desc); }
void XODEParser::fireGeom(const GeomDesc& desc) { fire(geomSignal_, kGeom, &RecordSink::takeGeom, desc); }
void XODEParser::fireMass(const MassDesc& desc) { fire(massSignal_, kMass, &RecordSink::takeMass, desc); }
void XODEParser::fireJoint(const JointDesc& desc) { fire(jointSignal_, kJoint, &RecordSink::takeJoint, desc); }
void XODEParser::fireMaterial(const MaterialDesc& desc) {
    fire(materialSignal_, kMaterial, &RecordSink::takeMaterial, desc);
}
void XODEParser::fireParseEnded() {
    fire(parseEndedSignal_, kParseEnded, &RecordSink::takeParseEnded);
    // Slots connected to the signals themselves (a subclass may) are seen by the next load.
    heardKnown_ = false;
}

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
