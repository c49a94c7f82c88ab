#include <ovra/data/parser/dotscene/DotSceneParserV1.h>

#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/base/StringUtil.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace dotscene {
namespace {

const char* const kDomain = "loader.dotscene";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The plain decimals exporters write ("-12.5", "0.923880") up to the end of the text or a blank:
// an optional '-', digits with at most one point, at most ten of them after it, and at most 2^24
// once the point is dropped. Both operands of the division are then exact floats, so its one
// rounding gives the correctly rounded value, as from_chars would. Returns where the number ends,
// or null for anything else, which from_chars reads.
const char* parsePlainDecimal(const char* text, float& out) {
    static const float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    auto digit = [](char c) { return static_cast<unsigned int>(c - '0'); };
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Unsigned arithmetic may wrap for long inputs; those are refused by their length below.
    std::uint32_t mantissa = 0;
    const char* first = p;
    for (; digit(*p) < 10; ++p) mantissa = mantissa * 10 + digit(*p);
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t fractionDigits = 0;
    if (*p == '.') {
        const char* point = ++p;
        for (; digit(*p) < 10; ++p) mantissa = mantissa * 10 + digit(*p);
        fractionDigits = p - point;
        digits += fractionDigits;
    }
    if (*p != '\0' && !isSpace(*p)) return nullptr;
    if (digits == 0 || digits > 9 || mantissa > (1u << 24) || fractionDigits > 10) return nullptr;
    const float value = static_cast<float>(mantissa) / kPowersOfTen[fractionDigits];
    out = negative ? -value : value;
    return p;
}

// C-locale float with optional surrounding blanks and a leading '+'; false for anything else,
// for an overflow and for inf/nan.
bool parseFloat(const char* text, float& out) {
    const char* begin = text;
    while (isSpace(*begin)) ++begin;
    if (*begin == '+') ++begin;
    float value = 0.0f;
    if (const char* end = parsePlainDecimal(begin, value)) {
        while (isSpace(*end)) ++end;
        if (*end != '\0') return false;  // more after the blanks
        out = value;
        return true;
    }
    const char* end = begin + std::strlen(begin);
    while (end != begin && isSpace(end[-1])) --end;
    if (begin == end) return false;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// ASCII case-insensitive comparison with a lower-case word.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i]) return false;
    }
    return true;
}

// true/false/yes/no/1/0, any case; false when the word is none of them.
bool parseBool(std::string_view word, bool& out) {
    if (equalsIgnoringCase(word, "true") || equalsIgnoringCase(word, "yes") || word == "1") {
        out = true;
        return true;
    }
    if (equalsIgnoringCase(word, "false") || equalsIgnoringCase(word, "no") || word == "0") {
        out = false;
        return true;
    }
    return false;
}

bool isAttachmentTag(std::string_view tag) { return tag == "entity" || tag == "light" || tag == "camera"; }

// The first child element called `name`, or null. Points into the element's child list, so that
// no shared pointer is copied.
const SharedPtr<dom::INode>* findChild(const dom::INode& element, std::string_view name) {
    for (const SharedPtr<dom::INode>& child : element.getNodes()) {
        if (child && child->getNameView() == name) return &child;
    }
    return nullptr;
}

// The first child called `first`, else the first called `second` (spelling variants).
const SharedPtr<dom::INode>* childOf(const dom::INode& element, std::string_view first,
                                     std::string_view second = std::string_view()) {
    const SharedPtr<dom::INode>* child = findChild(element, first);
    if (child == nullptr && !second.empty()) child = findChild(element, second);
    return child;
}

// The attribute's text, or `fallback` when the element lacks it.
std::string_view attributeOr(const dom::INode& element, const char* name, std::string_view fallback) {
    const char* text = element.findAttribute(name);
    return text != nullptr ? std::string_view(text) : fallback;
}

bool isIdentity(const Quaternion& q) { return q == Quaternion::kIdentity; }

// Composes a node transform on top of the frame (translation, rotation, scale) it is given in.
void applyFrame(const Vector3& translation, const Quaternion& rotation, const Vector3& scale,
                DotSceneParser::NodeDesc& desc) {
    desc.position = translation + rotation * (scale * desc.position);
    desc.orientation = (rotation * desc.orientation).normalisedCopy();
    desc.scale = scale * desc.scale;
}

}  // namespace

