#include <ovra/data/parser/dotscene/DotSceneParserV1.h>

#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/base/StringUtil.h>

#include <charconv>
#include <cmath>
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

// C-locale float with optional surrounding blanks and a leading '+'; false for anything else,
// for an overflow and for inf/nan.
bool parseFloat(const std::string& text, float& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && isSpace(*begin)) ++begin;
    while (end != begin && isSpace(end[-1])) --end;
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return false;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// true/false/yes/no/1/0, any case; false when the word is none of them.
bool parseBool(const std::string& text, bool& out) {
    const std::string word = StringUtil::toLowerCase(text);
    if (word == "true" || word == "yes" || word == "1") {
        out = true;
        return true;
    }
    if (word == "false" || word == "no" || word == "0") {
        out = false;
        return true;
    }
    return false;
}

bool isAttachmentTag(std::string_view tag) { return tag == "entity" || tag == "light" || tag == "camera"; }

// The first child called `first`, else the first called `second` (spelling variants).
SharedPtr<dom::INode> childOf(const SharedPtr<dom::INode>& element, const char* first, const char* second = nullptr) {
    SharedPtr<dom::INode> child = element->getNodeByName(first);
    if (!child && second != nullptr) child = element->getNodeByName(second);
    return child;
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
    if (document->getName() != "scene") {
        reportError(document, "load",
                    "not a dotScene document: the root element is '" + document->getName() + "', not 'scene'");
        state_->document.reset();
        return false;
    }
    const bool ok = readScene(document) && !state_->failed;
    state_->document.reset();
    return ok;
}

