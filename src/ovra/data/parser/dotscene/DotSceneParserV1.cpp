#include <ovra/data/parser/dotscene/DotSceneParserV1.h>

#include <ovra/base/Diagnostic.h>
#include <ovra/base/Math.h>
#include <ovra/base/StringUtil.h>
#include <ovra/data/parser/detail/AttributeSet.h>
#include <ovra/data/parser/detail/ElementReader.h>
#include <ovra/data/parser/detail/ValueParsing.h>

#include <charconv>
#include <deque>
#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace dotscene {
namespace {

const char* const kDomain = "loader.dotscene";

using detail::AttributeSet;
using detail::ElementReader;
using detail::equalsIgnoringCase;
using FunctionScope = detail::ElementReader::FunctionScope;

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
    using Record = std::variant<NodeDesc, EntityDesc, CameraDesc, LightDesc>;

    SharedPtr<dom::INode> document;
    ElementReader reader{kDomain, "DotSceneParserV1"};
    // What the walk found, fired once the whole document has been read without an error.
    std::deque<Record> records;  // a deque: records are filled in place and never move
    bool ogreMax = false;  // angleX/Y/Z are radians in OgreMax files
    bool hasNodesFrame = false;
    Vector3 nodesTranslation;
    Quaternion nodesRotation;
    Vector3 nodesScale = Vector3::kUnitScale;
    // Every name written in the file plus those generated so far; filled on first need.
    std::unordered_set<std::string> takenNames;
    bool takenNamesCollected = false;
    std::unordered_map<std::string, unsigned int> generatedCounts;  // last number used per base
    SceneDesc scene;    // fired before the other records
};

DotSceneParserV1::DotSceneParserV1() : state_(new LoadState) {}
DotSceneParserV1::~DotSceneParserV1() = default;

Version DotSceneParserV1::getVersion() const { return Version(1, 1, 0); }

void DotSceneParserV1::reset() { state_.reset(new LoadState); }

bool DotSceneParserV1::load(const SharedPtr<dom::INode>& document) {
    reset();
    // No document: whoever failed to read the file has reported why.
    if (!document) return false;
    state_->document = document;
    bool ok = false;
    {
        ElementReader& reader = state_->reader;
        const FunctionScope reporting(reader, "load");
        if (document->getNameView() != "scene") {
            reader.error(*document, "not a dotScene document: the root element is <" + document->getName() +
                                        ">, not <scene>");
        } else {
            ok = readScene(document) && reader.errorCount() == 0;
        }
    }
    state_->document.reset();
    if (ok) fireRecords();  // may reset() the state: a slot may load again
    state_->records.clear();
    return ok;
}

void DotSceneParserV1::fireRecords() {
    // Moved out first: a slot may call load() on this parser again.
    std::deque<LoadState::Record> records;
    records.swap(state_->records);
    const SceneDesc scene = std::move(state_->scene);
    sceneSignal_(scene);
    for (const LoadState::Record& record : records) {
        switch (record.index()) {
        case 0: nodeSignal_(std::get<0>(record)); break;
        case 1: entitySignal_(std::get<1>(record)); break;
        case 2: cameraSignal_(std::get<2>(record)); break;
        case 3: lightSignal_(std::get<3>(record)); break;
        default: break;
        }
    }
}

bool DotSceneParserV1::readScene(const NodePtr& scene) {
    const FunctionScope reporting(state_->reader, "readScene");
    const std::string_view version = attributeOr(*scene, "formatVersion", std::string_view());
    if (!version.empty() && version[0] != '1') {
        state_->reader.warning(*scene, "format version '" + std::string(version) + "' is not 1.x; reading it as 1.1");
    }
    state_->ogreMax = scene->findAttribute("ogreMaxVersion") != nullptr;
    readUserData(*scene, state_->scene.userData);
    bool ok = true;
    for (const NodePtr& child : scene->getNodes()) {
        if (!child) continue;
        const std::string_view tag = child->getNameView();
        if (tag == "nodes") {
            ok = readNodes(child) && ok;
        } else if (tag == "light" || tag == "camera") {
            ok = readAttachment(child, tag, ROOT_NODE_NAME, std::string(), Vector3()) && ok;
        } else if (tag == "environment") {
            ok = readEnvironment(child) && ok;
        } else if (tag == "externals") {
            readExternals(*child);
        }
    }
    return ok;
}