// What one load needs to remember while it walks.
struct DotSceneParserV1::LoadState {
    SharedPtr<dom::INode> document;
    bool failed = false;
    bool ogreMax = false;  // angleX/Y/Z are radians in OgreMax files
    bool hasNodesFrame = false;
    Vector3 nodesTranslation;
    Quaternion nodesRotation;
    Vector3 nodesScale = Vector3::kUnitScale;
    // Every name written in the file plus those generated so far; filled on first need.
    std::unordered_set<std::string> takenNames;
    bool takenNamesCollected = false;
    std::unordered_map<std::string, unsigned int> generatedCounts;  // last number used per base
    EntityDesc entity;  // the record readAttachment() fills for every entity
};

// The attributes of one element, fetched with one call: the readers look up several per element,
// most of them absent. Valid while the element lives.
class DotSceneParserV1::AttributeSet {
public:
    explicit AttributeSet(const dom::INode& element)
        : element_(element), count_(element.getAttributes(views_, kCapacity)) {}

    // The attribute's text, or null when the element lacks it.
    const char* find(const char* name) const {
        if (count_ > kCapacity) return element_.findAttribute(name);
        for (std::size_t i = 0; i < count_; ++i) {
            if (sameText(views_[i].name, name)) return views_[i].value;
        }
        return nullptr;
    }
    bool has(const char* name) const { return find(name) != nullptr; }
    const dom::INode& element() const { return element_; }

private:
    static constexpr std::size_t kCapacity = 16;

    static bool sameText(const char* a, const char* b) {
        for (; *a == *b; ++a, ++b) {
            if (*a == '\0') return true;
        }
        return false;
    }

    const dom::INode& element_;
    dom::INode::AttributeView views_[kCapacity];
    std::size_t count_;
};

DotSceneParserV1::DotSceneParserV1() : state_(new LoadState) {}
DotSceneParserV1::~DotSceneParserV1() = default;

Version DotSceneParserV1::getVersion() const { return Version(1, 1, 0); }

void DotSceneParserV1::reset() { state_.reset(new LoadState); }

bool DotSceneParserV1::load(const SharedPtr<dom::INode>& document) {
    reset();
    if (!document) {
        logging::logger::instance().log(3, kDomain, "DotSceneParserV1::load(): no document to read");
        return false;
    }
    state_->document = document;
    if (document->getNameView() != "scene") {
        reportError(*document, "load",
                    "not a dotScene document: the root element is '" + document->getName() + "', not 'scene'");
        state_->document.reset();
        return false;
    }
    const bool ok = readScene(document) && !state_->failed;
    state_->document.reset();
    return ok;
}

bool DotSceneParserV1::readScene(const NodePtr& scene) {
    const std::string_view version = attributeOr(*scene, "formatVersion", std::string_view());
    if (!version.empty() && version[0] != '1') {
        reportWarning(*scene, "readScene", "format version '" + std::string(version) + "' is not 1.x; reading it as 1.1");
    }
    state_->ogreMax = scene->findAttribute("ogreMaxVersion") != nullptr;
    bool ok = true;
    for (const NodePtr& child : scene->getNodes()) {
        if (!child) continue;
        const std::string_view tag = child->getNameView();
        if (tag == "nodes") {
            ok = readNodes(child) && ok;
        } else if (tag == "light" || tag == "camera") {
            ok = readAttachment(child, tag, ROOT_NODE_NAME, std::string(), Vector3()) && ok;
        } else if (tag == "environment") {
            // OGRE also accepts a scene-level camera or light inside the environment.
            for (const NodePtr& item : child->getNodes()) {
                if (!item) continue;
                const std::string_view itemTag = item->getNameView();
                if (itemTag == "light" || itemTag == "camera") {
                    ok = readAttachment(item, itemTag, ROOT_NODE_NAME, std::string(), Vector3()) && ok;
                }
            }
        }
    }
    return ok;
}

