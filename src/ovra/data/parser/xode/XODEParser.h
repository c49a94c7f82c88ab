#pragma once
// Walks an XODE document and reports its bodies, geoms, masses, joints and materials as records
// through signals (and a record sink, when one is set), synchronously inside load(), in document
// order, then fires the parse-ended signal once. A document with errors fires no record at all.
// Slots and the sink are not owned.
#include <ovra/base/Quaternion.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/base/Version.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/parser/ovra_loader_export.h>
#include <ovra/engine/physics/IBody.h>
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IMaterial.h>
#include <ovra/engine/physics/IShape.h>

#include <string>

namespace ovra {
namespace data {
namespace parser {
namespace xode {

class OVRA_LOADER_EXPORT XODEParser {
public:
    // The body name standing for the static environment: the parent of geoms outside any body and
    // the missing side of a joint linked to the world.
    static const std::string ENVIRONMENT_NAME;

    // A rigid placement plus the uniform scale of the element's frame.
    struct Transform {
        Vector3 position;
        Quaternion orientation = Quaternion::kIdentity;  // unit length
        float scale = 1.0f;
    };

    // What every record begins with.
    struct CommonDesc {
        std::string name;        // as written; an unnamed body gets "body@<line>:<column>"
        std::string parentName;  // geom, mass: the owning body (or ENVIRONMENT_NAME); material:
                                 // its geom; body, joint: the enclosing body, else ENVIRONMENT_NAME
        Transform transform;     // body, geom, joint: in world coordinates; mass: in its body's
                                 // frame; material: that of its geom
        unsigned int line = 0;    // where the element starts in the file (1-based; 0 unknown)
        unsigned int column = 0;
    };

    struct BodyDesc : CommonDesc {
        bool enabled = true;
        bool gravityMode = true;
        Vector3 linearVelocity;   // world frame
        Vector3 angularVelocity;  // world frame, radians per second
        Vector3 force;            // accumulated before the first step, world frame
        Vector3 torque;
        bool finiteRotation = false;  // <finiteRotation mode="1">: rotation integrated finitely
        Vector3 finiteRotationAxis;   // about this axis only; zero for every axis
    };

    struct GeomDesc : CommonDesc {
        // The shape, placed relative to its body (in world coordinates for static geoms).
        SharedPtr<physics::IShape::Desc> shapeDesc;
        std::string spaceName;  // the nearest enclosing space
    };

    struct MassDesc : CommonDesc {
        SharedPtr<physics::IBody::MassDesc> massDesc;  // placed in the body's frame
    };

    struct JointDesc : CommonDesc {
        std::string actor0Name;  // a body name, or ENVIRONMENT_NAME
        std::string actor1Name;
        SharedPtr<physics::IJoint::DescBase> jointDesc;  // anchors and axes in world coordinates
        // The enclosing <jointgroup>'s name (an unnamed one gets "jointgroup@<line>:<column>"),
        // empty for a joint outside any group.
        std::string groupName;
    };

    // A material read from <ext><material name=".." friction=".." bounce=".."/></ext> in a geom;
    // parentName is the geom's name, and the record follows that geom's record.
    struct MaterialDesc : CommonDesc {
        physics::IMaterial::Desc materialProperties;
    };

    using BodySignal = Signal<void(const BodyDesc&)>;
    using GeomSignal = Signal<void(const GeomDesc&)>;
    using MassSignal = Signal<void(const MassDesc&)>;
    using JointSignal = Signal<void(const JointDesc&)>;
    using MaterialSignal = Signal<void(const MaterialDesc&)>;
    using ParseEndedSignal = Signal<void()>;

    XODEParser();
    XODEParser(const XODEParser&) = delete;
    XODEParser& operator=(const XODEParser&) = delete;
    virtual ~XODEParser();

