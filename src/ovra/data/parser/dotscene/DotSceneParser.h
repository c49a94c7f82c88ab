#pragma once
// Walks a dotScene document and reports each scene node, entity, camera and light it finds as a
// record through a signal, synchronously inside load(). A node's record always comes before the
// records of what hangs from it. The parser holds no document between calls; slots are not owned.
#include <ovra/base/Color.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/base/Version.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/parser/dotscene/UserData.h>
#include <ovra/data/parser/ovra_loader_export.h>
#include <ovra/engine/graphics/Fog.h>

#include <boost/function.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace dotscene {

class OVRA_LOADER_EXPORT DotSceneParser {
public:
    // The parent name of objects that hang from the scene root.
    static const std::string ROOT_NODE_NAME;

    using UserData = dotscene::UserData;
    using UserProperty = dotscene::UserProperty;

    // The strings every record begins with.
    struct ObjectDesc {
        std::string name;            // name in the file, unique among the file's names
        std::string id;              // the element's "id" attribute, empty when absent
        std::string parentNodeName;  // name of the node it hangs from, or ROOT_NODE_NAME
        std::string graphicalName;   // name to record the object under (the same as name)
        UserData userData;           // the element's user data, in file order
        unsigned int line = 0;       // where the element starts in the file (1-based; 0: made by
        unsigned int column = 0;     // the parser, as the extra node of a 1.0 offset)
    };

    // A <lookTarget> of a node: the node is turned once, at load time, so that its local
    // direction points at the target.
    struct LookTarget {
        enum class Space { Local, Parent, World };
        std::string nodeName;                        // the node to look at; empty: at `position`
        Vector3 position;                            // the point to look at, in `relativeTo` space
        Space relativeTo = Space::Parent;
        Vector3 localDirection{0.0f, 0.0f, -1.0f};  // unit length
        unsigned int line = 0;                       // where the <lookTarget> is in the file
        unsigned int column = 0;
        bool given = false;  // false: the node has no lookTarget (last: it fills the padding)
    };

    struct NodeDesc : ObjectDesc {
        Vector3 position;                              // relative to the parent
        Quaternion orientation = Quaternion::kIdentity;  // relative to the parent, unit length
        Vector3 scale = Vector3::kUnitScale;
        LookTarget lookTarget;
    };

    // The material of one sub-entity (the mesh's sub-mesh of that index).
    struct SubEntityDesc {
        std::size_t index = 0;
        std::string materialName;
    };

    struct EntityDesc : ObjectDesc {
        std::string meshName;      // the "meshFile" attribute
        std::string materialName;  // the material overriding the mesh's own, empty when none
        bool castShadows = true;
        bool visible = true;
        std::vector<SubEntityDesc> subEntities;  // applied after materialName, in file order
    };

    struct CameraDesc : ObjectDesc {
        float fov = 45.0f;  // vertical field of view in degrees
        float aspectRatio = 4.0f / 3.0f;
        int projectionType = 1;   // 0 orthographic, 1 perspective
        bool nameWritten = true;  // false: the file gives the camera no name, `name` is generated
        std::string trackTarget;  // name of the node to keep looking at, empty for none
        Vector3 trackOffset;      // offset from the tracked node's origin, in its frame
        float nearClipDistance = 0.1f;
        float farClipDistance = 10000.0f;
    };

    struct LightDesc : ObjectDesc {
        int type = 0;  // 0 point, 1 directional, 2 spot
        bool visible = true;
        bool castShadows = true;
        Color diffuseColour{1.0f, 1.0f, 1.0f, 1.0f};
        Color specularColour{0.0f, 0.0f, 0.0f, 1.0f};
        Vector3 direction{0.0f, 0.0f, -1.0f};  // in the frame of the parent node
        float spotInnerAngle = 0.5235988f;     // full cone angles in radians (30 and 40 degrees)
        float spotOuterAngle = 0.6981317f;
        float spotFalloff = 1.0f;
        float attenuationRange = 100000.0f;
        float attenuationConstant = 1.0f;
        float attenuationLinear = 0.0f;
        float attenuationQuadratic = 0.0f;
    };