bool DotSceneParserV1::readNodes(const NodePtr& nodes) {
    bool ok = true;
    // A transform on <nodes> places the whole scene; it is folded into the top-level nodes.
    LoadState& state = *state_;
    state.nodesTranslation = Vector3();
    state.nodesRotation = Quaternion::kIdentity;
    state.nodesScale = Vector3::kUnitScale;
    if (const NodePtr* position = findChild(*nodes, "position")) ok = readPosition(*position, state.nodesTranslation) && ok;
    if (const NodePtr* rotation = childOf(*nodes, "rotation", "quaternion")) {
        ok = readRotation(*rotation, state.nodesRotation) && ok;
    }
    if (const NodePtr* scale = findChild(*nodes, "scale")) ok = readScale(*scale, state.nodesScale) && ok;
    state.hasNodesFrame = state.nodesTranslation != Vector3() || !isIdentity(state.nodesRotation) ||
                          state.nodesScale != Vector3::kUnitScale;

    // Depth-first walk with an explicit stack, so that no nesting depth can exhaust the call stack.
    // Each node's record is emitted before anything found inside it; siblings keep document order.
    // The elements are held by their parents' child lists, which live as long as the document.
    struct Frame {
        const dom::INode::NodeList* children;
        std::string name;
        std::string trackTarget;  // a node-level trackTarget applies to the node's cameras
        Vector3 trackOffset;
        std::size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{&nodes->getNodes(), ROOT_NODE_NAME, std::string(), Vector3(), 0});
    // One record, renewed for every node: assigning a new record leaves the strings' memory in
    // place, so long names need no allocation per node.
    NodeDesc desc;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.children->size()) {
            stack.pop_back();
            continue;
        }
        const NodePtr& child = (*frame.children)[frame.next++];
        if (!child) continue;
        const std::string_view tag = child->getNameView();
        const bool topLevel = stack.size() == 1;
        if (tag == "node" || (topLevel && tag == "modelInstance")) {
            desc = NodeDesc();
            desc.parentNodeName = frame.name;
            ok = readNode(child, desc) && ok;
            if (topLevel && state.hasNodesFrame) applyFrame(state.nodesTranslation, state.nodesRotation, state.nodesScale, desc);
            Frame inner{&child->getNodes(), desc.name, std::string(), Vector3(), 0};
            if (const NodePtr* track = findChild(*child, "trackTarget")) {
                inner.trackTarget = attributeOr(**track, "nodeName", std::string_view());
                if (inner.trackTarget.empty()) reportWarning(**track, "readNodes", "trackTarget without nodeName ignored");
                if (const NodePtr* offset = findChild(**track, "offset")) ok = readVector(*offset, inner.trackOffset) && ok;
            }
            emit(desc);
            stack.push_back(std::move(inner));  // `frame` is not used past this point
        } else if (!topLevel && isAttachmentTag(tag)) {
            ok = readAttachment(child, tag, frame.name, frame.trackTarget, frame.trackOffset) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::readNode(const NodePtr& node, NodeDesc& desc) {
    bool ok = true;
    const AttributeSet attributes(*node);
    readName(attributes, "node", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    // One pass over the children: the first of each kind counts, as in OGRE's loader.
    const NodePtr* position = nullptr;
    const NodePtr* rotation = nullptr;
    const NodePtr* quaternion = nullptr;
    const NodePtr* scale = nullptr;
    for (const NodePtr& child : node->getNodes()) {
        if (!child) continue;
        const std::string_view tag = child->getNameView();
        if (tag == "position") {
            if (position == nullptr) position = &child;
        } else if (tag == "rotation") {
            if (rotation == nullptr) rotation = &child;
        } else if (tag == "quaternion") {
            if (quaternion == nullptr) quaternion = &child;
        } else if (tag == "scale") {
            if (scale == nullptr) scale = &child;
        }
    }
    if (rotation == nullptr) rotation = quaternion;
    if (position != nullptr) ok = readPosition(*position, desc.position) && ok;
    if (rotation != nullptr) ok = readRotation(*rotation, desc.orientation) && ok;
    if (scale != nullptr) ok = readScale(*scale, desc.scale) && ok;
    return ok;
}

bool DotSceneParserV1::readAttachment(const NodePtr& element, std::string_view tag, const std::string& parentName,
                                      const std::string& trackTarget, const Vector3& trackOffset) {
    bool ok = true;
    if (tag == "entity") {
        EntityDesc& desc = state_->entity;  // renewed like the node record of readNodes()
        desc = EntityDesc();
        desc.parentNodeName = parentName;
        if (!readEntity(element, desc)) return false;
        emit(desc);
        return true;
    }
    // A 1.0 light or camera may carry its own offset from its node.
    Vector3 position;
    Quaternion rotation;
    if (const NodePtr* offset = findChild(*element, "position")) ok = readPosition(*offset, position) && ok;
    if (tag == "camera") {
        if (const NodePtr* turn = childOf(*element, "rotation", "quaternion")) ok = readRotation(*turn, rotation) && ok;
    }
    if (tag == "light") {
        LightDesc desc;
        ok = readLight(element, desc) && ok;
        desc.parentNodeName = parentName;
        if (position != Vector3() || !isIdentity(rotation)) {
            desc.parentNodeName = emitOffsetNode(parentName, desc.name, position, rotation);
        }
        emit(desc);
        return ok;
    }
    CameraDesc desc;
    desc.trackTarget = trackTarget;
    desc.trackOffset = trackOffset;
    ok = readCamera(element, desc) && ok;
    desc.parentNodeName = parentName;
    if (position != Vector3() || !isIdentity(rotation)) {
        desc.parentNodeName = emitOffsetNode(parentName, desc.name, position, rotation);
    }
    emit(desc);
    return ok;
}

std::string DotSceneParserV1::emitOffsetNode(const std::string& parentName, const std::string& base,
                                             const Vector3& position, const Quaternion& orientation) {
    NodeDesc node;
    node.name = generateName(base);
    node.graphicalName = node.name;
    node.parentNodeName = parentName;
    node.position = position;
    node.orientation = orientation;
    emit(node);
    return std::move(node.name);
}

bool DotSceneParserV1::readEntity(const NodePtr& entity, EntityDesc& desc) {
    const AttributeSet attributes(*entity);
    readName(attributes, "entity", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    const char* mesh = attributes.find("meshFile");
    if (mesh == nullptr) {
        reportError(*entity, "readEntity", "element 'entity' has no attribute 'meshFile'");
        return false;
    }
    desc.meshName.assign(mesh);
    if (const char* material = attributes.find("material")) {
        desc.materialName = material;
    } else if (const char* materialFile = attributes.find("materialFile")) {
        desc.materialName = materialFile;
    }
    readBool(attributes, "castShadows", desc.castShadows, "readEntity");
    return true;
}

bool DotSceneParserV1::readPosition(const NodePtr& position, Vector3& value) { return readVector(position, value); }

bool DotSceneParserV1::readScale(const NodePtr& scale, Vector3& value) {
    // A scale component that is not written stays 1: a zero would collapse the node.
    value = Vector3::kUnitScale;
    return readVector(scale, value);
}

bool DotSceneParserV1::readVector(const NodePtr& element, Vector3& value) {
    const AttributeSet attributes(*element);
    bool ok = readFloat(attributes, "x", value.x, "readVector");
    ok = readFloat(attributes, "y", value.y, "readVector") && ok;
    ok = readFloat(attributes, "z", value.z, "readVector") && ok;
    return ok;
}

bool DotSceneParserV1::readRotation(const NodePtr& rotation, Quaternion& orientation) {
    const char* const fn = "readRotation";
    const AttributeSet element(*rotation);
    auto has = [&element](const char* name) { return element.has(name); };
    bool ok = true;
    Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
    // The usual spelling first, each attribute looked up once.
    const char* const qw = element.find("qw");
    const char* const qx = element.find("qx");
    const char* const qy = element.find("qy");
    const char* const qz = element.find("qz");
    if (qw != nullptr || qx != nullptr || qy != nullptr || qz != nullptr) {
        ok = readFloatText(element, "qw", qw, q.w, fn) && ok;
        ok = readFloatText(element, "qx", qx, q.x, fn) && ok;
        ok = readFloatText(element, "qy", qy, q.y, fn) && ok;
        ok = readFloatText(element, "qz", qz, q.z, fn) && ok;
    } else if (has("angle")) {
        Vector3 axis;
        float angle = 0.0f;
        ok = readFloat(element, "axisX", axis.x, fn) && ok;
        ok = readFloat(element, "axisY", axis.y, fn) && ok;
        ok = readFloat(element, "axisZ", axis.z, fn) && ok;
        ok = readFloat(element, "angle", angle, fn) && ok;
        q = Quaternion::fromAxisAngle(axis, angle);
    } else if (has("angleX") || has("angleY") || has("angleZ")) {
        Vector3 angles;
        ok = readFloat(element, "angleX", angles.x, fn) && ok;
        ok = readFloat(element, "angleY", angles.y, fn) && ok;
        ok = readFloat(element, "angleZ", angles.z, fn) && ok;
        if (!state_->ogreMax) angles *= Math::fDeg2Rad;
        const Quaternion rx = Quaternion::fromAxisAngle(Vector3(1, 0, 0), angles.x);
        const Quaternion ry = Quaternion::fromAxisAngle(Vector3(0, 1, 0), angles.y);
        const Quaternion rz = Quaternion::fromAxisAngle(Vector3(0, 0, 1), angles.z);
        const char* written = element.find("order");
        std::string order = StringUtil::toLowerCase(written != nullptr ? written : "xyz");
        if (order.size() != 3 || order.find('x') == std::string::npos || order.find('y') == std::string::npos ||
            order.find('z') == std::string::npos) {
            reportWarning(*rotation, fn, "unknown rotation order '" + order + "'; using xyz");
            order = "xyz";
        }
        q = Quaternion::kIdentity;
        for (const char axis : order) q = q * (axis == 'x' ? rx : axis == 'y' ? ry : rz);
    } else if (has("w") || has("x") || has("y") || has("z")) {
        ok = readFloat(element, "w", q.w, fn) && ok;
        ok = readFloat(element, "x", q.x, fn) && ok;
        ok = readFloat(element, "y", q.y, fn) && ok;
        ok = readFloat(element, "z", q.z, fn) && ok;
    } else {
        q = Quaternion::kIdentity;
    }
    // Exporters write rounded components; an all-zero quaternion means "no rotation".
    orientation = q.normalisedCopy();
    return ok;
}

bool DotSceneParserV1::readLight(const NodePtr& light, LightDesc& desc) {
    const char* const fn = "readLight";
    const dom::INode& element = *light;
    const AttributeSet attributes(element);
    bool ok = true;
    readName(attributes, "light", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    const char* written = attributes.find("type");
    const std::string_view type = written != nullptr ? written : "point";
    if (equalsIgnoringCase(type, "point") || equalsIgnoringCase(type, "radpoint") || equalsIgnoringCase(type, "omni")) {
        desc.type = 0;
    } else if (equalsIgnoringCase(type, "directional") || equalsIgnoringCase(type, "sun")) {
        desc.type = 1;
    } else if (equalsIgnoringCase(type, "spot") || equalsIgnoringCase(type, "spotlight")) {
        desc.type = 2;
    } else {
        reportWarning(element, fn, "light type '" + std::string(type) + "' is read as a point light");
        desc.type = 0;
    }
    readBool(attributes, "visible", desc.visible, fn);
    if (attributes.has("castShadows")) {
        readBool(attributes, "castShadows", desc.castShadows, fn);
    } else {
        readBool(attributes, "shadow", desc.castShadows, fn);
    }
    if (const NodePtr* colour = childOf(element, "colourDiffuse", "colorDiffuse")) ok = readColour(*colour, desc.diffuseColour) && ok;
    if (const NodePtr* colour = childOf(element, "colourSpecular", "colorSpecular")) ok = readColour(*colour, desc.specularColour) && ok;
    if (const NodePtr* range = childOf(element, "lightRange", "spotLightRange")) ok = readLightRange(*range, desc) && ok;
    if (const NodePtr* attenuation = findChild(element, "lightAttenuation")) ok = readLightAttenuation(*attenuation, desc) && ok;
    // Lights shine down their node's -Z; older files give the direction in the node's frame.
    const NodePtr* direction = childOf(element, "normal", "direction");
    if (direction == nullptr) direction = findChild(element, "directionVector");
    if (direction != nullptr) {
        Vector3 value = desc.direction;
        ok = readVector(*direction, value) && ok;
        if (value != Vector3()) {
            desc.direction = value.normalisedCopy();
        } else {
            reportWarning(**direction, fn, "zero light direction ignored; the light shines down -Z");
        }
    }
    return ok;
}

bool DotSceneParserV1::readColour(const NodePtr& element, Color& colour) {
    const char* const fn = "readColour";
    Color value(0.0f, 0.0f, 0.0f, 1.0f);
    const AttributeSet attributes(*element);
    bool ok = readFloat(attributes, "r", value.r, fn);
    ok = readFloat(attributes, "g", value.g, fn) && ok;
    ok = readFloat(attributes, "b", value.b, fn) && ok;
    ok = readFloat(attributes, "a", value.a, fn) && ok;
    colour = value;
    return ok;
}

bool DotSceneParserV1::readLightRange(const NodePtr& range, LightDesc& desc) {
    const char* const fn = "readLightRange";
    const AttributeSet attributes(*range);
    bool ok = readFloat(attributes, "inner", desc.spotInnerAngle, fn);
    ok = readFloat(attributes, "outer", desc.spotOuterAngle, fn) && ok;
    ok = readFloat(attributes, "falloff", desc.spotFalloff, fn) && ok;
    // A full cone angle cannot exceed pi: larger values are degrees (older OGRE loaders).
    if (desc.spotOuterAngle > Math::fPi || desc.spotInnerAngle > Math::fPi) {
        desc.spotInnerAngle *= Math::fDeg2Rad;
        desc.spotOuterAngle *= Math::fDeg2Rad;
    }
    return ok;
}

bool DotSceneParserV1::readLightAttenuation(const NodePtr& attenuation, LightDesc& desc) {
    const char* const fn = "readLightAttenuation";
    const AttributeSet attributes(*attenuation);
    bool ok = readFloat(attributes, "range", desc.attenuationRange, fn);
    ok = readFloat(attributes, "constant", desc.attenuationConstant, fn) && ok;
    ok = readFloat(attributes, "linear", desc.attenuationLinear, fn) && ok;
    const char* quadratic = attributes.has("quadratic") ? "quadratic" : "quadric";
    ok = readFloat(attributes, quadratic, desc.attenuationQuadratic, fn) && ok;
    return ok;
}

bool DotSceneParserV1::readCamera(const NodePtr& camera, CameraDesc& desc) {
    const char* const fn = "readCamera";
    const dom::INode& element = *camera;
    const AttributeSet attributes(element);
    bool ok = true;
    readName(attributes, "camera", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    float fov = desc.fov * Math::fDeg2Rad;
    if (readFloat(attributes, "fov", fov, fn)) {
        // Files write radians; a value above pi can only be degrees.
        desc.fov = fov > Math::fPi ? fov : fov * Math::fRad2Deg;
    } else {
        ok = false;
    }
    ok = readFloat(attributes, "aspectRatio", desc.aspectRatio, fn) && ok;
    const char* projection = attributes.find("projectionType");
    if (projection == nullptr) projection = attributes.find("type");
    if (projection != nullptr) {
        if (equalsIgnoringCase(projection, "perspective")) {
            desc.projectionType = 1;
        } else if (equalsIgnoringCase(projection, "orthographic")) {
            desc.projectionType = 0;
        } else {
            reportWarning(element, fn, "projection type '" + std::string(projection) + "' is read as perspective");
            desc.projectionType = 1;
        }
    }
    // blender2ogre 0.5 writes the clipping twice, once per spelling; each adds what it has.
    for (const NodePtr& child : element.getNodes()) {
        if (child && child->getNameView() == "clipping") ok = readCameraClipping(child, desc) && ok;
    }
    // 1.0 files put the track target on the camera itself.
    if (const NodePtr* track = findChild(element, "trackTarget")) {
        desc.trackTarget = attributeOr(**track, "nodeName", std::string_view());
        if (desc.trackTarget.empty()) reportWarning(**track, fn, "trackTarget without nodeName ignored");
        desc.trackOffset = Vector3();
        if (const NodePtr* offset = findChild(**track, "offset")) ok = readVector(*offset, desc.trackOffset) && ok;
    }
    return ok;
}

bool DotSceneParserV1::readCameraClipping(const NodePtr& clipping, CameraDesc& desc) {
    const char* const fn = "readCameraClipping";
    const AttributeSet attributes(*clipping);
    const char* nearName = attributes.has("near") ? "near" : "nearPlaneDist";
    const char* farName = attributes.has("far") ? "far" : "farPlaneDist";
    bool ok = readFloat(attributes, nearName, desc.nearClipDistance, fn);
    ok = readFloat(attributes, farName, desc.farClipDistance, fn) && ok;
    return ok;
}

bool DotSceneParserV1::readFloat(const AttributeSet& attributes, const char* name, float& value,
                                 const char* function) {
    return readFloatText(attributes, name, attributes.find(name), value, function);
}

bool DotSceneParserV1::readFloatText(const AttributeSet& attributes, const char* name, const char* text,
                                     float& value, const char* function) {
    if (text == nullptr) return true;
    if (parseFloat(text, value)) return true;
    const dom::INode& element = attributes.element();
    reportError(element, function,
                "attribute '" + std::string(name) + "' of element '" + std::string(element.getNameView()) +
                    "' is not a number: \"" + text + "\"");
    return false;
}

void DotSceneParserV1::readBool(const AttributeSet& attributes, const char* name, bool& value, const char* function) {
    const char* text = attributes.find(name);
    if (text == nullptr || parseBool(text, value)) return;
    const dom::INode& element = attributes.element();
    reportWarning(element, function,
                  "attribute '" + std::string(name) + "' of element '" + std::string(element.getNameView()) +
                      "' is not a boolean: \"" + text + "\"; keeping " + (value ? "true" : "false"));
}

void DotSceneParserV1::readName(const AttributeSet& attributes, const std::string& base, std::string& name) {
    const char* written = attributes.find("name");
    if (written != nullptr && *written != '\0') {
        name.assign(written);
    } else {
        name = generateName(base);
    }
}

std::string DotSceneParserV1::generateName(const std::string& base) {
    LoadState& state = *state_;
    if (!state.takenNamesCollected) {
        // Collected once, on the first generated name: every name the file writes anywhere.
        state.takenNamesCollected = true;
        std::vector<const dom::INode*> pending{state.document.get()};
        while (!pending.empty()) {
            const dom::INode* element = pending.back();
            pending.pop_back();
            if (element == nullptr) continue;
            if (const char* name = element->findAttribute("name")) state.takenNames.insert(name);
            for (const NodePtr& child : element->getNodes()) pending.push_back(child.get());
        }
    }
    unsigned int& count = state.generatedCounts[base];
    for (;;) {
        std::string candidate = base + "#" + std::to_string(++count);
        if (state.takenNames.insert(candidate).second) return candidate;
    }
}

void DotSceneParserV1::reportError(const dom::INode& element, const char* function, const std::string& message) {
    state_->failed = true;
    auto& log = logging::logger::instance();
    if (!log.accepts(3)) return;
    std::ostringstream text;
    text << element.getFile() << ':' << element.getLine() << ": DotSceneParserV1::" << function << "(): " << message;
    log.log(3, kDomain, text.str());
}

void DotSceneParserV1::reportWarning(const dom::INode& element, const char* function, const std::string& message) {
    auto& log = logging::logger::instance();
    if (!log.accepts(4)) return;
    std::ostringstream text;
    text << element.getFile() << ':' << element.getLine() << ": DotSceneParserV1::" << function << "(): " << message;
    log.log(4, kDomain, text.str());
}

// Once a problem has been found no further record goes out; the walk goes on to report the rest.
void DotSceneParserV1::emit(const NodeDesc& desc) {
    if (!state_->failed) nodeSignal_(desc);
}

void DotSceneParserV1::emit(const EntityDesc& desc) {
    if (!state_->failed) entitySignal_(desc);
}

void DotSceneParserV1::emit(const CameraDesc& desc) {
    if (!state_->failed) cameraSignal_(desc);
}

void DotSceneParserV1::emit(const LightDesc& desc) {
    if (!state_->failed) lightSignal_(desc);
}

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