bool DotSceneParserV1::readScene(const NodePtr& scene) {
    const std::string version = scene->getAttribute("formatVersion", "");
    if (!version.empty() && version[0] != '1') {
        reportWarning(scene, "readScene", "format version '" + version + "' is not 1.x; reading it as 1.1");
    }
    state_->ogreMax = scene->hasAttribute("ogreMaxVersion");
    bool ok = true;
    for (const NodePtr& child : scene->getNodes()) {
        if (!child) continue;
        const std::string tag = child->getName();
        if (tag == "nodes") {
            ok = readNodes(child) && ok;
        } else if (tag == "light" || tag == "camera") {
            ok = readAttachment(child, tag, ROOT_NODE_NAME, std::string(), Vector3()) && ok;
        } else if (tag == "environment") {
            // OGRE also accepts a scene-level camera or light inside the environment.
            for (const NodePtr& item : child->getNodes()) {
                if (!item) continue;
                const std::string itemTag = item->getName();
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
    if (const NodePtr position = nodes->getNodeByName("position")) ok = readPosition(position, state.nodesTranslation) && ok;
    if (const NodePtr rotation = childOf(nodes, "rotation", "quaternion")) {
        ok = readRotation(rotation, state.nodesRotation) && ok;
    }
    if (const NodePtr scale = nodes->getNodeByName("scale")) ok = readScale(scale, state.nodesScale) && ok;
    state.hasNodesFrame = state.nodesTranslation != Vector3() || !isIdentity(state.nodesRotation) ||
                          state.nodesScale != Vector3::kUnitScale;

    // Depth-first walk with an explicit stack, so that no nesting depth can exhaust the call stack.
    // Each node's record is emitted before anything found inside it; siblings keep document order.
    struct Frame {
        NodePtr element;
        std::string name;
        std::string trackTarget;  // a node-level trackTarget applies to the node's cameras
        Vector3 trackOffset;
        std::size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{nodes, ROOT_NODE_NAME, std::string(), Vector3(), 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const dom::INode::NodeList& children = frame.element->getNodes();
        if (frame.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        const NodePtr& child = children[frame.next++];
        if (!child) continue;
        const std::string name = child->getName();
        const std::string_view tag = name;  // compares lengths first
        const bool topLevel = stack.size() == 1;
        if (tag == "node" || (topLevel && tag == "modelInstance")) {
            NodeDesc desc;
            desc.parentNodeName = frame.name;
            ok = readNode(child, desc) && ok;
            if (topLevel && state.hasNodesFrame) applyFrame(state.nodesTranslation, state.nodesRotation, state.nodesScale, desc);
            Frame inner{child, desc.name, std::string(), Vector3(), 0};
            if (const NodePtr track = child->getNodeByName("trackTarget")) {
                inner.trackTarget = track->getAttribute("nodeName", "");
                if (inner.trackTarget.empty()) reportWarning(track, "readNodes", "trackTarget without nodeName ignored");
                if (const NodePtr offset = track->getNodeByName("offset")) ok = readVector(offset, inner.trackOffset) && ok;
            }
            emit(std::move(desc));
            stack.push_back(std::move(inner));  // `frame` is not used past this point
        } else if (!topLevel && isAttachmentTag(tag)) {
            ok = readAttachment(child, name, frame.name, frame.trackTarget, frame.trackOffset) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::readNode(const NodePtr& node, NodeDesc& desc) {
    bool ok = true;
    desc.name = readName(node, "node");
    desc.id = node->getAttribute("id", "");
    desc.graphicalName = desc.name;
    // One pass over the children: the first of each kind counts, as in OGRE's loader.
    NodePtr position, rotation, quaternion, scale;
    for (const NodePtr& child : node->getNodes()) {
        if (!child) continue;
        const std::string name = child->getName();
        const std::string_view tag = name;  // compares lengths first
        if (tag == "position") {
            if (!position) position = child;
        } else if (tag == "rotation") {
            if (!rotation) rotation = child;
        } else if (tag == "quaternion") {
            if (!quaternion) quaternion = child;
        } else if (tag == "scale") {
            if (!scale) scale = child;
        }
    }
    if (!rotation) rotation = quaternion;
    if (position) ok = readPosition(position, desc.position) && ok;
    if (rotation) ok = readRotation(rotation, desc.orientation) && ok;
    if (scale) ok = readScale(scale, desc.scale) && ok;
    return ok;
}

bool DotSceneParserV1::readAttachment(const NodePtr& element, const std::string& tag, const std::string& parentName,
                                      const std::string& trackTarget, const Vector3& trackOffset) {
    bool ok = true;
    if (tag == "entity") {
        EntityDesc desc;
        desc.parentNodeName = parentName;
        if (!readEntity(element, desc)) return false;
        emit(std::move(desc));
        return true;
    }
    // A 1.0 light or camera may carry its own offset from its node.
    Vector3 position;
    Quaternion rotation;
    if (const NodePtr offset = element->getNodeByName("position")) ok = readPosition(offset, position) && ok;
    if (tag == "camera") {
        if (const NodePtr turn = childOf(element, "rotation", "quaternion")) ok = readRotation(turn, rotation) && ok;
    }
    if (tag == "light") {
        LightDesc desc;
        ok = readLight(element, desc) && ok;
        desc.parentNodeName = parentName;
        if (position != Vector3() || !isIdentity(rotation)) {
            desc.parentNodeName = emitOffsetNode(parentName, desc.name, position, rotation);
        }
        emit(std::move(desc));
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
    emit(std::move(desc));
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
    std::string name = node.name;
    emit(std::move(node));
    return name;
}

bool DotSceneParserV1::readEntity(const NodePtr& entity, EntityDesc& desc) {
    desc.name = readName(entity, "entity");
    desc.id = entity->getAttribute("id", "");
    desc.graphicalName = desc.name;
    if (!entity->hasAttribute("meshFile")) {
        reportError(entity, "readEntity", "element 'entity' has no attribute 'meshFile'");
        return false;
    }
    desc.meshName = entity->getAttribute("meshFile", "");
    desc.materialName = entity->getAttribute("material", entity->getAttribute("materialFile", ""));
    readBool(entity, "castShadows", desc.castShadows, "readEntity");
    return true;
}

bool DotSceneParserV1::readPosition(const NodePtr& position, Vector3& value) { return readVector(position, value); }

bool DotSceneParserV1::readScale(const NodePtr& scale, Vector3& value) {
    // A scale component that is not written stays 1: a zero would collapse the node.
    value = Vector3::kUnitScale;
    return readVector(scale, value);
}

bool DotSceneParserV1::readVector(const NodePtr& element, Vector3& value) {
    bool ok = readFloat(element, "x", value.x, "readVector");
    ok = readFloat(element, "y", value.y, "readVector") && ok;
    ok = readFloat(element, "z", value.z, "readVector") && ok;
    return ok;
}

bool DotSceneParserV1::readRotation(const NodePtr& rotation, Quaternion& orientation) {
    const char* const fn = "readRotation";
    bool ok = true;
    Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
    if (rotation->hasAttribute("qw") || rotation->hasAttribute("qx") || rotation->hasAttribute("qy") ||
        rotation->hasAttribute("qz")) {
        ok = readFloat(rotation, "qw", q.w, fn) && ok;
        ok = readFloat(rotation, "qx", q.x, fn) && ok;
        ok = readFloat(rotation, "qy", q.y, fn) && ok;
        ok = readFloat(rotation, "qz", q.z, fn) && ok;
    } else if (rotation->hasAttribute("angle")) {
        Vector3 axis;
        float angle = 0.0f;
        ok = readFloat(rotation, "axisX", axis.x, fn) && ok;
        ok = readFloat(rotation, "axisY", axis.y, fn) && ok;
        ok = readFloat(rotation, "axisZ", axis.z, fn) && ok;
        ok = readFloat(rotation, "angle", angle, fn) && ok;
        q = Quaternion::fromAxisAngle(axis, angle);
    } else if (rotation->hasAttribute("angleX") || rotation->hasAttribute("angleY") ||
               rotation->hasAttribute("angleZ")) {
        Vector3 angles;
        ok = readFloat(rotation, "angleX", angles.x, fn) && ok;
        ok = readFloat(rotation, "angleY", angles.y, fn) && ok;
        ok = readFloat(rotation, "angleZ", angles.z, fn) && ok;
        if (!state_->ogreMax) angles *= Math::fDeg2Rad;
        const Quaternion rx = Quaternion::fromAxisAngle(Vector3(1, 0, 0), angles.x);
        const Quaternion ry = Quaternion::fromAxisAngle(Vector3(0, 1, 0), angles.y);
        const Quaternion rz = Quaternion::fromAxisAngle(Vector3(0, 0, 1), angles.z);
        std::string order = StringUtil::toLowerCase(rotation->getAttribute("order", "xyz"));
        if (order.size() != 3 || order.find('x') == std::string::npos || order.find('y') == std::string::npos ||
            order.find('z') == std::string::npos) {
            reportWarning(rotation, fn, "unknown rotation order '" + order + "'; using xyz");
            order = "xyz";
        }
        q = Quaternion::kIdentity;
        for (const char axis : order) q = q * (axis == 'x' ? rx : axis == 'y' ? ry : rz);
    } else if (rotation->hasAttribute("w") || rotation->hasAttribute("x") || rotation->hasAttribute("y") ||
               rotation->hasAttribute("z")) {
        ok = readFloat(rotation, "w", q.w, fn) && ok;
        ok = readFloat(rotation, "x", q.x, fn) && ok;
        ok = readFloat(rotation, "y", q.y, fn) && ok;
        ok = readFloat(rotation, "z", q.z, fn) && ok;
    } else {
        q = Quaternion::kIdentity;
    }
    // Exporters write rounded components; an all-zero quaternion means "no rotation".
    orientation = q.normalisedCopy();
    return ok;
}

bool DotSceneParserV1::readLight(const NodePtr& light, LightDesc& desc) {
    const char* const fn = "readLight";
    bool ok = true;
    desc.name = readName(light, "light");
    desc.id = light->getAttribute("id", "");
    desc.graphicalName = desc.name;
    const std::string type = StringUtil::toLowerCase(light->getAttribute("type", "point"));
    if (type == "point" || type == "radpoint" || type == "omni") {
        desc.type = 0;
    } else if (type == "directional" || type == "sun") {
        desc.type = 1;
    } else if (type == "spot" || type == "spotlight") {
        desc.type = 2;
    } else {
        reportWarning(light, fn, "light type '" + light->getAttribute("type", "") + "' is read as a point light");
        desc.type = 0;
    }
    readBool(light, "visible", desc.visible, fn);
    if (light->hasAttribute("castShadows")) {
        readBool(light, "castShadows", desc.castShadows, fn);
    } else {
        readBool(light, "shadow", desc.castShadows, fn);
    }
    if (const NodePtr colour = childOf(light, "colourDiffuse", "colorDiffuse")) ok = readColour(colour, desc.diffuseColour) && ok;
    if (const NodePtr colour = childOf(light, "colourSpecular", "colorSpecular")) ok = readColour(colour, desc.specularColour) && ok;
    if (const NodePtr range = childOf(light, "lightRange", "spotLightRange")) ok = readLightRange(range, desc) && ok;
    if (const NodePtr attenuation = light->getNodeByName("lightAttenuation")) ok = readLightAttenuation(attenuation, desc) && ok;
    // Lights shine down their node's -Z; older files give the direction in the node's frame.
    NodePtr direction = childOf(light, "normal", "direction");
    if (!direction) direction = light->getNodeByName("directionVector");
    if (direction) {
        Vector3 value = desc.direction;
        ok = readVector(direction, value) && ok;
        if (value != Vector3()) {
            desc.direction = value.normalisedCopy();
        } else {
            reportWarning(direction, fn, "zero light direction ignored; the light shines down -Z");
        }
    }
    return ok;
}

bool DotSceneParserV1::readColour(const NodePtr& element, Color& colour) {
    const char* const fn = "readColour";
    Color value(0.0f, 0.0f, 0.0f, 1.0f);
    bool ok = readFloat(element, "r", value.r, fn);
    ok = readFloat(element, "g", value.g, fn) && ok;
    ok = readFloat(element, "b", value.b, fn) && ok;
    ok = readFloat(element, "a", value.a, fn) && ok;
    colour = value;
    return ok;
}

bool DotSceneParserV1::readLightRange(const NodePtr& range, LightDesc& desc) {
    const char* const fn = "readLightRange";
    bool ok = readFloat(range, "inner", desc.spotInnerAngle, fn);
    ok = readFloat(range, "outer", desc.spotOuterAngle, fn) && ok;
    ok = readFloat(range, "falloff", desc.spotFalloff, fn) && ok;
    // A full cone angle cannot exceed pi: larger values are degrees (older OGRE loaders).
    if (desc.spotOuterAngle > Math::fPi || desc.spotInnerAngle > Math::fPi) {
        desc.spotInnerAngle *= Math::fDeg2Rad;
        desc.spotOuterAngle *= Math::fDeg2Rad;
    }
    return ok;
}

bool DotSceneParserV1::readLightAttenuation(const NodePtr& attenuation, LightDesc& desc) {
    const char* const fn = "readLightAttenuation";
    bool ok = readFloat(attenuation, "range", desc.attenuationRange, fn);
    ok = readFloat(attenuation, "constant", desc.attenuationConstant, fn) && ok;
    ok = readFloat(attenuation, "linear", desc.attenuationLinear, fn) && ok;
    const char* quadratic = attenuation->hasAttribute("quadratic") ? "quadratic" : "quadric";
    ok = readFloat(attenuation, quadratic, desc.attenuationQuadratic, fn) && ok;
    return ok;
}

bool DotSceneParserV1::readCamera(const NodePtr& camera, CameraDesc& desc) {
    const char* const fn = "readCamera";
    bool ok = true;
    desc.name = readName(camera, "camera");
    desc.id = camera->getAttribute("id", "");
    desc.graphicalName = desc.name;
    float fov = desc.fov * Math::fDeg2Rad;
    if (readFloat(camera, "fov", fov, fn)) {
        // Files write radians; a value above pi can only be degrees.
        desc.fov = fov > Math::fPi ? fov : fov * Math::fRad2Deg;
    } else {
        ok = false;
    }
    ok = readFloat(camera, "aspectRatio", desc.aspectRatio, fn) && ok;
    const char* projectionName = camera->hasAttribute("projectionType") ? "projectionType" : "type";
    if (camera->hasAttribute(projectionName)) {
        const std::string projection = StringUtil::toLowerCase(camera->getAttribute(projectionName, ""));
        if (projection == "perspective") {
            desc.projectionType = 1;
        } else if (projection == "orthographic") {
            desc.projectionType = 0;
        } else {
            reportWarning(camera, fn,
                          "projection type '" + camera->getAttribute(projectionName, "") + "' is read as perspective");
            desc.projectionType = 1;
        }
    }
    // blender2ogre 0.5 writes the clipping twice, once per spelling; each adds what it has.
    for (const NodePtr& child : camera->getNodes()) {
        if (child && child->getName() == "clipping") ok = readCameraClipping(child, desc) && ok;
    }
    // 1.0 files put the track target on the camera itself.
    if (const NodePtr track = camera->getNodeByName("trackTarget")) {
        desc.trackTarget = track->getAttribute("nodeName", "");
        if (desc.trackTarget.empty()) reportWarning(track, fn, "trackTarget without nodeName ignored");
        desc.trackOffset = Vector3();
        if (const NodePtr offset = track->getNodeByName("offset")) ok = readVector(offset, desc.trackOffset) && ok;
    }
    return ok;
}

bool DotSceneParserV1::readCameraClipping(const NodePtr& clipping, CameraDesc& desc) {
    const char* const fn = "readCameraClipping";
    const char* nearName = clipping->hasAttribute("near") ? "near" : "nearPlaneDist";
    const char* farName = clipping->hasAttribute("far") ? "far" : "farPlaneDist";
    bool ok = readFloat(clipping, nearName, desc.nearClipDistance, fn);
    ok = readFloat(clipping, farName, desc.farClipDistance, fn) && ok;
    return ok;
}

bool DotSceneParserV1::readFloat(const NodePtr& element, const char* name, float& value, const char* function) {
    static const std::string kNoText;
    // One lookup for the usual case; only an empty text needs a second to tell "" from absent.
    const std::string text = element->getAttribute(name, kNoText);
    if (text.empty() && !element->hasAttribute(name)) return true;
    if (parseFloat(text, value)) return true;
    reportError(element, function,
                "attribute '" + std::string(name) + "' of element '" + element->getName() + "' is not a number: \"" +
                    text + "\"");
    return false;
}

void DotSceneParserV1::readBool(const NodePtr& element, const char* name, bool& value, const char* function) {
    if (!element->hasAttribute(name)) return;
    const std::string text = element->getAttribute(name, "");
    if (parseBool(text, value)) return;
    reportWarning(element, function,
                  "attribute '" + std::string(name) + "' of element '" + element->getName() +
                      "' is not a boolean: \"" + text + "\"; keeping " + (value ? "true" : "false"));
}

std::string DotSceneParserV1::readName(const NodePtr& element, const std::string& base) {
    std::string name = element->getAttribute("name", "");
    if (!name.empty()) return name;
    return generateName(base);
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
            if (element->hasAttribute("name")) state.takenNames.insert(element->getAttribute("name", ""));
            for (const NodePtr& child : element->getNodes()) pending.push_back(child.get());
        }
    }
    unsigned int& count = state.generatedCounts[base];
    for (;;) {
        std::string candidate = base + "#" + std::to_string(++count);
        if (state.takenNames.insert(candidate).second) return candidate;
    }
}

void DotSceneParserV1::reportError(const NodePtr& element, const char* function, const std::string& message) {
    state_->failed = true;
    auto& log = logging::logger::instance();
    if (!log.accepts(3)) return;
    std::ostringstream text;
    text << element->getFile() << ':' << element->getLine() << ": DotSceneParserV1::" << function << "(): " << message;
    log.log(3, kDomain, text.str());
}

void DotSceneParserV1::reportWarning(const NodePtr& element, const char* function, const std::string& message) {
    auto& log = logging::logger::instance();
    if (!log.accepts(4)) return;
    std::ostringstream text;
    text << element->getFile() << ':' << element->getLine() << ": DotSceneParserV1::" << function << "(): " << message;
    log.log(4, kDomain, text.str());
}

// Once a problem has been found no further record goes out; the walk goes on to report the rest.
void DotSceneParserV1::emit(NodeDesc&& desc) {
    if (!state_->failed) nodeSignal_(std::move(desc));
}

void DotSceneParserV1::emit(EntityDesc&& desc) {
    if (!state_->failed) entitySignal_(std::move(desc));
}

void DotSceneParserV1::emit(CameraDesc&& desc) {
    if (!state_->failed) cameraSignal_(std::move(desc));
}

void DotSceneParserV1::emit(LightDesc&& desc) {
    if (!state_->failed) lightSignal_(std::move(desc));
}

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