    // An item of <externals>: a file the scene needs (materials, mostly).
    struct ExternalDesc {
        std::string type;  // as written ("material", ...)
        std::string file;  // the file's name as written
    };

    // What the file says about the scene as a whole. Fired once, before every other record.
    struct SceneDesc {
        std::optional<Color> ambientColour;     // <environment><colourAmbient/>
        std::optional<Color> backgroundColour;  // <environment><colourBackground/>
        std::optional<graphics::Fog> fog;       // <environment><fog/>
        std::vector<ExternalDesc> externals;    // in file order
        UserData userData;                      // the scene's own <userData>
    };

    // A slot of a record's signature, void(Record). Each record is made once and fired once; the
    // slots receive that value through a const reference, so no slot pays for a copy it does not
    // ask for (a slot that takes the record by value still gets its own).
    template <class Record>
    using RecordSlot = boost::signals2::slot<void(Record), boost::function<void(const Record&)>>;
    using NodeSlot = RecordSlot<NodeDesc>;
    using EntitySlot = RecordSlot<EntityDesc>;
    using CameraSlot = RecordSlot<CameraDesc>;
    using LightSlot = RecordSlot<LightDesc>;
    using SceneSlot = RecordSlot<SceneDesc>;
    using NodeSignal = Signal<void(const NodeDesc&)>;
    using EntitySignal = Signal<void(const EntityDesc&)>;
    using CameraSignal = Signal<void(const CameraDesc&)>;
    using LightSignal = Signal<void(const LightDesc&)>;
    using SceneSignal = Signal<void(const SceneDesc&)>;

    DotSceneParser();
    DotSceneParser(const DotSceneParser&) = delete;
    DotSceneParser& operator=(const DotSceneParser&) = delete;
    virtual ~DotSceneParser();

    // The version of the format the parser reads.
    virtual Version getVersion() const = 0;
    // Reads the whole document, then fires the record signals. Returns false and fires nothing when
    // the document is missing (nothing is logged: whoever failed to read it has), is not a
    // dotScene or holds a value that cannot be read (each problem logged at level 3 as
    // "<file>:<line>:<column>: DotSceneParserV1::<hook>(): <message>").
    virtual bool load(const SharedPtr<dom::INode>& document) = 0;
    // The same for a document the caller lets go of: when nobody else holds it, the library's
    // parsers free it once it has been read, before the records fire, so that what the records
    // build does not share memory with it. Any other parser is handed it by load(document) and
    // holds it until that returns. `document` is empty afterwards.
    bool load(SharedPtr<dom::INode>&& document);
    // Forgets what the last load left behind (the load state is also reset by every load).
    virtual void reset() = 0;

    // Takes the records of a load straight from the parser, without a signal's dispatch: for a
    // single receiver of every record (the library's creators), where a slot per record costs more
    // than the receiver's own work. Each record goes to its signal's slots first, then to the sink.
    class RecordSink {
    public:
        virtual ~RecordSink() = default;
        virtual void takeScene(const SceneDesc& desc) = 0;
        virtual void takeNode(const NodeDesc& desc) = 0;
        virtual void takeEntity(const EntityDesc& desc) = 0;
        virtual void takeCamera(const CameraDesc& desc) = 0;
        virtual void takeLight(const LightDesc& desc) = 0;
        // Told once before the first record of a load how many records of each kind will come,
        // when the parser knows (the library's parsers do); does nothing unless overridden.
        virtual void expectRecords(std::size_t nodes, std::size_t entities, std::size_t cameras,
                                   std::size_t lights) {
            static_cast<void>(nodes);
            static_cast<void>(entities);
            static_cast<void>(cameras);
            static_cast<void>(lights);
        }
    };
    // Hands the records from now on to `sink` (not owned; null: none) as well as to the signals,
    // and returns the sink set before. The library's parsers serve a sink; a subclass that fires
    // its signals itself, not through the fire operations, leaves it without records. Beside a
    // sink, a signal without slots is not called: whether it has any is looked at again after
    // each setRecordSink(), subscribe call and scene record, not for each record.
    RecordSink* setRecordSink(RecordSink* sink);
    RecordSink* getRecordSink() const { return sink_; }

