#include <ovra/base/Diagnostic.h>
#include <ovra/base/Math.h>
#include <ovra/base/StringUtil.h>
#include <ovra/data/parser/detail/AttributeSet.h>
#include <ovra/data/parser/detail/ElementReader.h>
#include <ovra/data/parser/detail/ElementView.h>
#include <ovra/data/parser/detail/KeptSceneRecords.h>
#include <ovra/data/parser/detail/ReadAhead.h>
#include <ovra/data/parser/detail/ValueParsing.h>
#include <ovra/data/parser/dotscene/DotSceneParserV1.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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
using detail::ElementView;
using detail::equalsIgnoringCase;
using FunctionScope = detail::ElementReader::FunctionScope;

// An element's name compared in place with a word written in the code: the library's comparison
// of two string_views is a call of its own.
template <std::size_t N>
bool isTag(std::string_view tag, const char (&word)[N]) {
    return tag.size() == N - 1 && std::memcmp(tag.data(), word, N - 1) == 0;
}

bool isAttachmentTag(std::string_view tag) { return isTag(tag, "entity") || isTag(tag, "light") || isTag(tag, "camera"); }

// The first child element called `name`, or no element.
ElementView findChild(const ElementView& element, std::string_view name) { return element.firstChildNamed(name); }

// Sets each of `found` to the first child called as in `names` (distinct), or to no element, in one
// pass over the children.
template <std::size_t N>
void firstChildren(const ElementView& element, const std::string_view (&names)[N], ElementView (&found)[N]) {
    for (ElementView child = element.firstChild(); child; child = child.nextSibling()) {
        const std::string_view tag = child.name();
        for (std::size_t i = 0; i < N; ++i) {
            if (tag.size() == names[i].size() && !found[i] && std::memcmp(tag.data(), names[i].data(), tag.size()) == 0) {
                found[i] = child;
                break;
            }
        }
    }
}

// The first child called `first`, else the first called `second` (spelling variants).
ElementView childOf(const ElementView& element, std::string_view first, std::string_view second = std::string_view()) {
    ElementView child = findChild(element, first);
    if (!child && !second.empty()) child = findChild(element, second);
    return child;
}

// The attribute's text, or `fallback` when the element lacks it.
std::string_view attributeOr(const ElementView& element, const char* name, std::string_view fallback) {
    const char* text = element.attribute(name);
    return text != nullptr ? std::string_view(text) : fallback;
}

// Calls the read hook `name` on the view and the further arguments, as callHook() does.
#define OVRA_HOOK(name, ...) callHook<&DotSceneParserV1::name##View>(*this, &DotSceneParserV1::name, __VA_ARGS__)

// Calls a read hook: the virtual one with the node when the view stands for a node (a subclass may
// have overridden it), else the class's own reading of the view, `Own` (a direct call).
template <auto Own, class Parser, class Hook, class... Args>
bool callHook(Parser& parser, Hook hook, const ElementView& element, Args&... args) {
    if (const SharedPtr<dom::INode>* node = element.node()) return (parser.*hook)(*node, args...);
    return (parser.*Own)(element, args...);
}
// An element of a parsed document stands for no node: the class's own reading.
template <auto Own, class Parser, class Hook, class... Args>
bool callHook(Parser& parser, Hook, const dom::Element& element, Args&... args) {
    return (parser.*Own)(ElementView(element), args...);
}

// The two kinds of element the node and entity readers walk: a view (of a node, for the read hooks)
// or an element of a parsed document (the class's own walk), seen alike.
const ElementView& viewOf(const ElementView& element) { return element; }
ElementView viewOf(const dom::Element& element) { return ElementView(element); }

// An element's name, to compare with words written in the code: measured once for a view; for an
// element, compared in place up to its NUL.
// first() is the first character ('\0' for an empty name), for a switch before the comparisons.
struct MeasuredName {
    std::string_view text;
    char first() const { return text.empty() ? '\0' : text[0]; }
    template <std::size_t N>
    bool is(const char (&word)[N]) const {
        return isTag(text, word);
    }
};
struct WrittenName {
    const char* text;
    char first() const { return text[0]; }
    template <std::size_t N>
    bool is(const char (&word)[N]) const {
        for (std::size_t i = 0; i < N; ++i) {  // the word's NUL too; stops at the text's end
            if (text[i] != word[i]) return false;
        }
        return true;
    }
};
MeasuredName nameOf(const ElementView& element) { return MeasuredName{element.name()}; }
WrittenName nameOf(const dom::Element& element) { return WrittenName{element.nameText()}; }

// Sets each of `texts` to the text of the attribute named as in `names` (distinct), or to null, in
// one pass over the attributes; the first of a name written twice counts.
template <std::size_t N>
void findEachOf(const ElementView& element, const char* const (&names)[N], const char* (&texts)[N]) {
    ElementReader::findEach(AttributeSet(element), names, texts);
}
template <std::size_t N>
void findEachOf(const dom::Element& element, const char* const (&names)[N], const char* (&texts)[N]) {
    for (std::size_t i = 0; i < N; ++i) texts[i] = nullptr;
    element.forEachAttribute([&](const char* name, const char* value) {
        for (std::size_t i = 0; i < N; ++i) {
            if (name[0] == names[i][0] && texts[i] == nullptr && std::strcmp(name, names[i]) == 0) {
                texts[i] = value;
                return;
            }
        }
    });
}

