#pragma once
// Reads XODE 1.0 files (revisions 1.0r17 to 1.0r23): worlds, spaces, groups, bodies with their
// velocities and masses, geoms of every shape ODE has (box, sphere, capped cylinder, cylinder,
// plane, trimesh), every joint kind with its links, anchor and axes, nested transforms in vector
// and matrix form, joint groups, finite rotation, and materials from a geom's
// <ext><material .../></ext>. Content with no record (cone and ray geoms, amotor joints, other
// extensions) is skipped with a warning; the geoms a skipped geom holds are kept, each with a
// warning, and a second <world> is read into the same records with a warning. The whole document is checked before the first record fires. Nesting deeper than
// MAX_DEPTH elements is refused, so no file can exhaust the stack. A document read by
// XmlSerializer is walked without a node object per element unless a subclass may have overridden
// a read hook; then every hook is called with the document's nodes, as for any other document.
#include <ovra/data/parser/ovra_loader_export.h>
#include <ovra/data/parser/xode/XODEParser.h>

#include <memory>
#include <optional>
#include <string>

namespace ovra {
namespace data {
namespace parser {
namespace detail {
class AttributeSet;
class ElementReader;
class ElementView;
}
namespace xode {

class OVRA_LOADER_EXPORT XODEParserV1 : public XODEParser {
public:
    // Deepest element nesting read.
    static constexpr unsigned int MAX_DEPTH = 128;

    // How euler rotations are read: the reference importer's R = Rx(x) Ry(y) Rz(z), or PyODE's
    // importer, which turns every angle the other way.
    enum class EulerConvention { Reference, PyODE };

    XODEParserV1();
    ~XODEParserV1() override;

    // 1.0.23: the newest format revision read.
    Version getVersion() const override;
    // Checks the whole document, then fires its records; false, with every problem logged at
    // level 3 ("<file>:<line>:<column>: XODEParserV1::<hook>(): <message>"), and no signal fired
    // when the document is missing (not logged), is not <xode> or holds anything unusable.
    using XODEParser::load;
    bool load(const SharedPtr<dom::INode>& document) override;
    // Drops what a load collected.
    void reset() override;

    // Chooses how the following loads read euler rotations (default Reference).
    void setEulerConvention(EulerConvention convention) { eulerConvention_ = convention; }
    // The euler convention in use.
    EulerConvention getEulerConvention() const { return eulerConvention_; }

protected:
    using NodePtr = SharedPtr<dom::INode>;

    bool loadLettingGo(SharedPtr<dom::INode>& document) override;

    // Where an element sits: the frame of its parent element in world coordinates (with the
    // accumulated scale), the nearest enclosing body and space, and the nesting depth.
    struct Scope {
        Transform frame;
        std::string bodyName = ENVIRONMENT_NAME;
        Transform bodyPose;  // world pose of that body; identity for the environment
        std::string spaceName;
        std::string jointGroupName;  // the enclosing jointgroup, empty outside one
        unsigned int depth = 0;
    };