bool DotSceneParserV1::readEnvironment(const NodePtr& environment) {
    const FunctionScope reporting(state_->reader, "readEnvironment");
    SceneDesc& scene = state_->scene;
    bool ok = true;
    for (const NodePtr& item : environment->getNodes()) {
        if (!item) continue;
        const std::string_view tag = item->getNameView();
        if (tag == "colourAmbient" || tag == "colorAmbient") {
            Color colour;
            if (readColour(item, colour)) {
                scene.ambientColour = colour;
            } else {
                ok = false;
            }
        } else if (tag == "colourBackground" || tag == "colorBackground") {
            Color colour;
            if (readColour(item, colour)) {
                scene.backgroundColour = colour;
            } else {
                ok = false;
            }
        } else if (tag == "fog") {
            graphics::Fog fog;
            if (readFog(*item, *environment, fog)) {
                scene.fog = fog;
            } else {
                ok = false;
            }
        } else if (tag == "light" || tag == "camera") {
            // OGRE also accepts a scene-level camera or light inside the environment.
            ok = readAttachment(item, tag, ROOT_NODE_NAME, std::string(), Vector3()) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::readFog(const dom::INode& fog, const dom::INode& environment, graphics::Fog& result) {
    ElementReader& reader = state_->reader;
    const AttributeSet attributes(fog);
    using Mode = graphics::Fog::Mode;
    const char* written = attributes.find("mode");
    const std::string_view mode = written != nullptr ? written : "none";
    if (equalsIgnoringCase(mode, "none") || mode == "0") {
        result.mode = Mode::None;
    } else if (equalsIgnoringCase(mode, "exp") || mode == "1") {
        result.mode = Mode::Exponential;
    } else if (equalsIgnoringCase(mode, "exp2") || mode == "2") {
        result.mode = Mode::ExponentialSquared;
    } else if (equalsIgnoringCase(mode, "linear") || mode == "3") {
        result.mode = Mode::Linear;
    } else {
        reader.warning(fog, "fog mode '" + std::string(mode) + "' is read as no fog");
        result.mode = Mode::None;
    }
    // The format's names first, then the ones OGRE's own loader reads.
    bool ok = reader.readFloat(attributes, attributes.has("expDensity") ? "expDensity" : "density", result.density);
    ok = reader.readFloat(attributes, attributes.has("linearStart") ? "linearStart" : "start", result.start) && ok;
    ok = reader.readFloat(attributes, attributes.has("linearEnd") ? "linearEnd" : "end", result.end) && ok;
    if (const NodePtr* colour = childOf(fog, "colourDiffuse", "colour")) {
        ok = readColour(*colour, result.colour) && ok;
    } else if (attributes.has("colourR") || attributes.has("colourG") || attributes.has("colourB")) {
        ok = reader.readFloat(attributes, "colourR", result.colour.r) && ok;
        ok = reader.readFloat(attributes, "colourG", result.colour.g) && ok;
        ok = reader.readFloat(attributes, "colourB", result.colour.b) && ok;
    }
    // OgreMax writes the linear range as fractions of the environment's far clipping distance.
    const NodePtr* clipping = findChild(environment, "clipping");
    if (ok && clipping != nullptr && result.start <= 1.0f && result.end <= 1.0f) {
        float far = 0.0f;
        ok = reader.readFloat(AttributeSet(**clipping), "far", far);
        if (far > 0.0f) {
            result.start *= far;
            result.end *= far;
        }
    }
    return ok;
}

void DotSceneParserV1::readExternals(const dom::INode& externals) {
    const FunctionScope reporting(state_->reader, "readExternals");
    for (const NodePtr& item : externals.getNodes()) {
        if (!item || item->getNameView() != "item") continue;
        const std::string_view type = attributeOr(*item, "type", std::string_view());
        bool listed = false;
        for (const NodePtr& file : item->getNodes()) {
            if (!file || file->getNameView() != "file") continue;
            const char* name = file->findAttribute("name");
            if (name == nullptr || *name == '\0') {
                state_->reader.warning(*file, "<file> without a name ignored");
                continue;
            }
            state_->scene.externals.push_back(ExternalDesc{std::string(type), name});
            listed = true;
        }
        if (!listed) state_->reader.warning(*item, "<item> of <externals> names no file; ignored");
    }
}

void DotSceneParserV1::readUserData(const dom::INode& element, UserData& userData) {
    const FunctionScope reporting(state_->reader, "readUserData");
    ElementReader& reader = state_->reader;
    // A property's type as the four the format knows; anything else is text.
    auto typeOf = [](const char* written) -> std::string {
        const std::string_view type = written != nullptr ? written : "str";
        for (const char* known : {"bool", "float", "int", "str"}) {
            if (equalsIgnoringCase(type, known)) return known;
        }
        return "str";
    };
    auto add = [&](const dom::INode& property, const char* valueName) {
        const char* name = property.findAttribute("name");
        const char* value = property.findAttribute(valueName);
        if (name == nullptr || value == nullptr) {
            reader.warning(property, "<" + property.getName() + "> needs 'name' and '" + valueName + "'; ignored");
            return;
        }
        userData.push_back(UserProperty{name, typeOf(property.findAttribute("type")), value});
    };
    for (const NodePtr& child : element.getNodes()) {
        if (!child) continue;
        const std::string_view tag = child->getNameView();
        if (tag == "userData") {
            bool properties = false;
            for (const NodePtr& property : child->getNodes()) {
                if (!property || property->getNameView() != "property") continue;
                add(*property, "data");
                properties = true;
            }
            // Older exporters put a payload of their own (often XML in CDATA) in the element's text.
            std::string text = properties ? std::string() : child->getText();
            const auto first = text.find_first_not_of(" \t\r\n");
            if (first != std::string::npos) {
                text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
                userData.push_back(UserProperty{std::string(), "text", std::move(text)});
            }
        } else if (tag == "userDataReference") {
            if (const char* id = child->findAttribute("id")) {
                userData.push_back(UserProperty{"userDataReference", "reference", id});
            } else {
                reader.warning(*child, "<userDataReference> without an id ignored");
            }
        } else if (tag == "user_data") {
            add(*child, "value");
        }
    }
}

bool DotSceneParserV1::readLookTarget(const dom::INode& lookTarget, LookTarget& target) {
    ElementReader& reader = state_->reader;
    const AttributeSet attributes(lookTarget);
    target = LookTarget();
    target.given = true;
    target.line = lookTarget.getLine();
    target.column = lookTarget.getColumn();
    if (const char* node = attributes.find("nodeName")) target.nodeName = node;
    if (const char* space = attributes.find("relativeTo")) {
        if (equalsIgnoringCase(space, "local")) {
            target.relativeTo = LookTarget::Space::Local;
        } else if (equalsIgnoringCase(space, "world")) {
            target.relativeTo = LookTarget::Space::World;
        } else if (!equalsIgnoringCase(space, "parent")) {
            reader.warning(lookTarget, "relativeTo '" + std::string(space) + "' is read as parent");
        }
    }
    bool ok = true;
    if (const NodePtr* position = findChild(lookTarget, "position")) ok = readVector(*position, target.position) && ok;
    if (const NodePtr* direction = findChild(lookTarget, "localDirection")) {
        Vector3 value = target.localDirection;
        if (!readVector(*direction, value)) {
            ok = false;
        } else if (value != Vector3()) {
            target.localDirection = value.normalisedCopy();
        } else {
            reader.warning(**direction, "zero localDirection ignored; the node's -Z looks at the target");
        }
    }
    return ok;
}

void DotSceneParserV1::readSubEntities(const dom::INode& subEntities, EntityDesc& desc) {
    ElementReader& reader = state_->reader;
    for (const NodePtr& sub : subEntities.getNodes()) {
        if (!sub || sub->getNameView() != "subentity") continue;
        const char* index = sub->findAttribute("index");
        const char* material = sub->findAttribute("materialName");
        std::size_t value = 0;
        const char* end = index == nullptr ? nullptr : index + std::strlen(index);
        const auto parsed = index == nullptr ? std::from_chars_result{nullptr, std::errc::invalid_argument}
                                             : std::from_chars(index, end, value);
        if (parsed.ec != std::errc() || parsed.ptr != end) {
            reader.warning(*sub, "<subentity> needs an 'index' of 0 or more; ignored");
            continue;
        }
        if (material == nullptr || *material == '\0') {
            reader.warning(*sub, "<subentity> without a 'materialName' ignored");
            continue;
        }
        desc.subEntities.push_back(SubEntityDesc{value, material});
    }
}

bool DotSceneParserV1::readNodes(const NodePtr& nodes) {
    const FunctionScope reporting(state_->reader, "readNodes");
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
            // Read straight into the kept record: nothing else is kept until it is complete.
            NodeDesc& desc = std::get<NodeDesc>(state.records.emplace_back(std::in_place_type<NodeDesc>));
            desc.parentNodeName = frame.name;
            ok = readNode(child, desc) && ok;
            if (topLevel && state.hasNodesFrame) applyFrame(state.nodesTranslation, state.nodesRotation, state.nodesScale, desc);
            Frame inner{&child->getNodes(), desc.name, std::string(), Vector3(), 0};
            if (const NodePtr* track = findChild(*child, "trackTarget")) {
                inner.trackTarget = attributeOr(**track, "nodeName", std::string_view());
                if (inner.trackTarget.empty()) state_->reader.warning(**track, "trackTarget without nodeName ignored");
                if (const NodePtr* offset = findChild(**track, "offset")) ok = readVector(*offset, inner.trackOffset) && ok;
            }
            stack.push_back(std::move(inner));  // `frame` is not used past this point
        } else if (!topLevel && isAttachmentTag(tag)) {
            ok = readAttachment(child, tag, frame.name, frame.trackTarget, frame.trackOffset) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::readNode(const NodePtr& node, NodeDesc& desc) {
    desc.line = node->getLine();
    desc.column = node->getColumn();
    bool ok = true;
    const AttributeSet attributes(*node);
    readName(attributes.find("name"), "node", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    // One pass over the children: the first of each kind counts, as in OGRE's loader.
    const NodePtr* position = nullptr;
    const NodePtr* rotation = nullptr;
    const NodePtr* quaternion = nullptr;
    const NodePtr* scale = nullptr;
    const NodePtr* lookTarget = nullptr;
    bool userData = false;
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
        } else if (tag == "lookTarget") {
            if (lookTarget == nullptr) lookTarget = &child;
        } else if (tag == "userData" || tag == "userDataReference" || tag == "user_data") {
            userData = true;
        }
    }
    if (rotation == nullptr) rotation = quaternion;
    if (position != nullptr) ok = readPosition(*position, desc.position) && ok;
    if (rotation != nullptr) ok = readRotation(*rotation, desc.orientation) && ok;
    if (scale != nullptr) ok = readScale(*scale, desc.scale) && ok;
    if (lookTarget != nullptr) ok = readLookTarget(**lookTarget, desc.lookTarget) && ok;
    if (userData) readUserData(*node, desc.userData);
    return ok;
}

bool DotSceneParserV1::readAttachment(const NodePtr& element, std::string_view tag, const std::string& parentName,
                                      const std::string& trackTarget, const Vector3& trackOffset) {
    bool ok = true;
    if (tag == "entity") {
        // Read straight into the kept record, as readNodes() does; a failed load fires none.
        EntityDesc& desc = std::get<EntityDesc>(state_->records.emplace_back(std::in_place_type<EntityDesc>));
        desc.parentNodeName = parentName;
        return readEntity(element, desc);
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
    desc.line = entity->getLine();
    desc.column = entity->getColumn();
    const FunctionScope reporting(state_->reader, "readEntity");
    const AttributeSet attributes(*entity);
    readName(attributes.find("name"), "entity", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    const char* mesh = attributes.find("meshFile");
    if (mesh == nullptr) {
        state_->reader.error(*entity, "<entity> lacks the attribute 'meshFile'");
        return false;
    }
    desc.meshName.assign(mesh);
    if (const char* material = attributes.find("material")) {
        desc.materialName = material;
    } else if (const char* materialFile = attributes.find("materialFile")) {
        desc.materialName = materialFile;
    }
    state_->reader.readBool(attributes, "castShadows", desc.castShadows, logging::kWarning);
    state_->reader.readBool(attributes, "visible", desc.visible, logging::kWarning);
    if (const NodePtr* subEntities = findChild(*entity, "subentities")) readSubEntities(**subEntities, desc);
    readUserData(*entity, desc.userData);
    return true;
}

bool DotSceneParserV1::readPosition(const NodePtr& position, Vector3& value) { return readVector(position, value); }

bool DotSceneParserV1::readScale(const NodePtr& scale, Vector3& value) {
    // A scale component that is not written stays 1: a zero would collapse the node.
    value = Vector3::kUnitScale;
    return readVector(scale, value);
}

bool DotSceneParserV1::readVector(const NodePtr& element, Vector3& value) {
    const FunctionScope reporting(state_->reader, "readVector");
    return state_->reader.readVector(AttributeSet(*element), value);
}

bool DotSceneParserV1::readRotation(const NodePtr& rotation, Quaternion& orientation) {
    const FunctionScope reporting(state_->reader, "readRotation");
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
        ok = state_->reader.readFloatText(element, "qw", qw, q.w) && ok;
        ok = state_->reader.readFloatText(element, "qx", qx, q.x) && ok;
        ok = state_->reader.readFloatText(element, "qy", qy, q.y) && ok;
        ok = state_->reader.readFloatText(element, "qz", qz, q.z) && ok;
    } else if (has("angle")) {
        Vector3 axis;
        float angle = 0.0f;
        ok = state_->reader.readVector(element, axis, "axisX", "axisY", "axisZ") && ok;
        ok = state_->reader.readFloat(element, "angle", angle) && ok;
        q = Quaternion::fromAxisAngle(axis, angle);
    } else if (has("angleX") || has("angleY") || has("angleZ")) {
        Vector3 angles;
        ok = state_->reader.readVector(element, angles, "angleX", "angleY", "angleZ") && ok;
        if (!state_->ogreMax) angles *= Math::fDeg2Rad;
        const char* written = element.find("order");
        std::string order = StringUtil::toLowerCase(written != nullptr ? written : "xyz");
        if (order.size() != 3 || order.find('x') == std::string::npos || order.find('y') == std::string::npos ||
            order.find('z') == std::string::npos) {
            state_->reader.warning(*rotation, "unknown rotation order '" + order + "'; using xyz");
            order = "xyz";
        }
        q = ElementReader::eulerRotation(angles, order.c_str());
    } else if (has("w") || has("x") || has("y") || has("z")) {
        ok = state_->reader.readQuaternion(element, q) && ok;
    } else {
        q = Quaternion::kIdentity;
    }
    // Exporters write rounded components; an all-zero quaternion means "no rotation".
    orientation = q.normalisedCopy();
    return ok;
}

bool DotSceneParserV1::readLight(const NodePtr& light, LightDesc& desc) {
    desc.line = light->getLine();
    desc.column = light->getColumn();
    const FunctionScope reporting(state_->reader, "readLight");
    const dom::INode& element = *light;
    const AttributeSet attributes(element);
    bool ok = true;
    readName(attributes.find("name"), "light", desc.name);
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
        state_->reader.warning(element, "light type '" + std::string(type) + "' is read as a point light");
        desc.type = 0;
    }
    state_->reader.readBool(attributes, "visible", desc.visible, logging::kWarning);
    if (attributes.has("castShadows")) {
        state_->reader.readBool(attributes, "castShadows", desc.castShadows, logging::kWarning);
    } else {
        state_->reader.readBool(attributes, "shadow", desc.castShadows, logging::kWarning);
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
        if (!readVector(*direction, value)) {
            ok = false;  // reported; what was read is not a direction to judge
        } else if (value != Vector3()) {
            desc.direction = value.normalisedCopy();
        } else {
            state_->reader.warning(**direction, "zero light direction ignored; the light shines down -Z");
        }
    }
    readUserData(element, desc.userData);
    return ok;
}

bool DotSceneParserV1::readColour(const NodePtr& element, Color& colour) {
    const FunctionScope reporting(state_->reader, "readColour");
    Color value(0.0f, 0.0f, 0.0f, 1.0f);
    const bool ok = state_->reader.readColour(AttributeSet(*element), value);
    colour = value;
    return ok;
}

bool DotSceneParserV1::readLightRange(const NodePtr& range, LightDesc& desc) {
    const FunctionScope reporting(state_->reader, "readLightRange");
    const AttributeSet attributes(*range);
    bool ok = state_->reader.readFloat(attributes, "inner", desc.spotInnerAngle);
    ok = state_->reader.readFloat(attributes, "outer", desc.spotOuterAngle) && ok;
    ok = state_->reader.readFloat(attributes, "falloff", desc.spotFalloff) && ok;
    // A full cone angle cannot exceed pi: larger values are degrees (older OGRE loaders).
    if (desc.spotOuterAngle > Math::fPi || desc.spotInnerAngle > Math::fPi) {
        desc.spotInnerAngle *= Math::fDeg2Rad;
        desc.spotOuterAngle *= Math::fDeg2Rad;
    }
    return ok;
}

bool DotSceneParserV1::readLightAttenuation(const NodePtr& attenuation, LightDesc& desc) {
    const FunctionScope reporting(state_->reader, "readLightAttenuation");
    const AttributeSet attributes(*attenuation);
    bool ok = state_->reader.readFloat(attributes, "range", desc.attenuationRange);
    ok = state_->reader.readFloat(attributes, "constant", desc.attenuationConstant) && ok;
    ok = state_->reader.readFloat(attributes, "linear", desc.attenuationLinear) && ok;
    const char* quadratic = attributes.has("quadratic") ? "quadratic" : "quadric";
    ok = state_->reader.readFloat(attributes, quadratic, desc.attenuationQuadratic) && ok;
    return ok;
}

bool DotSceneParserV1::readCamera(const NodePtr& camera, CameraDesc& desc) {
    desc.line = camera->getLine();
    desc.column = camera->getColumn();
    const FunctionScope reporting(state_->reader, "readCamera");
    const dom::INode& element = *camera;
    const AttributeSet attributes(element);
    bool ok = true;
    readName(attributes.find("name"), "camera", desc.name);
    if (const char* id = attributes.find("id")) desc.id.assign(id);
    desc.graphicalName.assign(desc.name);
    float fov = desc.fov * Math::fDeg2Rad;
    if (state_->reader.readFloat(attributes, "fov", fov)) {
        // Files write radians; a value above pi can only be degrees.
        desc.fov = fov > Math::fPi ? fov : fov * Math::fRad2Deg;
    } else {
        ok = false;
    }
    ok = state_->reader.readFloat(attributes, "aspectRatio", desc.aspectRatio) && ok;
    const char* projection = attributes.find("projectionType");
    if (projection == nullptr) projection = attributes.find("type");
    if (projection != nullptr) {
        if (equalsIgnoringCase(projection, "perspective")) {
            desc.projectionType = 1;
        } else if (equalsIgnoringCase(projection, "orthographic")) {
            desc.projectionType = 0;
        } else {
            state_->reader.warning(element, "projection type '" + std::string(projection) + "' is read as perspective");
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
        if (desc.trackTarget.empty()) state_->reader.warning(**track, "trackTarget without nodeName ignored");
        desc.trackOffset = Vector3();
        if (const NodePtr* offset = findChild(**track, "offset")) ok = readVector(*offset, desc.trackOffset) && ok;
    }
    readUserData(element, desc.userData);
    return ok;
}

bool DotSceneParserV1::readCameraClipping(const NodePtr& clipping, CameraDesc& desc) {
    const FunctionScope reporting(state_->reader, "readCameraClipping");
    const AttributeSet attributes(*clipping);
    const char* nearName = attributes.has("near") ? "near" : "nearPlaneDist";
    const char* farName = attributes.has("far") ? "far" : "farPlaneDist";
    bool ok = state_->reader.readFloat(attributes, nearName, desc.nearClipDistance);
    ok = state_->reader.readFloat(attributes, farName, desc.farClipDistance) && ok;
    return ok;
}

void DotSceneParserV1::readName(const char* written, const std::string& base, std::string& name) {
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

// Records are kept until the whole document has been read: a document with an error fires none.
void DotSceneParserV1::emit(const NodeDesc& desc) { state_->records.emplace_back(desc); }
void DotSceneParserV1::emit(const EntityDesc& desc) { state_->records.emplace_back(desc); }
void DotSceneParserV1::emit(const CameraDesc& desc) { state_->records.emplace_back(desc); }
void DotSceneParserV1::emit(const LightDesc& desc) { state_->records.emplace_back(desc); }

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