// The children of nodes that make records of their own, as readNodeOf() finds them: a node
// ('n'), an entity ('e'), a light ('l') or a camera ('c').
// Each keeps its element's node alone (the elements are of one document): copying a whole element
// read it back in wider pieces than it had just been written in, which stalled the walk.
struct PendingChild {
    void* node;
    char tag;
};
// The first size() of `kept` are in use, so that an add() is a few stores in place but when the
// storage grows (doubling), where a push_back() was a call of its own per child.
class PendingChildren {
public:
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((always_inline))
#endif
    void add(const dom::Element& child, char tag) {
        if (used_ == kept_.size()) grow();
        // Filled in place, for the same reason.
        PendingChild& added = kept_[used_++];
        added.node = child.node();
        added.tag = tag;
    }
    std::size_t size() const { return used_; }
    // Drops the children from `count` on.
    void shrink(std::size_t count) { used_ = count; }
    const PendingChild& operator[](std::size_t at) const { return kept_[at]; }

private:
    void grow() { kept_.resize(std::max<std::size_t>(64, 2 * kept_.size())); }

    std::vector<PendingChild> kept_;
    std::size_t used_ = 0;
};
struct NoChildren {
    void add(const ElementView&, char) {}
};

// Records where `element` (a view or an element) starts in its file.
template <class Element, class Desc>
void setLocation(const Element& element, Desc& desc) {
    const dom::Element::Location location = element.location();
    desc.line = location.line;
    desc.column = location.column;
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
    SharedPtr<dom::INode> document;  // held while it is read
    ElementView root;                // its root, as walked
    ElementReader reader{kDomain, "DotSceneParserV1"};
    // What the walk found, fired once the whole document has been read without an error.
    detail::KeptSceneRecords records;
    bool ogreMax = false;        // angleX/Y/Z are radians in OgreMax files
    bool hasNodesFrame = false;
    ElementView nodeTrackTarget;  // the <trackTarget> of the node readNodeView() read last
    Vector3 nodesTranslation;
    Quaternion nodesRotation;
    Vector3 nodesScale = Vector3::kUnitScale;
    // Every name written in the file plus those generated so far; filled on first need.
    std::unordered_set<std::string> takenNames;
    bool takenNamesCollected = false;
    std::unordered_map<std::string, unsigned int> generatedCounts;  // last number used per base
    SceneDesc scene;                                                // fired before the other records
};

DotSceneParserV1::DotSceneParserV1() : state_(new LoadState) {}
DotSceneParserV1::~DotSceneParserV1() = default;

Version DotSceneParserV1::getVersion() const { return Version(1, 1, 0); }

void DotSceneParserV1::reset() { state_.reset(new LoadState); }

bool DotSceneParserV1::load(const SharedPtr<dom::INode>& document) { return loadHeld(document); }

bool DotSceneParserV1::loadLettingGo(SharedPtr<dom::INode>& document) {
    // A subclass may have overridden load(): it is handed the document there.
    if (typeid(*this) != typeid(DotSceneParserV1)) return load(document);
    return loadHeld(std::move(document));
}

bool DotSceneParserV1::loadHeld(SharedPtr<dom::INode> document) {
    reset();
    // No document: whoever failed to read the file has reported why.
    if (!document) return false;
    state_->document = std::move(document);
    // The library's own class walks a parsed tree directly; a subclass may override any hook, so
    // it is handed the nodes.
    const dom::Element element =
        typeid(*this) == typeid(DotSceneParserV1) ? state_->document->getElement() : dom::Element();
    state_->root = element ? ElementView(element) : ElementView(state_->document);
    bool ok = false;
    {
        ElementReader& reader = state_->reader;
        const FunctionScope reporting(reader, "load");
        const ElementView& root = state_->root;
        if (!isTag(root.name(), "scene")) {
            reader.error(
                root, "not a dotScene document: the root element is <" + std::string(root.name()) + ">, not <scene>");
        } else {
            ok = OVRA_HOOK(readScene, root) && reader.errorCount() == 0;
        }
    }
    state_->root = ElementView();
    state_->document.reset();  // freed here when the caller let go of it
    if (ok) fireRecords();  // may reset() the state: a slot may load again
    state_->records.clear();
    return ok;
}

void DotSceneParserV1::fireRecords() {
    // Moved out first: a slot may call load() on this parser again.
    detail::KeptSceneRecords records;
    records.swap(state_->records);
    const SceneDesc scene = std::move(state_->scene);
    // A sink that knows how many records come can make room for them at once.
    if (RecordSink* sink = getRecordSink()) {
        sink->expectRecords(records.nodeCount(), records.entityCount(), records.cameraCount(), records.lightCount());
    }
    fireScene(scene);
    // Each chunk of records is freed once fired, so the tape shrinks while the listener builds.
    records.consume([this](const auto& desc) {
        using Desc = std::decay_t<decltype(desc)>;
        if constexpr (std::is_same_v<Desc, NodeDesc>) {
            fireNode(desc);
        } else if constexpr (std::is_same_v<Desc, EntityDesc>) {
            fireEntity(desc);
        } else if constexpr (std::is_same_v<Desc, CameraDesc>) {
            fireCamera(desc);
        } else {
            fireLight(desc);
        }
    });
}

bool DotSceneParserV1::readScene(const NodePtr& scene) { return readSceneView(ElementView(scene)); }