    // Each connects a slot at the back of the record's signal and returns its connection.
    Connection subscribeToNodeSignal(const NodeSlot& slot);
    Connection subscribeToEntitySignal(const EntitySlot& slot);
    Connection subscribeToCameraSignal(const CameraSlot& slot);
    Connection subscribeToLightSignal(const LightSlot& slot);
    Connection subscribeToSceneSignal(const SceneSlot& slot);

protected:
    using NodePtr = SharedPtr<dom::INode>;

    // What load(SharedPtr&&) calls: reads `document`, which the parser may reset once it is read.
    // By default load(document).
    virtual bool loadLettingGo(SharedPtr<dom::INode>& document);

    // One hook per part of a document. Each returns false when the part holds a value that cannot
    // be read (after logging it).
    virtual bool readScene(const NodePtr& scene) = 0;
    virtual bool readNodes(const NodePtr& nodes) = 0;
    // Reads one node element (its own transform and attachments, not its child nodes) into `desc`.
    virtual bool readNode(const NodePtr& node, NodeDesc& desc) = 0;
    virtual bool readEntity(const NodePtr& entity, EntityDesc& desc) = 0;
    virtual bool readRotation(const NodePtr& rotation, Quaternion& orientation) = 0;
    virtual bool readPosition(const NodePtr& position, Vector3& value) = 0;
    virtual bool readScale(const NodePtr& scale, Vector3& value) = 0;
    // Reads the x, y, z attributes; missing ones keep their value in `value`.
    virtual bool readVector(const NodePtr& element, Vector3& value) = 0;
    virtual bool readLight(const NodePtr& light, LightDesc& desc) = 0;
    // Reads r, g, b (missing: 0) and a (missing: 1).
    virtual bool readColour(const NodePtr& element, Color& colour) = 0;
    virtual bool readLightRange(const NodePtr& range, LightDesc& desc) = 0;
    virtual bool readLightAttenuation(const NodePtr& attenuation, LightDesc& desc) = 0;
    virtual bool readCamera(const NodePtr& camera, CameraDesc& desc) = 0;
    virtual bool readCameraClipping(const NodePtr& clipping, CameraDesc& desc) = 0;

    // Each hands one record to the slots of its signal, if any, then to the sink, if any.
    // fireScene() also looks again at which signals have slots (a slot may have been connected to
    // one of them directly, not through a subscribe call).
    void fireScene(const SceneDesc& desc);
    void fireNode(const NodeDesc& desc);
    void fireEntity(const EntityDesc& desc);
    void fireCamera(const CameraDesc& desc);
    void fireLight(const LightDesc& desc);

    NodeSignal nodeSignal_;
    EntitySignal entitySignal_;
    CameraSignal cameraSignal_;
    LightSignal lightSignal_;
    SceneSignal sceneSignal_;

private:
    // Hands `desc` to `signal` when it is heard (bit `kind` of heard_), then to the sink.
    template <class Signal, class Take, class Desc>
    void fire(Signal& signal, unsigned kind, Take take, const Desc& desc);
    // The bits of the record kinds whose signals have slots now.
    unsigned lookAtSignals() const;

    RecordSink* sink_ = nullptr;
    unsigned heard_ = 0;       // bit i: the signal of record kind i had slots when looked at
    bool heardKnown_ = false;  // false: heard_ is to be looked at again before the next record
};

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