    // The version of the format the parser reads.
    virtual Version getVersion() const = 0;
    // Reads the document and fires the records, then the parse-ended signal. Returns false, and no
    // signal fires at all, when the document is missing (nothing is logged: whoever failed to read
    // it has), is not XODE or holds a value or reference that cannot be used (every problem logged
    // at level 3 with file, line, column and attribute).
    virtual bool load(const SharedPtr<dom::INode>& document) = 0;
    // The same for a document the caller lets go of: when nobody else holds it, the library's
    // parser frees it once it has been read, before the records fire, so that what the records
    // build does not share memory with it. Any other parser is handed it by load(document) and
    // holds it until that returns. `document` is empty afterwards.
    bool load(SharedPtr<dom::INode>&& document);
    // Forgets what the last load left behind (every load also starts afresh).
    virtual void reset() = 0;

    // Connects a slot called with every body record; the connection ends the subscription.
    Connection subscribeToBodySignal(const BodySignal::slot_type& slot);
    // Connects a slot called with every geom record.
    Connection subscribeToGeomSignal(const GeomSignal::slot_type& slot);
    // Connects a slot called with every mass record.
    Connection subscribeToMassSignal(const MassSignal::slot_type& slot);
    // Connects a slot called with every joint record.
    Connection subscribeToJointSignal(const JointSignal::slot_type& slot);
    // Connects a slot called with every material record.
    Connection subscribeToMaterialSignal(const MaterialSignal::slot_type& slot);
    // Connects a slot called once after the last record of a load that succeeds.
    Connection subscribeToParseEndedSignal(const ParseEndedSignal::slot_type& slot);

    // Takes the records of a load straight from the parser, without a signal's dispatch: for a
    // single receiver of every record (the library's creator), where a slot per record costs more
    // than the receiver's own work. Each record goes to its signal's slots first, then to the sink.
    class RecordSink {
    public:
        virtual ~RecordSink() = default;
        virtual void takeBody(const BodyDesc& desc) = 0;
        virtual void takeGeom(const GeomDesc& desc) = 0;
        virtual void takeMass(const MassDesc& desc) = 0;
        virtual void takeJoint(const JointDesc& desc) = 0;
        virtual void takeMaterial(const MaterialDesc& desc) = 0;
        // After the last record of a load that succeeds, as the parse-ended signal.
        virtual void takeParseEnded() = 0;
    };
    // Hands the records from now on to `sink` (not owned; null: none) as well as to the signals,
    // and returns the sink set before. The library's parser serves a sink; a subclass that fires
    // its signals itself, not through the fire operations, leaves it without records.
    RecordSink* setRecordSink(RecordSink* sink);
    RecordSink* getRecordSink() const { return sink_; }

protected:
    // What load(SharedPtr&&) calls: reads `document`, which the parser may reset once it is read.
    // By default load(document).
    virtual bool loadLettingGo(SharedPtr<dom::INode>& document);

    // Each hands one record to the slots of its signal, if any, then to the sink, if any.
    void fireBody(const BodyDesc& desc);
    void fireGeom(const GeomDesc& desc);
    void fireMass(const MassDesc& desc);
    void fireJoint(const JointDesc& desc);
    void fireMaterial(const MaterialDesc& desc);
    void fireParseEnded();

    BodySignal bodySignal_;
    GeomSignal geomSignal_;
    MassSignal massSignal_;
    JointSignal jointSignal_;
    MaterialSignal materialSignal_;
    ParseEndedSignal parseEndedSignal_;

private:
    // Hands `desc` to `signal` when it is heard (bit `kind` of heard_), then to the sink.
    template <class Signal, class Take, class... Desc>
    void fire(Signal& signal, unsigned kind, Take take, const Desc&... desc);
    // The bits of the record kinds whose signals have slots now.
    unsigned lookAtSignals() const;

    RecordSink* sink_ = nullptr;
    unsigned heard_ = 0;       // bit i: the signal of record kind i had slots when looked at
    bool heardKnown_ = false;  // false: heard_ is to be looked at again before the next record
};

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