bool DotSceneParserV1::readSceneView(const ElementView& scene) {
    const FunctionScope reporting(state_->reader, "readScene");
    const std::string_view version = attributeOr(scene, "formatVersion", std::string_view());
    if (!version.empty() && version[0] != '1') {
        state_->reader.warning(scene, "format version '" + std::string(version) + "' is not 1.x; reading it as 1.1");
    }
    state_->ogreMax = scene.attribute("ogreMaxVersion") != nullptr;
    readUserData(scene, state_->scene.userData);
    bool ok = true;
    for (ElementView child = scene.firstChild(); child; child = child.nextSibling()) {
        const std::string_view tag = child.name();
        if (isTag(tag, "nodes")) {
            ok = OVRA_HOOK(readNodes, child) && ok;
        } else if (isTag(tag, "light") || isTag(tag, "camera")) {
            ok = readAttachment(child, tag, ROOT_NODE_NAME, std::string_view(), Vector3()) && ok;
        } else if (isTag(tag, "environment")) {
            ok = readEnvironment(child) && ok;
        } else if (isTag(tag, "externals")) {
            readExternals(child);
        }
    }
    return ok;
}

bool DotSceneParserV1::readEnvironment(const ElementView& environment) {
    const FunctionScope reporting(state_->reader, "readEnvironment");
    SceneDesc& scene = state_->scene;
    bool ok = true;
    for (ElementView item = environment.firstChild(); item; item = item.nextSibling()) {
        const std::string_view tag = item.name();
        if (isTag(tag, "colourAmbient") || isTag(tag, "colorAmbient")) {
            Color colour;
            if (OVRA_HOOK(readColour, item, colour)) {
                scene.ambientColour = colour;
            } else {
                ok = false;
            }
        } else if (isTag(tag, "colourBackground") || isTag(tag, "colorBackground")) {
            Color colour;
            if (OVRA_HOOK(readColour, item, colour)) {
                scene.backgroundColour = colour;
            } else {
                ok = false;
            }
        } else if (isTag(tag, "fog")) {
            graphics::Fog fog;
            if (readFog(item, environment, fog)) {
                scene.fog = fog;
            } else {
                ok = false;
            }
        } else if (isTag(tag, "light") || isTag(tag, "camera")) {
            // OGRE also accepts a scene-level camera or light inside the environment.
            ok = readAttachment(item, tag, ROOT_NODE_NAME, std::string_view(), Vector3()) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::readFog(const ElementView& fog, const ElementView& environment, graphics::Fog& result) {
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
    if (const ElementView colour = childOf(fog, "colourDiffuse", "colour")) {
        ok = OVRA_HOOK(readColour, colour, result.colour) && ok;
    } else if (attributes.has("colourR") || attributes.has("colourG") || attributes.has("colourB")) {
        ok = reader.readFloat(attributes, "colourR", result.colour.r) && ok;
        ok = reader.readFloat(attributes, "colourG", result.colour.g) && ok;
        ok = reader.readFloat(attributes, "colourB", result.colour.b) && ok;
    }
    // OgreMax writes the linear range as fractions of the environment's far clipping distance.
    const ElementView clipping = findChild(environment, "clipping");
    if (ok && clipping && result.start <= 1.0f && result.end <= 1.0f) {
        float far = 0.0f;
        ok = reader.readFloat(AttributeSet(clipping), "far", far);
        if (far > 0.0f) {
            result.start *= far;
            result.end *= far;
        }
    }
    return ok;
}

void DotSceneParserV1::readExternals(const ElementView& externals) {
    const FunctionScope reporting(state_->reader, "readExternals");
    for (ElementView item = externals.firstChild(); item; item = item.nextSibling()) {
        if (!isTag(item.name(), "item")) continue;
        const std::string_view type = attributeOr(item, "type", std::string_view());
        bool listed = false;
        for (ElementView file = item.firstChild(); file; file = file.nextSibling()) {
            if (!isTag(file.name(), "file")) continue;
            const char* name = file.attribute("name");
            if (name == nullptr || *name == '\0') {
                state_->reader.warning(file, "<file> without a name ignored");
                continue;
            }
            state_->scene.externals.push_back(ExternalDesc{std::string(type), name});
            listed = true;
        }
        if (!listed) state_->reader.warning(item, "<item> of <externals> names no file; ignored");
    }
}

void DotSceneParserV1::readUserData(const ElementView& element, UserData& userData) {
    if (!element.firstChild()) return;  // most elements have no children at all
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
    auto add = [&](const ElementView& property, const char* valueName) {
        const char* name = property.attribute("name");
        const char* value = property.attribute(valueName);
        if (name == nullptr || value == nullptr) {
            reader.warning(property,
                           "<" + std::string(property.name()) + "> needs 'name' and '" + valueName + "'; ignored");
            return;
        }
        userData.push_back(UserProperty{name, typeOf(property.attribute("type")), value});
    };
    for (ElementView child = element.firstChild(); child; child = child.nextSibling()) {
        const std::string_view tag = child.name();
        if (isTag(tag, "userData")) {
            bool properties = false;
            for (ElementView property = child.firstChild(); property; property = property.nextSibling()) {
                if (!isTag(property.name(), "property")) continue;
                add(property, "data");
                properties = true;
            }
            // Older exporters put a payload of their own (often XML in CDATA) in the element's text.
            std::string text = properties ? std::string() : child.text();
            const auto first = text.find_first_not_of(" \t\r\n");
            if (first != std::string::npos) {
                text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
                userData.push_back(UserProperty{std::string(), "text", std::move(text)});
            }
        } else if (isTag(tag, "userDataReference")) {
            if (const char* id = child.attribute("id")) {
                userData.push_back(UserProperty{"userDataReference", "reference", id});
            } else {
                reader.warning(child, "<userDataReference> without an id ignored");
            }
        } else if (isTag(tag, "user_data")) {
            add(child, "value");
        }
    }
}

bool DotSceneParserV1::readLookTarget(const ElementView& lookTarget, LookTarget& target) {
    ElementReader& reader = state_->reader;
    const AttributeSet attributes(lookTarget);
    target = LookTarget();
    target.given = true;
    setLocation(lookTarget, target);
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
    if (const ElementView position = findChild(lookTarget, "position"))
        ok = OVRA_HOOK(readVector, position, target.position) && ok;
    if (const ElementView direction = findChild(lookTarget, "localDirection")) {
        Vector3 value = target.localDirection;
        if (!OVRA_HOOK(readVector, direction, value)) {
            ok = false;
        } else if (value != Vector3()) {
            target.localDirection = value.normalisedCopy();
        } else {
            reader.warning(direction, "zero localDirection ignored; the node's -Z looks at the target");
        }
    }
    return ok;
}

void DotSceneParserV1::readSubEntities(const ElementView& subEntities, EntityDesc& desc) {
    ElementReader& reader = state_->reader;
    for (ElementView sub = subEntities.firstChild(); sub; sub = sub.nextSibling()) {
        if (!isTag(sub.name(), "subentity")) continue;
        const char* index = sub.attribute("index");
        const char* material = sub.attribute("materialName");
        std::size_t value = 0;
        const char* end = index == nullptr ? nullptr : index + std::strlen(index);
        const auto parsed = index == nullptr ? std::from_chars_result{nullptr, std::errc::invalid_argument}
                                             : std::from_chars(index, end, value);
        if (parsed.ec != std::errc() || parsed.ptr != end) {
            reader.warning(sub, "<subentity> needs an 'index' of 0 or more; ignored");
            continue;
        }
        if (material == nullptr || *material == '\0') {
            reader.warning(sub, "<subentity> without a 'materialName' ignored");
            continue;
        }
        desc.subEntities.push_back(SubEntityDesc{value, material});
    }
}

bool DotSceneParserV1::readNodes(const NodePtr& nodes) { return readNodesView(ElementView(nodes)); }

bool DotSceneParserV1::readNodesView(const ElementView& nodes) {
    const FunctionScope reporting(state_->reader, "readNodes");
    bool ok = true;
    // A transform on <nodes> places the whole scene; it is folded into the top-level nodes.
    LoadState& state = *state_;
    state.nodesTranslation = Vector3();
    state.nodesRotation = Quaternion::kIdentity;
    state.nodesScale = Vector3::kUnitScale;
    if (const ElementView position = findChild(nodes, "position"))
        ok = OVRA_HOOK(readPosition, position, state.nodesTranslation) && ok;
    if (const ElementView rotation = childOf(nodes, "rotation", "quaternion")) {
        ok = OVRA_HOOK(readRotation, rotation, state.nodesRotation) && ok;
    }
    if (const ElementView scale = findChild(nodes, "scale")) ok = OVRA_HOOK(readScale, scale, state.nodesScale) && ok;
    state.hasNodesFrame = state.nodesTranslation != Vector3() || !isIdentity(state.nodesRotation) ||
                          state.nodesScale != Vector3::kUnitScale;

    // Depth-first walk with an explicit stack, so that no nesting depth can exhaust the call stack.
    // Each node's record is emitted before anything found inside it; siblings keep document order.
    // The elements (and the child lists a view of a node points into) live as long as the document.
    // A frame names its node by the kept record's own name (records never move), and its track
    // target by the attribute's text in the document, which outlives the walk: nothing is copied
    // per node but into the records themselves.
    if (const dom::Element* element = nodes.element()) return walkElements(*element) && ok;
    struct Frame {
        ElementView next;              // the next child to look at
        std::string_view name;         // the node's kept name, ROOT_NODE_NAME for the scene root
        std::string_view trackTarget;  // a node-level trackTarget applies to the node's cameras
        Vector3 trackOffset;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{nodes.firstChild(), ROOT_NODE_NAME, std::string_view(), Vector3()});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.next) {
            stack.pop_back();
            continue;
        }
        const ElementView child = frame.next;
        frame.next = child.nextSibling();
        const std::string_view tag = child.name();
        const bool topLevel = stack.size() == 1;
        if (isTag(tag, "node") || (topLevel && isTag(tag, "modelInstance"))) {
            // Kept once read, before anything inside it: the frame names the node by its kept name.
            NodeDesc desc;
            desc.parentNodeName.assign(frame.name);
            state.nodeTrackTarget = ElementView();
            ok = OVRA_HOOK(readNode, child, desc) && ok;
            if (topLevel && state.hasNodesFrame)
                applyFrame(state.nodesTranslation, state.nodesRotation, state.nodesScale, desc);
            Frame inner{child.firstChild(), state.records.keep(std::move(desc)), std::string_view(), Vector3()};
            // The class's own reading of the node found its trackTarget on its pass over the
            // children; a hook handed the node may be a subclass's, so the node is searched then.
            const ElementView track = child.node() == nullptr ? state.nodeTrackTarget : findChild(child, "trackTarget");
            if (track) ok = readNodeTrackTarget(track, inner.trackTarget, inner.trackOffset) && ok;
            stack.push_back(std::move(inner));  // `frame` is not used past this point
        } else if (!topLevel && isAttachmentTag(tag)) {
            ok = readAttachment(child, tag, frame.name, frame.trackTarget, frame.trackOffset) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::walkElements(const dom::Element& nodes) {
    // The walk above, over the parsed tree itself; every hook is the class's own. A node's children
    // are looked at once: readNodeOf() hands those that make records to `pending`, where the node's
    // frame takes them from (the top level is stepped through as it is).
    LoadState& state = *state_;
    struct Frame {
        // Made in place (emplace_back): one built aside and copied in was read back in wider pieces
        // than it had just been written in, which stalled the copy.
        Frame(const dom::Element& top, std::size_t from, std::size_t to, std::string_view kept)
            : next(top), begin(from), at(from), end(to), name(kept) {}
        dom::Element next;  // the top level's next element
        std::size_t begin;  // any other level's children still to look at: pending[at, end)
        std::size_t at;
        std::size_t end;
        std::string_view name;
        std::string_view trackTarget;
        Vector3 trackOffset;
    };
    PendingChildren pending;
    bool ok = true;
    std::vector<Frame> stack;
    stack.emplace_back(nodes.firstChild(), 0, 0, ROOT_NODE_NAME);
    NodeDesc desc;      // each node is read into this one, which keepNode() leaves as it found it
    EntityDesc entity;  // and each entity into this one, which keepEntity() leaves so
    detail::ReadAhead readAhead;  // the elements ahead of the walk, fetched as it goes
    while (!stack.empty()) {
        Frame& frame = stack.back();
        dom::Element child;
        char tag = 'n';
        const bool topLevel = stack.size() == 1;
        if (topLevel) {
            child = frame.next;
            if (!child) break;
            frame.next = child.nextSibling();
            const WrittenName name = nameOf(child);
            if (!name.is("node") && !name.is("modelInstance")) continue;
        } else if (frame.at == frame.end) {
            pending.shrink(frame.begin);
            stack.pop_back();
            continue;
        } else {
            const PendingChild& next = pending[frame.at++];
            child = nodes.sameDocument(next.node);
            tag = next.tag;
        }
        if (tag == 'n') {
            readAhead.before(child);
            dom::Element track;
            const char* written = nullptr;
            const std::size_t begin = pending.size();
            ok = readNodeOf(child, desc, track, written, pending) && ok;
            if (topLevel && state.hasNodesFrame)
                applyFrame(state.nodesTranslation, state.nodesRotation, state.nodesScale, desc);
            const std::string_view name = written != nullptr ? std::string_view(written) : std::string_view(desc.name);
            const std::string_view kept = state.records.keepNode(desc, name, frame.name);
            // `frame` is not used past this point: the stack may move.
            Frame& inner = stack.emplace_back(dom::Element(), begin, pending.size(), kept);
            if (track) ok = readNodeTrackTarget(ElementView(track), inner.trackTarget, inner.trackOffset) && ok;
        } else if (tag == 'e') {
            const char* written[3] = {nullptr, nullptr, nullptr};
            ok = readEntityOf(child, entity, written) && ok;
            auto text = [](const char* at) { return at != nullptr ? std::string_view(at) : std::string_view(); };
            const std::string_view name = written[0] != nullptr ? std::string_view(written[0]) : std::string_view(entity.name);
            state.records.keepEntity(entity, name, frame.name, text(written[1]), text(written[2]));
        } else {
            const ElementView view(child);
            ok = readAttachment(view, view.name(), frame.name, frame.trackTarget, frame.trackOffset) && ok;
        }
    }
    return ok;
}

bool DotSceneParserV1::readNodeTrackTarget(const ElementView& track, std::string_view& target, Vector3& offset) {
    bool ok = true;
    target = attributeOr(track, "nodeName", std::string_view());
    if (target.empty()) state_->reader.warning(track, "trackTarget without nodeName ignored");
    if (const ElementView at = findChild(track, "offset")) ok = OVRA_HOOK(readVector, at, offset) && ok;
    return ok;
}

bool DotSceneParserV1::readNode(const NodePtr& node, NodeDesc& desc) { return readNodeView(ElementView(node), desc); }

bool DotSceneParserV1::readNodeView(const ElementView& node, NodeDesc& desc) {
    ElementView trackTarget;
    const char* written = nullptr;
    NoChildren children;  // the walk over views steps through the children itself
    const bool ok = readNodeOf(node, desc, trackTarget, written, children);
    state_->nodeTrackTarget = trackTarget;  // for the walk (readNodesView), which reads it
    return ok;
}

template <class Element, class Children>
bool DotSceneParserV1::readNodeOf(const Element& node, NodeDesc& desc, Element& trackTarget, const char*& writtenName,
                                  Children& children) {
    setLocation(node, desc);
    bool ok = true;
    {
        const char* texts[2];
        findEachOf(node, {"name", "id"}, texts);
        if constexpr (std::is_same_v<Element, ElementView>) {
            readName(texts[0], "node", desc.name);
            desc.graphicalName.assign(desc.name);
        } else if (texts[0] != nullptr && *texts[0] != '\0') {
            writtenName = texts[0];
        } else {
            readName(nullptr, "node", desc.name);
        }
        if (texts[1] != nullptr) desc.id.assign(texts[1]);
    }
    // One pass over the children: the first of each kind counts, as in OGRE's loader.
    Element position;
    Element rotation;
    Element quaternion;
    Element scale;
    Element lookTarget;
    bool userData = false;
    auto takeFirst = [](Element& kept, const Element& child) {
        if (!kept) kept = child;
    };
    for (Element child = node.firstChild(); child; child = child.nextSibling()) {
        const auto tag = nameOf(child);
        switch (tag.first()) {
            case 'p':
                if (tag.is("position")) takeFirst(position, child);
                break;
            case 'r':
                if (tag.is("rotation")) takeFirst(rotation, child);
                break;
            case 'q':
                if (tag.is("quaternion")) takeFirst(quaternion, child);
                break;
            case 's':
                if (tag.is("scale")) takeFirst(scale, child);
                break;
            case 'n':
                if (tag.is("node")) children.add(child, 'n');
                break;
            case 'e':
                if (tag.is("entity")) children.add(child, 'e');
                break;
            case 'c':
                if (tag.is("camera")) children.add(child, 'c');
                break;
            case 'l':
                if (tag.is("lookTarget")) {
                    takeFirst(lookTarget, child);
                } else if (tag.is("light")) {
                    children.add(child, 'l');
                }
                break;
            case 't':
                if (tag.is("trackTarget")) takeFirst(trackTarget, child);
                break;
            case 'u':
                if (tag.is("userData") || tag.is("userDataReference") || tag.is("user_data")) userData = true;
                break;
            default:
                break;
        }
    }
    if (!rotation) rotation = quaternion;
    if (position) ok = OVRA_HOOK(readPosition, position, desc.position) && ok;
    if (rotation) ok = OVRA_HOOK(readRotation, rotation, desc.orientation) && ok;
    if (scale) ok = OVRA_HOOK(readScale, scale, desc.scale) && ok;
    if (lookTarget) ok = readLookTarget(viewOf(lookTarget), desc.lookTarget) && ok;
    if (userData) readUserData(viewOf(node), desc.userData);
    return ok;
}

bool DotSceneParserV1::readAttachment(const ElementView& element, std::string_view tag, std::string_view parentName,
                                      std::string_view trackTarget, const Vector3& trackOffset) {
    bool ok = true;
    if (isTag(tag, "entity")) {
        // Read straight into the kept record, which stays where it is; a failed load fires none.
        EntityDesc& desc = state_->records.keepEntity();
        desc.parentNodeName.assign(parentName);
        return OVRA_HOOK(readEntity, element, desc);
    }
    // A 1.0 light or camera may carry its own offset from its node.
    Vector3 position;
    Quaternion rotation;
    if (const ElementView offset = findChild(element, "position")) ok = OVRA_HOOK(readPosition, offset, position) && ok;
    if (isTag(tag, "camera")) {
        if (const ElementView turn = childOf(element, "rotation", "quaternion"))
            ok = OVRA_HOOK(readRotation, turn, rotation) && ok;
    }
    if (isTag(tag, "light")) {
        LightDesc desc;
        ok = OVRA_HOOK(readLight, element, desc) && ok;
        desc.parentNodeName.assign(parentName);
        if (position != Vector3() || !isIdentity(rotation)) {
            desc.parentNodeName = emitOffsetNode(parentName, desc.name, position, rotation);
        }
        emit(std::move(desc));
        return ok;
    }
    CameraDesc desc;
    desc.trackTarget = trackTarget;
    desc.trackOffset = trackOffset;
    ok = OVRA_HOOK(readCamera, element, desc) && ok;
    desc.parentNodeName.assign(parentName);
    if (position != Vector3() || !isIdentity(rotation)) {
        desc.parentNodeName = emitOffsetNode(parentName, desc.name, position, rotation);
    }
    emit(std::move(desc));
    return ok;
}

std::string DotSceneParserV1::emitOffsetNode(std::string_view parentName, const std::string& base,
                                             const Vector3& position, const Quaternion& orientation) {
    NodeDesc node;
    node.name = generateName(base);
    node.graphicalName = node.name;
    node.parentNodeName.assign(parentName);
    node.position = position;
    node.orientation = orientation;
    return std::string(emit(std::move(node)));
}

bool DotSceneParserV1::readEntity(const NodePtr& entity, EntityDesc& desc) {
    return readEntityView(ElementView(entity), desc);
}

bool DotSceneParserV1::readEntityView(const ElementView& entity, EntityDesc& desc) {
    const char* written[3];
    return readEntityOf(entity, desc, written);
}

template <class Element>
bool DotSceneParserV1::readEntityOf(const Element& entity, EntityDesc& desc, const char* (&written)[3]) {
    constexpr bool kView = std::is_same_v<Element, ElementView>;
    setLocation(entity, desc);
    const FunctionScope reporting(state_->reader, "readEntity");
    enum { kName, kId, kMesh, kMaterial, kMaterialFile, kCastShadows, kVisible };
    const char* texts[7];
    findEachOf(entity, {"name", "id", "meshFile", "material", "materialFile", "castShadows", "visible"}, texts);
    if (kView || texts[kName] == nullptr || *texts[kName] == '\0') {
        readName(texts[kName], "entity", desc.name);
    } else {
        written[0] = texts[kName];
    }
    if (texts[kId] != nullptr) desc.id.assign(texts[kId]);
    if (kView) desc.graphicalName.assign(desc.name);
    ElementReader& reader = state_->reader;
    if (texts[kMesh] == nullptr) {
        reader.error(viewOf(entity), "<entity> lacks the attribute 'meshFile'");
        return false;
    }
    const char* material = texts[kMaterial] != nullptr ? texts[kMaterial] : texts[kMaterialFile];
    if constexpr (kView) {
        desc.meshName.assign(texts[kMesh]);
        if (material != nullptr) desc.materialName = material;
    } else {
        written[1] = texts[kMesh];
        written[2] = material;
    }
    if (texts[kCastShadows] != nullptr || texts[kVisible] != nullptr) {
        const AttributeSet attributes(viewOf(entity));
        reader.readBoolText(attributes, "castShadows", texts[kCastShadows], desc.castShadows, logging::kWarning);
        reader.readBoolText(attributes, "visible", texts[kVisible], desc.visible, logging::kWarning);
    }
    if (!entity.firstChild()) return true;  // the rule: nothing below an entity
    const auto& view = viewOf(entity);
    if (const ElementView subEntities = findChild(view, "subentities")) readSubEntities(subEntities, desc);
    readUserData(view, desc.userData);
    return true;
}

bool DotSceneParserV1::readPosition(const NodePtr& position, Vector3& value) {
    return readPositionView(ElementView(position), value);
}

bool DotSceneParserV1::readPositionView(const ElementView& position, Vector3& value) {
    return OVRA_HOOK(readVector, position, value);
}

bool DotSceneParserV1::readScale(const NodePtr& scale, Vector3& value) {
    return readScaleView(ElementView(scale), value);
}

bool DotSceneParserV1::readScaleView(const ElementView& scale, Vector3& value) {
    // A scale component that is not written stays 1: a zero would collapse the node.
    value = Vector3::kUnitScale;
    return OVRA_HOOK(readVector, scale, value);
}

bool DotSceneParserV1::readVector(const NodePtr& element, Vector3& value) {
    return readVectorView(ElementView(element), value);
}

bool DotSceneParserV1::readVectorView(const ElementView& element, Vector3& value) {
    const FunctionScope reporting(state_->reader, "readVector");
    return state_->reader.readVector(element, value);
}

bool DotSceneParserV1::readRotation(const NodePtr& rotation, Quaternion& orientation) {
    return readRotationView(ElementView(rotation), orientation);
}

bool DotSceneParserV1::readRotationView(const ElementView& rotation, Quaternion& orientation) {
    const FunctionScope reporting(state_->reader, "readRotation");
    bool ok = true;
    Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
    // The usual spelling first, its attributes looked up at once.
    static constexpr const char* kNames[] = {"qw", "qx", "qy", "qz"};
    const char* texts[4];
    if (ElementReader::findInRunInTree(rotation, 'q', 'w', texts) &&
        (texts[0] != nullptr || texts[1] != nullptr || texts[2] != nullptr || texts[3] != nullptr)) {
        ok = state_->reader.readQuaternionTexts(rotation, kNames, texts, q);
        orientation = q.normalisedCopy();
        return ok;
    }
    const AttributeSet element(rotation);
    auto has = [&element](const char* name) { return element.has(name); };
    ElementReader::findEachInRun(element, 'q', 'w', kNames, texts);
    if (texts[0] != nullptr || texts[1] != nullptr || texts[2] != nullptr || texts[3] != nullptr) {
        ok = state_->reader.readQuaternionTexts(rotation, kNames, texts, q) && ok;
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
            state_->reader.warning(rotation, "unknown rotation order '" + order + "'; using xyz");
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
    return readLightView(ElementView(light), desc);
}

bool DotSceneParserV1::readLightView(const ElementView& light, LightDesc& desc) {
    setLocation(light, desc);
    const FunctionScope reporting(state_->reader, "readLight");
    const ElementView& element = light;
    const AttributeSet attributes(element);
    bool ok = true;
    enum { kName, kId, kType, kVisible, kCastShadows, kShadow };
    const char* texts[6];
    ElementReader::findEach(attributes, {"name", "id", "type", "visible", "castShadows", "shadow"}, texts);
    readName(texts[kName], "light", desc.name);
    if (texts[kId] != nullptr) desc.id.assign(texts[kId]);
    desc.graphicalName.assign(desc.name);
    const char* written = texts[kType];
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
    state_->reader.readBoolText(attributes, "visible", texts[kVisible], desc.visible, logging::kWarning);
    if (texts[kCastShadows] != nullptr) {
        state_->reader.readBoolText(attributes, "castShadows", texts[kCastShadows], desc.castShadows, logging::kWarning);
    } else {
        state_->reader.readBoolText(attributes, "shadow", texts[kShadow], desc.castShadows, logging::kWarning);
    }
    // The first child of each name, in one pass; of two spellings the first listed counts.
    enum { kDiffuse, kDiffuseAlt, kSpecular, kSpecularAlt, kRange, kRangeAlt, kAttenuation, kNormal, kDirection,
           kDirectionVector };
    ElementView found[10];
    firstChildren(element,
                  {"colourDiffuse", "colorDiffuse", "colourSpecular", "colorSpecular", "lightRange", "spotLightRange",
                   "lightAttenuation", "normal", "direction", "directionVector"},
                  found);
    auto either = [&found](int first, int second) -> const ElementView& { return found[first] ? found[first] : found[second]; };
    if (const ElementView& colour = either(kDiffuse, kDiffuseAlt))
        ok = OVRA_HOOK(readColour, colour, desc.diffuseColour) && ok;
    if (const ElementView& colour = either(kSpecular, kSpecularAlt))
        ok = OVRA_HOOK(readColour, colour, desc.specularColour) && ok;
    if (const ElementView& range = either(kRange, kRangeAlt)) ok = OVRA_HOOK(readLightRange, range, desc) && ok;
    if (const ElementView& attenuation = found[kAttenuation])
        ok = OVRA_HOOK(readLightAttenuation, attenuation, desc) && ok;
    // Lights shine down their node's -Z; older files give the direction in the node's frame.
    const ElementView& direction = found[kNormal] ? found[kNormal] : either(kDirection, kDirectionVector);
    if (direction) {
        Vector3 value = desc.direction;
        if (!OVRA_HOOK(readVector, direction, value)) {
            ok = false;  // reported; what was read is not a direction to judge
        } else if (value != Vector3()) {
            desc.direction = value.normalisedCopy();
        } else {
            state_->reader.warning(direction, "zero light direction ignored; the light shines down -Z");
        }
    }
    readUserData(element, desc.userData);
    return ok;
}

bool DotSceneParserV1::readColour(const NodePtr& element, Color& colour) {
    return readColourView(ElementView(element), colour);
}

bool DotSceneParserV1::readColourView(const ElementView& element, Color& colour) {
    const FunctionScope reporting(state_->reader, "readColour");
    Color value(0.0f, 0.0f, 0.0f, 1.0f);
    const bool ok = state_->reader.readColour(AttributeSet(element), value);
    colour = value;
    return ok;
}

bool DotSceneParserV1::readLightRange(const NodePtr& range, LightDesc& desc) {
    return readLightRangeView(ElementView(range), desc);
}

bool DotSceneParserV1::readLightRangeView(const ElementView& range, LightDesc& desc) {
    const FunctionScope reporting(state_->reader, "readLightRange");
    const AttributeSet attributes(range);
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
    return readLightAttenuationView(ElementView(attenuation), desc);
}

bool DotSceneParserV1::readLightAttenuationView(const ElementView& attenuation, LightDesc& desc) {
    const FunctionScope reporting(state_->reader, "readLightAttenuation");
    const AttributeSet attributes(attenuation);
    bool ok = state_->reader.readFloat(attributes, "range", desc.attenuationRange);
    ok = state_->reader.readFloat(attributes, "constant", desc.attenuationConstant) && ok;
    ok = state_->reader.readFloat(attributes, "linear", desc.attenuationLinear) && ok;
    const char* quadratic = attributes.has("quadratic") ? "quadratic" : "quadric";
    ok = state_->reader.readFloat(attributes, quadratic, desc.attenuationQuadratic) && ok;
    return ok;
}

bool DotSceneParserV1::readCamera(const NodePtr& camera, CameraDesc& desc) {
    return readCameraView(ElementView(camera), desc);
}

bool DotSceneParserV1::readCameraView(const ElementView& camera, CameraDesc& desc) {
    setLocation(camera, desc);
    const FunctionScope reporting(state_->reader, "readCamera");
    const ElementView& element = camera;
    const AttributeSet attributes(element);
    bool ok = true;
    const char* name = attributes.find("name");
    readName(name, "camera", desc.name);
    desc.nameWritten = name != nullptr && *name != '\0';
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
    for (ElementView child = element.firstChild(); child; child = child.nextSibling()) {
        if (isTag(child.name(), "clipping")) ok = OVRA_HOOK(readCameraClipping, child, desc) && ok;
    }
    // 1.0 files put the track target on the camera itself.
    if (const ElementView track = findChild(element, "trackTarget")) {
        desc.trackTarget = attributeOr(track, "nodeName", std::string_view());
        if (desc.trackTarget.empty()) state_->reader.warning(track, "trackTarget without nodeName ignored");
        desc.trackOffset = Vector3();
        if (const ElementView offset = findChild(track, "offset"))
            ok = OVRA_HOOK(readVector, offset, desc.trackOffset) && ok;
    }
    readUserData(element, desc.userData);
    return ok;
}

bool DotSceneParserV1::readCameraClipping(const NodePtr& clipping, CameraDesc& desc) {
    return readCameraClippingView(ElementView(clipping), desc);
}

bool DotSceneParserV1::readCameraClippingView(const ElementView& clipping, CameraDesc& desc) {
    const FunctionScope reporting(state_->reader, "readCameraClipping");
    const AttributeSet attributes(clipping);
    const char* nearName = attributes.has("near") ? "near" : "nearPlaneDist";
    const char* farName = attributes.has("far") ? "far" : "farPlaneDist";
    bool ok = state_->reader.readFloat(attributes, nearName, desc.nearClipDistance);
    ok = state_->reader.readFloat(attributes, farName, desc.farClipDistance) && ok;
    return ok;
}

void DotSceneParserV1::readName(const char* written, const char* base, std::string& name) {
    if (written != nullptr && *written != '\0') {
        name.assign(written);
    } else {
        name = generateName(base);
    }
}

std::string DotSceneParserV1::generateName(std::string_view base) {
    LoadState& state = *state_;
    if (!state.takenNamesCollected) {
        // Collected once, on the first generated name: every name the file writes anywhere.
        state.takenNamesCollected = true;
        std::vector<ElementView> pending{state.root};
        while (!pending.empty()) {
            const ElementView element = pending.back();
            pending.pop_back();
            if (!element) continue;
            if (const char* name = element.attribute("name")) state.takenNames.insert(name);
            for (ElementView child = element.firstChild(); child; child = child.nextSibling()) pending.push_back(child);
        }
    }
    unsigned int& count = state.generatedCounts[std::string(base)];
    for (;;) {
        std::string candidate = std::string(base) + "#" + std::to_string(++count);
        if (state.takenNames.insert(candidate).second) return candidate;
    }
}

// Records are kept until the whole document has been read: a document with an error fires none.
std::string_view DotSceneParserV1::emit(NodeDesc&& desc) { return state_->records.keep(std::move(desc)); }
void DotSceneParserV1::emit(CameraDesc&& desc) { state_->records.keep(std::move(desc)); }
void DotSceneParserV1::emit(LightDesc&& desc) { state_->records.keep(std::move(desc)); }

#undef OVRA_HOOK

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