    // One hook per element kind; each reads its element (and what it contains) and returns false
    // when it found an error (already logged). Records are collected, not yet fired.
    virtual bool readXODE(const NodePtr& xode);
    virtual bool readWorld(const NodePtr& world, const Scope& scope);
    virtual bool readSpace(const NodePtr& space, const Scope& scope);
    virtual bool readGroup(const NodePtr& group, const Scope& scope);
    virtual bool readBody(const NodePtr& body, const Scope& scope);
    virtual bool readGeom(const NodePtr& geom, const Scope& scope);
    // Reads a shape element into a description (placement left at identity).
    virtual bool readShape(const NodePtr& shape, SharedPtr<physics::IShape::Desc>& desc);
    // Reads a mass element and its nested masses into `desc`.
    virtual bool readMass(const NodePtr& mass, const Scope& scope, SharedPtr<physics::IBody::MassDesc>& desc);
    // Reads the local transform of an element (identity when it has none); `absolute` tells
    // whether it is relative to the document root instead of the parent.
    virtual bool readTransform(const NodePtr& transform, Transform& local, bool& absolute);
    virtual bool readJointGroup(const NodePtr& jointGroup, const Scope& scope);
    virtual bool readJoint(const NodePtr& joint, const Scope& scope);
    virtual bool readBall(const NodePtr& ball, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    virtual bool readFixed(const NodePtr& fixed, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    virtual bool readHinge(const NodePtr& hinge, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    virtual bool readHinge2(const NodePtr& hinge2, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    virtual bool readSlider(const NodePtr& slider, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    virtual bool readUniversal(const NodePtr& universal, const Scope& scope,
                               SharedPtr<physics::IJoint::DescBase>& desc);
    // Reads the anchor of a joint kind element into a world-space point (the parent frame's
    // origin, with a warning, when there is none).
    virtual bool readAnchor(const NodePtr& jointKind, const Scope& scope, Vector3& anchor);
    // Reads one axis element: direction and limit and motor parameters.
    virtual bool readAxis(const NodePtr& axis, physics::IJoint::Axis& result);
    // Reads <material name friction bounce bounceVelocity/> of a geom's extension.
    virtual bool readMaterialExt(const NodePtr& material, const GeomDesc& geom);
    // Reads an <ext> element; only materials inside a geom's extension mean anything here.
    virtual bool readExtension(const NodePtr& ext, const GeomDesc* geom);

private:
    struct LoadState;
    using View = detail::ElementView;

    // The reading each hook does, over a view of either kind: the hooks above read through these,
    // and so does the walk of a document read by XmlSerializer when no hook is overridden (this
    // very class), without a node object per element. The walk calls a hook through callHook(),
    // which hands the node to the virtual hook when the view stands for one.
    bool readXODEView(const View& xode);
    bool readWorldView(const View& world, const Scope& scope);
    bool readSpaceView(const View& space, const Scope& scope);
    bool readGroupView(const View& group, const Scope& scope);
    bool readBodyView(const View& body, const Scope& scope);
    bool readGeomView(const View& geom, const Scope& scope);
    bool readShapeView(const View& shape, SharedPtr<physics::IShape::Desc>& desc);
    bool readMassView(const View& mass, const Scope& scope, SharedPtr<physics::IBody::MassDesc>& desc);
    bool readTransformView(const View& transform, Transform& local, bool& absolute);
    bool readJointGroupView(const View& jointGroup, const Scope& scope);
    bool readJointView(const View& joint, const Scope& scope);
    bool readBallView(const View& ball, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    bool readFixedView(const View& fixed, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    bool readHingeView(const View& hinge, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    bool readHinge2View(const View& hinge2, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    bool readSliderView(const View& slider, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    bool readUniversalView(const View& universal, const Scope& scope, SharedPtr<physics::IJoint::DescBase>& desc);
    bool readAnchorView(const View& jointKind, const Scope& scope, Vector3& anchor);
    bool readAxisView(const View& axis, physics::IJoint::Axis& result);
    bool readMaterialExtView(const View& material, const GeomDesc& geom);
    bool readExtensionView(const View& ext, const GeomDesc* geom);

    bool readContents(const View& element, const Scope& scope, const char* owner);
    // A world, space or group: its frame, then what it holds; a space also names the scope's space.
    bool readContainer(const View& element, const Scope& scope, const char* owner, const std::string* spaceName);
    bool readMassContents(const View& mass, SharedPtr<physics::IBody::MassDesc>& desc, unsigned int depth);
    bool readMassShape(const View& massShape, SharedPtr<physics::IBody::MassDesc>& desc);
    bool readMassStruct(const View& massStruct, SharedPtr<physics::IBody::MassDesc>& desc);
    bool readTriMesh(const View& trimesh, SharedPtr<physics::IShape::Desc>& desc);
    bool readRotation(const View& rotation, Quaternion& orientation);
    bool readMatrix(const View& matrix, Transform& local);
    bool readBodyProperties(const View& body, BodyDesc& desc);
    bool readAxes(const View& jointKind, physics::IJoint::Axis* axes, unsigned int count);
    // The anchor and both axes of a hinge-2 or universal element; `axesRead` tells whether the
    // axes were read (otherwise the description keeps its default axes).
    bool readAnchorAndTwoAxes(const View& jointKind, const Scope& scope, physics::IJoint::TwoAxisDesc& joint,
                              bool& axesRead);
    bool resolveLinks(const View& joint, const Scope& scope, JointDesc& desc);
    bool checkReferences();
    // False (logged) when a child of `parent` would nest deeper than MAX_DEPTH.
    bool withinDepth(const View& element, const Scope& parent);
    bool enterScope(const View& element, const Scope& parent, Scope& inner);
    // The scope to read a child element of `parent` in: on the table walk the one kept for that
    // depth, else `own`, made afresh.
    Scope& scopeForChild(const View& element, const Scope& parent, std::optional<Scope>& own);
    // Makes `inner` the scope of a child of `parent` placed by `local`.
    void enterChildScope(const Scope& parent, const Transform& local, bool absolute, Scope& inner) const;

    // Attribute readers: false (logged) when the text is not a usable value.
    bool readFloat(const View& element, const char* name, float& value, bool required);
    bool readPositive(const View& element, const char* name, float& value);
    // The same over attributes fetched once for several of them.
    bool readFloat(const detail::AttributeSet& attributes, const char* name, float& value, bool required);
    bool readPositive(const detail::AttributeSet& attributes, const char* name, float& value);
    bool readBool(const detail::AttributeSet& attributes, const char* name, bool& value);
    // False (logged: "attribute '<name>' of <element> <rule>: '<text>'") when `value` lies outside
    // [low, high].
    bool checkRange(const View& element, const char* name, float value, float low, float high, const char* rule);
    bool readVector(const View& element, Vector3& value);
    bool readBool(const View& element, const char* name, bool& value);
    std::string bodyNameOf(const View& body) const;

    void fireRecords();
    // load() of a document this parser holds (and frees before the records fire when it is the
    // only holder).
    bool loadHeld(SharedPtr<dom::INode> document);

    std::unique_ptr<LoadState> state_;
    // Reports located problems in the name of the hook that is running, and counts the errors.
    std::unique_ptr<detail::ElementReader> reader_;
    EulerConvention eulerConvention_ = EulerConvention::Reference;
};

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
