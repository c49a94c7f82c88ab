#pragma once
// Reads dotScene files of format versions 1.0 and 1.1 and the dialects exporters write
// (blender2ogre, OgreMax, OGRE's own exporter): every position, rotation and scale spelling,
// entities (with visibility and sub-entity materials), lights, cameras, look targets, the user
// data of every generation, and the scene's environment (ambient and background colour, fog) and
// externals, which the scene record carries. Elements that make no record (sky, shadows,
// terrain, animations, particles, ...) are skipped. Unnamed objects get names unique within the
// file (a name written twice for objects of one kind is the listener's to warn about).
// A 1.0 light or camera with its own position or rotation hangs from an extra node that carries
// that offset. The walk is iterative: nesting depth is bounded by memory only. A document read by
// XmlSerializer is walked without a node object per element unless a subclass may have overridden a
// read hook; then every hook is called with the document's nodes, as for any other document.
#include <ovra/data/parser/dotscene/DotSceneParser.h>
#include <ovra/data/parser/ovra_loader_export.h>

#include <memory>
#include <string>
#include <string_view>

namespace ovra {
namespace data {
namespace dom {
class Element;
}
namespace parser {
namespace detail {
class ElementView;
}
namespace dotscene {

class OVRA_LOADER_EXPORT DotSceneParserV1 : public DotSceneParser {
public:
    DotSceneParserV1();
    ~DotSceneParserV1() override;

    // 1.1.0: the newest format version read.
    Version getVersion() const override;
    using DotSceneParser::load;
    bool load(const SharedPtr<dom::INode>& document) override;
    void reset() override;

protected:
    bool loadLettingGo(SharedPtr<dom::INode>& document) override;
    bool readScene(const NodePtr& scene) override;
    bool readNodes(const NodePtr& nodes) override;
    bool readNode(const NodePtr& node, NodeDesc& desc) override;
    bool readEntity(const NodePtr& entity, EntityDesc& desc) override;
    bool readRotation(const NodePtr& rotation, Quaternion& orientation) override;
    bool readPosition(const NodePtr& position, Vector3& value) override;
    bool readScale(const NodePtr& scale, Vector3& value) override;
    bool readVector(const NodePtr& element, Vector3& value) override;
    bool readLight(const NodePtr& light, LightDesc& desc) override;
    bool readColour(const NodePtr& element, Color& colour) override;
    bool readLightRange(const NodePtr& range, LightDesc& desc) override;
    bool readLightAttenuation(const NodePtr& attenuation, LightDesc& desc) override;
    bool readCamera(const NodePtr& camera, CameraDesc& desc) override;
    bool readCameraClipping(const NodePtr& clipping, CameraDesc& desc) override;

private:
    struct LoadState;
    using View = detail::ElementView;

    // Reads the document, held by the parser (and by the caller, unless it let go) until it has
    // been read, then fires the records.
    bool loadHeld(SharedPtr<dom::INode> document);

    // The reading each hook does, over a view of either kind: the hooks above read through these,
    // and so does the walk of a document read by XmlSerializer when no hook is overridden (this
    // very class), without a node object per element. The walk calls a hook through callHook(),
    // which hands the node to the virtual hook when the view stands for one.
    bool readSceneView(const View& scene);
    bool readNodesView(const View& nodes);
    bool readNodeView(const View& node, NodeDesc& desc);
    bool readEntityView(const View& entity, EntityDesc& desc);
    bool readRotationView(const View& rotation, Quaternion& orientation);
    bool readPositionView(const View& position, Vector3& value);
    bool readScaleView(const View& scale, Vector3& value);
    bool readVectorView(const View& element, Vector3& value);
    bool readLightView(const View& light, LightDesc& desc);
    bool readColourView(const View& element, Color& colour);
    bool readLightRangeView(const View& range, LightDesc& desc);
    bool readLightAttenuationView(const View& attenuation, LightDesc& desc);
    bool readCameraView(const View& camera, CameraDesc& desc);
    bool readCameraClippingView(const View& clipping, CameraDesc& desc);

    // The node walk below <nodes> of a document read by XmlSerializer, for this very class: the
    // elements are stepped through directly, and a plain node is kept without a record string.
    bool walkElements(const dom::Element& nodes);
    // What readNodeView() and readEntityView() do, for a view or an element (`Element`). For an
    // element, a written name is handed back in `writtenName` instead of being set in `desc`, and
    // the graphical name is left to whoever keeps the record. On its pass over the node's children,
    // readNodeOf() hands those that make records of their own (nodes, entities, lights, cameras) to
    // `children.add(child, tag)`, in document order.
    template <class Element, class Children>
    bool readNodeOf(const Element& node, NodeDesc& desc, Element& trackTarget, const char*& writtenName,
                    Children& children);
    // For an element, readEntityOf() hands back the texts of the name (null when generated into
    // `desc`), mesh and material (null when none) in `written` instead of setting them in `desc`.
    template <class Element>
    bool readEntityOf(const Element& entity, EntityDesc& desc, const char* (&written)[3]);
    // A node's <trackTarget>, for the cameras that hang from it: the node it names and the offset.
    bool readNodeTrackTarget(const View& track, std::string_view& target, Vector3& offset);

    // Attachments found under a node element (or the scene): entity, light, camera.
    bool readAttachment(const View& element, std::string_view tag, std::string_view parentName,
                        std::string_view trackTarget, const Vector3& trackOffset);
    // Emits an extra node under `parentName` carrying an attachment's own offset; returns its name.
    std::string emitOffsetNode(std::string_view parentName, const std::string& base, const Vector3& position,
                               const Quaternion& orientation);
    // Sets `name` to the element's name attribute, or to a generated name unique within the file.
    // `written` is the element's name attribute, null when it has none.
    void readName(const char* written, const char* base, std::string& name);
    // The user data of `element`: its <userData>, <userDataReference> and <user_data> children.
    void readUserData(const View& element, UserData& userData);
    // The environment's colours and fog into the scene record, and its scene-level lights and cameras.
    bool readEnvironment(const View& environment);
    bool readFog(const View& fog, const View& environment, graphics::Fog& result);
    void readExternals(const View& externals);
    bool readLookTarget(const View& lookTarget, LookTarget& target);
    void readSubEntities(const View& subEntities, EntityDesc& desc);
    std::string generateName(std::string_view base);
    // Fires the records kept by emit(), in document order.
    void fireRecords();

    // Each keeps a record until fireRecords(); a node's returns its kept name.
    std::string_view emit(NodeDesc&& desc);
    void emit(CameraDesc&& desc);
    void emit(LightDesc&& desc);

    std::unique_ptr<LoadState> state_;
};

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
