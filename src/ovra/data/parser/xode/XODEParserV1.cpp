#include <ovra/data/parser/xode/XODEParserV1.h>

#include <ovra/base/Diagnostic.h>
#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/data/parser/detail/AttributeSet.h>
#include <ovra/data/parser/detail/ElementReader.h>
#include <ovra/data/parser/detail/ValueParsing.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace xode {

namespace {

using physics::IBody;
using physics::IJoint;
using physics::IShape;

const char* const kDomain = "loader.xode";
// Shape sizes beyond this are taken for mistakes (ODE's collision is meaningless far beyond it).
constexpr float kMaxSize = 1.0e7f;

using Transform = XODEParser::Transform;

// The frame `local` describes inside `parent`: the parent's scale stretches the child's position.
Transform compose(const Transform& parent, const Transform& local) {
    Transform result;
    result.position = parent.position + parent.orientation * (local.position * parent.scale);
    result.orientation = (parent.orientation * local.orientation).normalisedCopy();
    result.scale = parent.scale * local.scale;
    return result;
}

// The rigid placement of `child` relative to the rigid placement `base` (scales dropped).
Transform relativeTo(const Transform& base, const Transform& child) {
    const Quaternion inverse = base.orientation.conjugate();
    Transform result;
    result.position = inverse * (child.position - base.position);
    result.orientation = (inverse * child.orientation).normalisedCopy();
    return result;
}

Transform rigid(const Transform& frame) {
    Transform result = frame;
    result.scale = 1.0f;
    return result;
}

bool isShapeElement(std::string_view name) {
    return name == "box" || name == "sphere" || name == "cappedCylinder" || name == "capsule" ||
           name == "cylinder" || name == "cone" || name == "plane" || name == "ray" || name == "trimesh";
}

bool isJointKind(std::string_view name) {
    return name == "ball" || name == "fixed" || name == "hinge" || name == "hinge2" || name == "slider" ||
           name == "universal" || name == "amotor";
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

template <class T, class... Args>
SharedPtr<T> makeDesc(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace

using Record = std::variant<XODEParser::BodyDesc, XODEParser::GeomDesc, XODEParser::MassDesc, XODEParser::JointDesc,
                            XODEParser::MaterialDesc>;

using detail::AttributeSet;
using detail::ElementReader;
using FunctionScope = detail::ElementReader::FunctionScope;

struct XODEParserV1::LoadState {
    struct Reference {
        NodePtr element;  // the link element naming the body
        std::string bodyName;
    };

    std::vector<Record> records;
    std::vector<Reference> references;
    std::unordered_set<std::string> bodyNames;
};

XODEParserV1::XODEParserV1()
    : state_(std::make_unique<LoadState>()), reader_(std::make_unique<ElementReader>(kDomain, "XODEParserV1")) {}
XODEParserV1::~XODEParserV1() = default;

Version XODEParserV1::getVersion() const { return Version(1, 0, 23); }

void XODEParserV1::reset() { state_ = std::make_unique<LoadState>(); }

bool XODEParserV1::load(const SharedPtr<dom::INode>& document) {
    reset();
    // No document: whoever failed to read the file has reported why.
    if (!document) return false;
    reader_->resetErrors();
    {
        const FunctionScope reporting(*reader_, "load");
        if (document->getNameView() != "xode") {
            reader_->error(*document, "not an XODE document: the root element is <" + document->getName() + ">, not <xode>");
            return false;
        }
        readXODE(document);
        checkReferences();
    }
    if (reader_->errorCount() > 0) {
        reset();
        return false;
    }
    fireRecords();
    reset();
    return true;
}

void XODEParserV1::fireRecords() {
    // Moved out first: a slot may call load() on this parser again.
    std::vector<Record> records;
    records.swap(state_->records);
    for (const Record& record : records) {
        switch (record.index()) {
        case 0: bodySignal_(std::get<0>(record)); break;
        case 1: geomSignal_(std::get<1>(record)); break;
        case 2: massSignal_(std::get<2>(record)); break;
        case 3: jointSignal_(std::get<3>(record)); break;
        case 4: materialSignal_(std::get<4>(record)); break;
        default: break;
        }
    }
    parseEndedSignal_();
}

bool XODEParserV1::checkReferences() {
    const FunctionScope reporting(*reader_, "readJoint");
    bool ok = true;
    for (const LoadState::Reference& reference : state_->references) {
        if (state_->bodyNames.count(reference.bodyName) != 0) continue;
        reader_->error(*reference.element, "attribute 'body' of <" + reference.element->getName() + ">: no body is called '" +
                                     reference.bodyName + "'");
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Reporting and attribute readers

bool XODEParserV1::readFloat(const NodePtr& element, const char* name, float& value, bool required) {
    const AttributeSet attributes(*element);
    return required ? reader_->requireFloat(attributes, name, value) : reader_->readFloat(attributes, name, value);
}

bool XODEParserV1::readPositive(const NodePtr& element, const char* name, float& value) {
    if (!readFloat(element, name, value, true)) return false;
    if (value > 0.0f && value <= kMaxSize) return true;
    std::ostringstream message;
    message << "attribute '" << name << "' of <" << element->getName() << "> must lie in (0, " << kMaxSize
            << "]: \"" << element->getAttribute(name, std::string()) << "\"";
    reader_->error(*element, message.str());
    return false;
}

bool XODEParserV1::checkRange(const NodePtr& element, const char* name, float value, float low, float high,
                              const char* rule) {
    if (value >= low && value <= high) return true;
    reader_->error(*element, "attribute '" + std::string(name) + "' of <" + element->getName() + "> " + rule + ": \"" +
                                 element->getAttribute(name, std::string()) + "\"");
    return false;
}

bool XODEParserV1::readVector(const NodePtr& element, Vector3& value) {
    return reader_->readVector(AttributeSet(*element), value);
}

bool XODEParserV1::readBool(const NodePtr& element, const char* name, bool& value) {
    return reader_->readBool(AttributeSet(*element), name, value, logging::kError);
}

std::string XODEParserV1::bodyNameOf(const NodePtr& body) const {
    const std::string name = body->getAttribute("name", std::string());
    if (!name.empty()) return name;
    std::ostringstream generated;
    generated << "body@" << body->getLine() << ":" << body->getColumn();
    return generated.str();
}

// ---------------------------------------------------------------------------------------------
// Containers

bool XODEParserV1::withinDepth(const NodePtr& element, const Scope& parent) {
    if (parent.depth + 1 <= MAX_DEPTH) return true;
    std::ostringstream message;
    message << "elements nest deeper than " << MAX_DEPTH << " levels; <" << element->getName()
            << "> and what it holds are not read";
    reader_->error(*element, message.str());
    return false;
}

bool XODEParserV1::enterScope(const NodePtr& element, const Scope& parent, Scope& inner) {
    inner = Scope();
    inner.depth = 0;
    if (!withinDepth(element, parent)) return false;
    Transform local;
    bool absolute = false;
    bool ok = true;
    bool seen = false;
    for (const NodePtr& child : element->getNodes()) {
        if (!child || child->getNameView() != "transform") continue;
        if (seen) {
            reader_->warning(*child, "<" + element->getName() + "> has more than one <transform>; the first is used");
            continue;
        }
        seen = true;
        ok = readTransform(child, local, absolute);
    }
    inner = childScope(parent, local, absolute);
    return ok;
}

XODEParserV1::Scope XODEParserV1::childScope(const Scope& parent, const Transform& local, bool absolute) const {
    Scope inner = parent;
    inner.frame = absolute ? local : compose(parent.frame, local);
    inner.depth = parent.depth + 1;
    return inner;
}

bool XODEParserV1::readXODE(const NodePtr& xode) {
    const FunctionScope reporting(*reader_, "readXODE");
    const std::string version = xode->getAttribute("version", std::string());
    if (!version.empty() && version.compare(0, 3, "1.0") != 0) {
        reader_->warning(*xode, "unknown XODE version '" + version + "'; read as 1.0");
    }
    logging::logger& log = logging::logger::instance();
    if (log.accepts(6)) {
        log.log(6, kDomain, xode->getFile() + ": XODEParserV1::readXODE(): XODE version '" + version + "'");
    }
    Scope root;
    root.depth = 1;
    bool ok = true;
    NodePtr firstWorld;
    for (const NodePtr& child : xode->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (name == "world") {
            if (firstWorld) {
                std::ostringstream message;
                message << "a second <world>; its content joins that of the first (line " << firstWorld->getLine()
                        << ") in the one physics world";
                reader_->warning(*child, message.str());
            } else {
                firstWorld = child;
            }
            ok = readWorld(child, root) && ok;
        } else if (name != "ext") {
            reader_->warning(*child, "unknown element <" + std::string(name) + "> in <xode> skipped");
        }
    }
    return ok;
}

bool XODEParserV1::readWorld(const NodePtr& world, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readWorld");
    return readContainer(world, scope, "world", nullptr);
}

bool XODEParserV1::readSpace(const NodePtr& space, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readSpace");
    const std::string name = space->getAttribute("name", std::string());
    return readContainer(space, scope, "space", &name);
}

bool XODEParserV1::readGroup(const NodePtr& group, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readGroup");
    return readContainer(group, scope, "group", nullptr);
}

bool XODEParserV1::readContainer(const NodePtr& element, const Scope& scope, const char* owner,
                                 const std::string* spaceName) {
    Scope inner;
    const bool ok = enterScope(element, scope, inner);
    if (inner.depth == 0) return false;
    if (spaceName != nullptr) inner.spaceName = *spaceName;
    return readContents(element, inner, owner) && ok;
}

bool XODEParserV1::readJointGroup(const NodePtr& jointGroup, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readJointGroup");
    if (!withinDepth(jointGroup, scope)) return false;
    Scope inner = scope;
    inner.jointGroupName = jointGroup->getAttribute("name", std::string());
    if (inner.jointGroupName.empty()) {
        std::ostringstream generated;
        generated << "jointgroup@" << jointGroup->getLine() << ":" << jointGroup->getColumn();
        inner.jointGroupName = generated.str();
    }
    bool ok = true;
    for (const NodePtr& child : jointGroup->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (name == "joint") {
            ok = readJoint(child, inner) && ok;
        } else if (name != "ext") {
            reader_->warning(*child, "unknown element <" + std::string(name) + "> in <jointgroup> skipped");
        }
    }
    return ok;
}

bool XODEParserV1::readContents(const NodePtr& element, const Scope& scope, const char* owner) {
    const std::string ownerName = owner;
    const bool inBody = ownerName == "body";
    const bool inGeom = ownerName == "geom";
    bool ok = true;
    for (const NodePtr& child : element->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (name == "body") {
            ok = readBody(child, scope) && ok;
        } else if (name == "geom") {
            ok = readGeom(child, scope) && ok;
        } else if (name == "joint") {
            ok = readJoint(child, scope) && ok;
        } else if (name == "jointgroup") {
            ok = readJointGroup(child, scope) && ok;
        } else if (name == "space") {
            ok = readSpace(child, scope) && ok;
        } else if (name == "group") {
            ok = readGroup(child, scope) && ok;
        } else if (name == "ext") {
            if (!inGeom) ok = readExtension(child, nullptr) && ok;
        } else if (name == "transform") {
            // read by enterScope
        } else if (inBody && name == "mass") {
            SharedPtr<IBody::MassDesc> mass;
            if (!readMass(child, scope, mass)) {
                ok = false;
                continue;
            }
            MassDesc record;
            record.name = child->getAttribute("name", std::string());
            record.parentName = scope.bodyName;
            record.transform.position = mass->position;
            record.transform.orientation = mass->orientation;
            record.line = child->getLine();
            record.column = child->getColumn();
            record.massDesc = mass;
            state_->records.emplace_back(std::move(record));
        } else if (inBody && (name == "torque" || name == "force" || name == "finiteRotation" ||
                              name == "linearVel" || name == "angularVel")) {
            // read by readBody
        } else if (inGeom && isShapeElement(name)) {
            // read by readGeom
        } else {
            reader_->warning(*child, "unknown element <" + std::string(name) + "> in <" + ownerName + "> skipped");
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Transforms

bool XODEParserV1::readTransform(const NodePtr& transform, Transform& local, bool& absolute) {
    const FunctionScope reporting(*reader_, "readTransform");
    local = Transform();
    absolute = false;
    bool ok = readBool(transform, "absolute", absolute);
    float scale = 1.0f;
    NodePtr matrix;
    for (const NodePtr& child : transform->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (name == "matrix" || name == "matrix4f") {
            if (!matrix) matrix = child;
        } else if (name == "scale") {
            ok = readFloat(child, "scale", scale, true) && ok;
        } else if (name != "position" && name != "rotation" && name != "ext") {
            reader_->warning(*child, "unknown element <" + std::string(name) + "> in <transform> skipped");
        }
    }
    ok = readFloat(transform, "scale", scale, false) && ok;
    if (!(scale > 0.0f) || scale > kMaxSize) {
        reader_->error(*transform, "the scale of <transform> must be positive");
        return false;
    }
    if (matrix) {
        ok = readMatrix(matrix, local) && ok;
    } else {
        if (NodePtr position = transform->getNodeByName("position")) ok = readVector(position, local.position) && ok;
        if (NodePtr rotation = transform->getNodeByName("rotation")) {
            ok = readRotation(rotation, local.orientation) && ok;
        }
    }
    local.scale = scale;
    if (scale != 1.0f) {
        std::ostringstream message;
        message << "scale " << scale << " moves the positions inside this frame; sizes, masses and anchors keep theirs";
        reader_->warning(*transform, message.str());
    }
    return ok;
}

bool XODEParserV1::readRotation(const NodePtr& rotation, Quaternion& orientation) {
    orientation = Quaternion::kIdentity;
    NodePtr form;
    for (const NodePtr& child : rotation->getNodes()) {
        if (child && (child->getNameView() == "euler" || child->getNameView() == "quaternion" ||
                      child->getNameView() == "axisangle")) {
            form = child;
            break;
        }
    }
    if (!form) {
        reader_->warning(*rotation, "<rotation> holds no <euler>, <quaternion> or <axisangle>; no rotation");
        return true;
    }
    const std::string_view kind = form->getNameView();
    float unit = 1.0f;
    if (kind != "quaternion" && form->hasAttribute("aformat")) {
        const std::string format = trim(form->getAttribute("aformat", std::string()));
        if (format == "degrees") {
            unit = Math::fDeg2Rad;
        } else if (format != "radians") {
            reader_->error(*form, "attribute 'aformat' of <" + std::string(kind) + "> must be 'radians' or 'degrees': \"" +
                                      format + "\"");
            return false;
        }
    }
    if (kind == "euler") {
        Vector3 angles;
        if (!readVector(form, angles)) return false;
        const float sense = eulerConvention_ == EulerConvention::PyODE ? -unit : unit;
        const Quaternion qx = Quaternion::fromAxisAngle({1.0f, 0.0f, 0.0f}, angles.x * sense);
        const Quaternion qy = Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, angles.y * sense);
        const Quaternion qz = Quaternion::fromAxisAngle({0.0f, 0.0f, 1.0f}, angles.z * sense);
        // R = Rx Ry Rz: a point turns about Z first, then Y, then X.
        orientation = (qx * qy * qz).normalisedCopy();
        return true;
    }
    if (kind == "quaternion") {
        Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
        bool ok = readFloat(form, "x", q.x, true);
        ok = readFloat(form, "y", q.y, true) && ok;
        ok = readFloat(form, "z", q.z, true) && ok;
        ok = readFloat(form, "w", q.w, true) && ok;
        if (!ok) return false;
        if (!(q.norm() > 1e-6f)) {
            reader_->error(*form, "<quaternion> has zero length");
            return false;
        }
        orientation = q.normalisedCopy();
        return true;
    }
    Vector3 axis;
    float angle = 0.0f;
    bool ok = readVector(form, axis);
    ok = readFloat(form, "angle", angle, true) && ok;
    if (!ok) return false;
    if (!(axis.length() > 1e-6f)) {
        reader_->error(*form, "the axis of <axisangle> has zero length");
        return false;
    }
    orientation = Quaternion::fromAxisAngle(axis, angle * unit);
    return true;
}

bool XODEParserV1::readMatrix(const NodePtr& matrix, Transform& local) {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool ok = true;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const std::string name = "m" + std::to_string(row) + std::to_string(column);
            ok = readFloat(matrix, name.c_str(), m[row][column], false) && ok;
        }
    }
    if (!ok) return false;
    // Rotation block to quaternion (column-vector convention: world = R * local).
    Quaternion q;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {0.25f * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {(m[2][1] - m[1][2]) / s, 0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s};
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s};
    }
    if (!std::isfinite(q.norm()) || !(q.norm() > 1e-6f)) {
        reader_->error(*matrix, "the rotation block of <" + matrix->getName() + "> is not a rotation");
        return false;
    }
    local.orientation = q.normalisedCopy();
    // The two importers disagree on where the translation is; the non-zero one wins, column 3 first.
    const Vector3 column3(m[0][3], m[1][3], m[2][3]);
    const Vector3 row3(m[3][0], m[3][1], m[3][2]);
    local.position = column3 != Vector3::kZero ? column3 : row3;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bodies and masses

bool XODEParserV1::readBody(const NodePtr& body, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readBody");
    Scope inner;
    bool ok = enterScope(body, scope, inner);
    if (inner.depth == 0) return false;
    BodyDesc desc;
    desc.name = bodyNameOf(body);
    desc.parentName = scope.bodyName;
    desc.transform = inner.frame;
    desc.line = body->getLine();
    desc.column = body->getColumn();
    ok = readBodyProperties(body, desc) && ok;
    if (!state_->bodyNames.insert(desc.name).second) {
        reader_->warning(*body, "a body called '" + desc.name +
                                    "' exists already; geoms, masses and joints naming it get this one");
    }
    inner.bodyName = desc.name;
    inner.bodyPose = rigid(inner.frame);
    state_->records.emplace_back(std::move(desc));
    return readContents(body, inner, "body") && ok;
}

bool XODEParserV1::readBodyProperties(const NodePtr& body, BodyDesc& desc) {
    bool ok = readBool(body, "enabled", desc.enabled);
    ok = readBool(body, "gravitymode", desc.gravityMode) && ok;
    for (const NodePtr& child : body->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (name == "linearVel") {
            ok = readVector(child, desc.linearVelocity) && ok;
        } else if (name == "angularVel") {
            ok = readVector(child, desc.angularVelocity) && ok;
        } else if (name == "force") {
            ok = readVector(child, desc.force) && ok;
        } else if (name == "torque") {
            ok = readVector(child, desc.torque) && ok;
        } else if (name == "finiteRotation") {
            float mode = 0.0f;
            Vector3 axis;
            bool read = readFloat(child, "mode", mode, false);
            read = readFloat(child, "xaxis", axis.x, false) && read;
            read = readFloat(child, "yaxis", axis.y, false) && read;
            read = readFloat(child, "zaxis", axis.z, false) && read;
            ok = read && ok;
            if (!read) continue;
            if (mode != 0.0f && mode != 1.0f) {
                reader_->warning(*child, "attribute 'mode' of <finiteRotation> must be 0 or 1: \"" +
                                             child->getAttribute("mode", std::string()) +
                                             "\"; rotation stays infinitesimal");
                mode = 0.0f;
            }
            desc.finiteRotation = mode == 1.0f;
            desc.finiteRotationAxis = axis;
        }
    }
    return ok;
}

bool XODEParserV1::readMass(const NodePtr& mass, const Scope& scope, SharedPtr<IBody::MassDesc>& desc) {
    const FunctionScope reporting(*reader_, "readMass");
    return readMassContents(mass, desc, scope.depth + 1);
}

bool XODEParserV1::readMassContents(const NodePtr& mass, SharedPtr<IBody::MassDesc>& desc, unsigned int depth) {
    if (depth > MAX_DEPTH) {
        std::ostringstream message;
        message << "masses nest deeper than " << MAX_DEPTH << " levels";
        reader_->error(*mass, message.str());
        return false;
    }
    bool ok = true;
    NodePtr base;
    for (const NodePtr& child : mass->getNodes()) {
        if (!child || (child->getNameView() != "mass_shape" && child->getNameView() != "mass_struct")) continue;
        if (base) {
            reader_->warning(*child, "<mass> has more than one <mass_shape> or <mass_struct>; the first is used");
            continue;
        }
        base = child;
    }
    if (base && base->getNameView() == "mass_shape") {
        ok = readMassShape(base, desc);
    } else if (base) {
        ok = readMassStruct(base, desc);
    }
    if (!desc) {
        // The format's default: a sphere of density 1 and radius 1.
        auto sphere = makeDesc<IShape::SphereDesc>();
        sphere->radius = 1.0f;
        auto shaped = makeDesc<IBody::ShapeMassDesc>();
        shaped->shape = sphere;
        desc = shaped;
    }

    bool adjusted = false;
    for (const NodePtr& child : mass->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (name == "transform") {
            Transform local;
            bool absolute = false;
            ok = readTransform(child, local, absolute) && ok;
            desc->position = local.position;
            desc->orientation = local.orientation;
        } else if (name == "adjust") {
            float total = 0.0f;
            ok = readPositive(child, "total", total) && ok;
            desc->adjustTotal = total;
            adjusted = true;
        } else if (name == "mass") {
            if (adjusted) {
                reader_->warning(*child, "a nested <mass> after <adjust> is added before the adjustment all the same");
            }
            SharedPtr<IBody::MassDesc> part;
            if (readMassContents(child, part, depth + 1)) {
                desc->parts.push_back(part);
            } else {
                ok = false;
            }
        } else if (name != "mass_shape" && name != "mass_struct" && name != "ext") {
            reader_->warning(*child, "unknown element <" + std::string(name) + "> in <mass> skipped");
        }
    }
    return ok;
}

bool XODEParserV1::readMassShape(const NodePtr& massShape, SharedPtr<IBody::MassDesc>& desc) {
    auto shaped = makeDesc<IBody::ShapeMassDesc>();
    bool ok = true;
    if (massShape->hasAttribute("density")) {
        ok = readPositive(massShape, "density", shaped->density);
    } else {
        reader_->warning(*massShape, "<mass_shape> has no density; using 1");
    }
    NodePtr shapeNode;
    for (const NodePtr& child : massShape->getNodes()) {
        if (child && isShapeElement(child->getNameView())) {
            shapeNode = child;
            break;
        }
    }
    if (!shapeNode) {
        reader_->warning(*massShape, "<mass_shape> holds no shape; using a sphere of radius 1");
        return ok;
    }
    if (shapeNode->getNameView() == "plane") {
        reader_->error(*shapeNode, "a <plane> has no volume and cannot give a mass");
        return false;
    }
    SharedPtr<IShape::Desc> shape;
    ok = readShape(shapeNode, shape) && ok;
    if (!shape) return ok;  // unsupported shape: the default sphere, warned about by readShape
    shaped->shape = shape;
    desc = shaped;
    return ok;
}

bool XODEParserV1::readMassStruct(const NodePtr& massStruct, SharedPtr<IBody::MassDesc>& desc) {
    auto parameters = makeDesc<IBody::ParametersMassDesc>();
    bool ok = readPositive(massStruct, "total", parameters->total);
    if (NodePtr centre = massStruct->getNodeByName("centerGravity")) ok = readVector(centre, parameters->centre) && ok;
    if (NodePtr inertia = massStruct->getNodeByName("imatrix")) {
        const char* names[6] = {"m00", "m11", "m22", "m01", "m02", "m12"};
        for (int i = 0; i < 6; ++i) ok = readFloat(inertia, names[i], parameters->inertia[i], i < 3) && ok;
    }
    desc = parameters;
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Geoms and shapes

bool XODEParserV1::readGeom(const NodePtr& geom, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readGeom");
    Scope inner;
    bool ok = enterScope(geom, scope, inner);
    if (inner.depth == 0) return false;
    NodePtr shapeNode;
    for (const NodePtr& child : geom->getNodes()) {
        if (!child || !isShapeElement(child->getNameView())) continue;
        if (shapeNode) {
            reader_->warning(*child, "<geom> has more than one shape; the first is used");
            continue;
        }
        shapeNode = child;
    }
    SharedPtr<IShape::Desc> shape;
    if (!shapeNode) {
        reader_->warning(*geom, "<geom> has no shape; skipped");
    } else {
        ok = readShape(shapeNode, shape) && ok;
    }

    if (!shape && ok) {
        // What the skipped geom holds is placed in its frame and kept; say so, as it may have
        // been meant to go with it.
        const std::string skipped = shapeNode ? "<" + shapeNode->getName() + "> geom" : "shapeless <geom>";
        for (const NodePtr& child : geom->getNodes()) {
            if (!child || (child->getNameView() != "geom" && child->getNameView() != "body")) continue;
            std::ostringstream message;
            message << "<" << child->getName() << "> inside the skipped " << skipped << " (line " << geom->getLine()
                    << ") is kept";
            if (child->getNameView() == "geom") {
                message << (scope.bodyName == ENVIRONMENT_NAME ? ", as a static shape"
                                                                : ", on body '" + scope.bodyName + "'");
            }
            reader_->warning(*child, message.str());
        }
    } else if (shape) {
        GeomDesc desc;
        desc.name = geom->getAttribute("name", std::string());
        desc.transform = inner.frame;
        desc.spaceName = scope.spaceName;
        desc.line = geom->getLine();
        desc.column = geom->getColumn();
        const bool attached = scope.bodyName != ENVIRONMENT_NAME;
        if (shape->getKind() == IShape::Kind::Plane) {
            if (attached) {
                reader_->warning(*geom, "a <plane> cannot move with body '" + scope.bodyName + "'; it is made static");
            }
            desc.parentName = ENVIRONMENT_NAME;
        } else {
            const Transform placement = attached ? relativeTo(scope.bodyPose, inner.frame) : rigid(inner.frame);
            shape->position = placement.position;
            shape->orientation = placement.orientation;
            desc.parentName = scope.bodyName;
        }
        desc.shapeDesc = shape;
        state_->records.emplace_back(desc);
        // A geom's materials follow its record, so that they find its shape.
        for (const NodePtr& child : geom->getNodes()) {
            if (child && child->getNameView() == "ext") ok = readExtension(child, &desc) && ok;
        }
    }
    return readContents(geom, inner, "geom") && ok;
}

bool XODEParserV1::readShape(const NodePtr& shape, SharedPtr<IShape::Desc>& desc) {
    const FunctionScope reporting(*reader_, "readShape");
    const std::string_view kind = shape->getNameView();
    if (kind == "box") {
        auto box = makeDesc<IShape::BoxDesc>();
        bool ok = readPositive(shape, "sizex", box->size.x);
        ok = readPositive(shape, "sizey", box->size.y) && ok;
        ok = readPositive(shape, "sizez", box->size.z) && ok;
        if (ok) desc = box;
        return ok;
    }
    if (kind == "sphere") {
        auto sphere = makeDesc<IShape::SphereDesc>();
        if (!readPositive(shape, "radius", sphere->radius)) return false;
        desc = sphere;
        return true;
    }
    if (kind == "cappedCylinder" || kind == "capsule") {
        auto capsule = makeDesc<IShape::CapsuleDesc>();
        bool ok = readPositive(shape, "radius", capsule->radius);
        ok = readFloat(shape, "length", capsule->length, true) &&
             checkRange(shape, "length", capsule->length, 0.0f, kMaxSize, "must lie in [0, 1e+07]") && ok;
        if (ok) desc = capsule;
        return ok;
    }
    if (kind == "cylinder") {
        auto cylinder = makeDesc<IShape::CylinderDesc>();
        bool ok = readPositive(shape, "radius", cylinder->radius);
        ok = readPositive(shape, "length", cylinder->length) && ok;
        if (ok) desc = cylinder;
        return ok;
    }
    if (kind == "plane") {
        auto plane = makeDesc<IShape::PlaneDesc>();
        Vector3 normal;
        float distance = 0.0f;
        bool ok = readFloat(shape, "a", normal.x, true);
        ok = readFloat(shape, "b", normal.y, true) && ok;
        ok = readFloat(shape, "c", normal.z, true) && ok;
        ok = readFloat(shape, "d", distance, false) && ok;
        if (!ok) return false;
        const float length = normal.length();
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            reader_->error(*shape, "the normal (a, b, c) of <plane> has zero length");
            return false;
        }
        // ODE wants a unit normal: a.x + b.y + c.z = d keeps its meaning divided through.
        plane->normal = normal / length;
        plane->distance = distance / length;
        desc = plane;
        return true;
    }
    if (kind == "trimesh") return readTriMesh(shape, desc);
    reader_->warning(*shape, "<" + std::string(kind) + "> shapes are not supported; skipped");
    return true;
}

bool XODEParserV1::readTriMesh(const NodePtr& trimesh, SharedPtr<IShape::Desc>& desc) {
    auto mesh = makeDesc<IShape::TriMeshDesc>();
    bool ok = true;
    if (NodePtr vertices = trimesh->getNodeByName("vertices")) {
        for (const NodePtr& v : vertices->getNodes()) {
            if (!v || v->getNameView() != "v") continue;
            Vector3 vertex;
            bool vertexOk = readFloat(v, "x", vertex.x, true);
            vertexOk = readFloat(v, "y", vertex.y, true) && vertexOk;
            vertexOk = readFloat(v, "z", vertex.z, true) && vertexOk;
            ok = vertexOk && ok;
            mesh->vertices.push_back(vertex);
        }
    }
    struct Triangle {
        NodePtr element;
        float index[3];
    };
    std::vector<Triangle> triangles;
    if (NodePtr list = trimesh->getNodeByName("triangles")) {
        for (const NodePtr& t : list->getNodes()) {
            if (!t || t->getNameView() != "t") continue;
            Triangle triangle{t, {0.0f, 0.0f, 0.0f}};
            bool triangleOk = true;
            const char* names[3] = {"ia", "ib", "ic"};
            for (int i = 0; i < 3; ++i) {
                float& index = triangle.index[i];
                if (!readFloat(t, names[i], index, true)) {
                    triangleOk = false;
                } else if (index < 0.0f || index != std::floor(index) || index > 4.0e9f) {
                    reader_->error(*t, "attribute '" + std::string(names[i]) +
                                           "' of <t> is not a vertex index: \"" + t->getAttribute(names[i], "") + "\"");
                    triangleOk = false;
                }
            }
            ok = triangleOk && ok;
            triangles.push_back(triangle);
        }
    }
    const std::size_t count = mesh->vertices.size();
    if (count < 3 || triangles.empty()) {
        reader_->error(*trimesh, "<trimesh> needs at least three <v> and one <t>");
        return false;
    }
    if (!ok) return false;
    // Writers use 1-based indices (PyODE) or 0-based ones; an index 0 or equal to the vertex count
    // tells which.
    bool hasZero = false;
    bool hasCount = false;
    for (const Triangle& t : triangles) {
        for (float index : t.index) {
            hasZero = hasZero || index == 0.0f;
            hasCount = hasCount || double(index) == double(count);
        }
    }
    if (hasZero && hasCount) {
        reader_->error(*trimesh, "<trimesh> indices run from 0 to the vertex count; they are neither 0- nor 1-based");
        return false;
    }
    const std::uint32_t base = hasZero ? 0u : 1u;
    for (const Triangle& t : triangles) {
        for (float index : t.index) {
            const double value = double(index) - double(base);
            if (value < 0.0 || value >= double(count)) {
                std::ostringstream message;
                message << "<t> index " << index << " is outside the " << count << " vertices";
                reader_->error(*t.element, message.str());
                return false;
            }
            mesh->indices.push_back(static_cast<std::uint32_t>(value));
        }
    }
    desc = mesh;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Extensions and materials

bool XODEParserV1::readExtension(const NodePtr& ext, const GeomDesc* geom) {
    const FunctionScope reporting(*reader_, "readExtension");
    bool ok = true;
    for (const NodePtr& child : ext->getNodes()) {
        if (!child || child->getNameView() != "material") continue;
        if (geom == nullptr) {
            reader_->warning(*child, "a <material> extension means something only inside a <geom>; ignored");
            continue;
        }
        ok = readMaterialExt(child, *geom) && ok;
    }
    return ok;
}

bool XODEParserV1::readMaterialExt(const NodePtr& material, const GeomDesc& geom) {
    const FunctionScope reporting(*reader_, "readMaterialExt");
    MaterialDesc desc;
    desc.name = material->getAttribute("name", geom.name);
    desc.parentName = geom.name;
    desc.transform = geom.transform;
    desc.line = material->getLine();
    desc.column = material->getColumn();
    physics::IMaterial::Desc& p = desc.materialProperties;
    const float unbounded = std::numeric_limits<float>::max();
    bool ok = readFloat(material, "friction", p.friction, false) &&
              checkRange(material, "friction", p.friction, 0.0f, unbounded, "must not be negative");
    ok = readFloat(material, "bounce", p.bounce, false) &&
         checkRange(material, "bounce", p.bounce, 0.0f, 1.0f, "must lie in [0, 1]") && ok;
    ok = readFloat(material, "bounceVelocity", p.bounceVelocity, false) &&
         checkRange(material, "bounceVelocity", p.bounceVelocity, 0.0f, unbounded, "must not be negative") && ok;
    if (!ok) return false;
    state_->records.emplace_back(std::move(desc));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Joints

bool XODEParserV1::readJoint(const NodePtr& joint, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readJoint");
    if (!withinDepth(joint, scope)) return false;
    NodePtr kindNode;
    for (const NodePtr& child : joint->getNodes()) {
        if (!child) continue;
        const std::string_view name = child->getNameView();
        if (isJointKind(name)) {
            if (kindNode) {
                reader_->warning(*child, "<joint> has more than one joint type; the first is used");
                continue;
            }
            kindNode = child;
        } else if (name != "link1" && name != "link2" && name != "ext") {
            reader_->warning(*child, "unknown element <" + std::string(name) + "> in <joint> skipped");
        }
    }
    if (!kindNode) {
        reader_->error(*joint, "<joint> has no joint type (ball, fixed, hinge, hinge2, slider or universal)");
        return false;
    }
    SharedPtr<IJoint::DescBase> jointDesc;
    const std::string_view kind = kindNode->getNameView();
    bool ok = true;
    if (kind == "ball") ok = readBall(kindNode, scope, jointDesc);
    else if (kind == "fixed") ok = readFixed(kindNode, scope, jointDesc);
    else if (kind == "hinge") ok = readHinge(kindNode, scope, jointDesc);
    else if (kind == "hinge2") ok = readHinge2(kindNode, scope, jointDesc);
    else if (kind == "slider") ok = readSlider(kindNode, scope, jointDesc);
    else if (kind == "universal") ok = readUniversal(kindNode, scope, jointDesc);
    else {
        reader_->warning(*kindNode, "<" + std::string(kind) + "> joints are not supported; joint skipped");
        return true;
    }

    JointDesc desc;
    desc.name = joint->getAttribute("name", std::string());
    desc.parentName = scope.bodyName;
    desc.transform = scope.frame;
    desc.line = joint->getLine();
    desc.column = joint->getColumn();
    desc.groupName = scope.jointGroupName;
    ok = resolveLinks(joint, scope, desc) && ok;
    if (!ok || !jointDesc) return false;
    desc.jointDesc = jointDesc;
    state_->records.emplace_back(std::move(desc));
    return true;
}

bool XODEParserV1::resolveLinks(const NodePtr& joint, const Scope& scope, JointDesc& desc) {
    NodePtr links[2] = {joint->getNodeByName("link1"), joint->getNodeByName("link2")};
    std::string names[2];
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        if (!links[i]) continue;
        const std::string body = links[i]->getAttribute("body", std::string());
        if (body.empty()) {
            reader_->error(*links[i], "<" + links[i]->getName() + "> lacks the attribute 'body'");
            ok = false;
            continue;
        }
        names[i] = body;
        state_->references.push_back({links[i], body});
    }
    if (!ok) return false;
    // A missing link is the enclosing body (or the world); link2 missing after link1 too.
    const std::string& enclosing = scope.bodyName;
    if (!links[0]) {
        desc.actor0Name = enclosing;
        desc.actor1Name = links[1] ? names[1] : ENVIRONMENT_NAME;
    } else {
        desc.actor0Name = names[0];
        desc.actor1Name = links[1] ? names[1] : enclosing;
    }
    if (desc.actor0Name == desc.actor1Name) {
        const std::string what = desc.actor0Name == ENVIRONMENT_NAME ? "the world to itself"
                                                                       : "body '" + desc.actor0Name + "' to itself";
        reader_->error(*joint, "<joint> links " + what);
        return false;
    }
    return true;
}

bool XODEParserV1::readAnchor(const NodePtr& jointKind, const Scope& scope, Vector3& anchor) {
    NodePtr element = jointKind->getNodeByName("anchor");
    if (!element) {
        reader_->warning(*jointKind, "<" + jointKind->getName() +
                                         "> has no <anchor>; using the origin of the joint's parent frame");
        anchor = scope.frame.position;
        return true;
    }
    Vector3 point;
    bool absolute = false;
    bool ok = readVector(element, point);
    ok = readBool(element, "absolute", absolute) && ok;
    if (!ok) return false;
    anchor = absolute ? point : compose(scope.frame, Transform{point, Quaternion::kIdentity, 1.0f}).position;
    return true;
}

bool XODEParserV1::readAxis(const NodePtr& axis, IJoint::Axis& result) {
    Vector3 direction;
    bool ok = readVector(axis, direction);
    if (ok && !(direction.length() > 1e-6f)) {
        reader_->error(*axis, "<axis> has zero length");
        ok = false;
    }
    result.direction = direction.normalisedCopy();
    struct Parameter {
        const char* name;
        std::optional<float> IJoint::Axis::*field;
    };
    static const Parameter parameters[] = {
        {"LowStop", &IJoint::Axis::lowStop},     {"LoStop", &IJoint::Axis::lowStop},
        {"HiStop", &IJoint::Axis::highStop},     {"Vel", &IJoint::Axis::velocity},
        {"FMax", &IJoint::Axis::maxForce},       {"FudgeFactor", &IJoint::Axis::fudgeFactor},
        {"Bounce", &IJoint::Axis::bounce},       {"CFM", &IJoint::Axis::cfm},
        {"StopERP", &IJoint::Axis::stopERP},     {"StopCFM", &IJoint::Axis::stopCFM},
        {"SuspensionERP", &IJoint::Axis::suspensionERP}, {"SuspensionCFM", &IJoint::Axis::suspensionCFM},
    };
    for (const Parameter& parameter : parameters) {
        if (!axis->hasAttribute(parameter.name)) continue;
        float value = 0.0f;
        if (readFloat(axis, parameter.name, value, true)) {
            result.*parameter.field = value;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool XODEParserV1::readAxes(const NodePtr& jointKind, IJoint::Axis* axes, unsigned int count) {
    std::vector<NodePtr> found;
    for (const NodePtr& child : jointKind->getNodes()) {
        if (child && child->getNameView() == "axis") found.push_back(child);
    }
    if (found.size() != count) {
        std::ostringstream message;
        message << "<" << jointKind->getName() << "> needs " << count << (count == 1 ? " <axis>" : " <axis> elements")
                << ", has " << found.size();
        reader_->error(*jointKind, message.str());
        return false;
    }
    bool ok = true;
    for (unsigned int i = 0; i < count; ++i) ok = readAxis(found[i], axes[i]) && ok;
    return ok;
}

bool XODEParserV1::readBall(const NodePtr& ball, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readBall");
    auto joint = makeDesc<IJoint::BallDesc>();
    bool ok = readAnchor(ball, scope, joint->anchor);
    ok = readAxes(ball, nullptr, 0) && ok;
    desc = joint;
    return ok;
}

bool XODEParserV1::readFixed(const NodePtr& fixed, const Scope& /*scope*/, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readFixed");
    if (fixed->getNodeByName("anchor")) reader_->warning(*fixed, "<fixed> joints have no anchor; ignored");
    const bool ok = readAxes(fixed, nullptr, 0);
    desc = makeDesc<IJoint::FixedDesc>();
    return ok;
}

bool XODEParserV1::readHinge(const NodePtr& hinge, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readHinge");
    auto joint = makeDesc<IJoint::HingeDesc>();
    bool ok = readAnchor(hinge, scope, joint->anchor);
    ok = readAxes(hinge, &joint->axis, 1) && ok;
    desc = joint;
    return ok;
}

bool XODEParserV1::readAnchorAndTwoAxes(const NodePtr& jointKind, const Scope& scope, IJoint::TwoAxisDesc& joint,
                                        bool& axesRead) {
    bool ok = readAnchor(jointKind, scope, joint.anchor);
    IJoint::Axis axes[2];
    axesRead = readAxes(jointKind, axes, 2);
    if (axesRead) {
        joint.axis1 = axes[0];
        joint.axis2 = axes[1];
    }
    return axesRead && ok;
}

bool XODEParserV1::readHinge2(const NodePtr& hinge2, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readHinge2");
    auto joint = makeDesc<IJoint::Hinge2Desc>();
    bool axesRead = false;
    bool ok = readAnchorAndTwoAxes(hinge2, scope, *joint, axesRead);
    if (axesRead && joint->axis1.direction.cross(joint->axis2.direction).length() < 1e-4f) {
        reader_->error(*hinge2, "the two axes of <hinge2> are parallel");
        ok = false;
    }
    desc = joint;
    return ok;
}

bool XODEParserV1::readSlider(const NodePtr& slider, const Scope& /*scope*/, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readSlider");
    if (slider->getNodeByName("anchor")) reader_->warning(*slider, "<slider> joints have no anchor; ignored");
    auto joint = makeDesc<IJoint::SliderDesc>();
    const bool ok = readAxes(slider, &joint->axis, 1);
    desc = joint;
    return ok;
}

bool XODEParserV1::readUniversal(const NodePtr& universal, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readUniversal");
    auto joint = makeDesc<IJoint::UniversalDesc>();
    bool axesRead = false;
    const bool ok = readAnchorAndTwoAxes(universal, scope, *joint, axesRead);
    desc = joint;
    return ok;
}

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
