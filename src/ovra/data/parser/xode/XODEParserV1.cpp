/*
 * Reads an XODE document into records and fires them once the whole of it has been read without an
 * error. loadHeld() starts a recursive walk in which each container, body and geom hands a Scope
 * down to its children: the frame, owning body, space, joint group and depth in force there.
 * Records gather in LoadState in document order, and the bodies that joints name are checked after
 * the walk, since a joint may come before its body. The reading is written over ElementView in the
 * methods ending in View; OVRA_HOOK calls those, or the virtual hook when the view stands for a
 * node.
 */
#include <ovra/data/parser/xode/XODEParserV1.h>

#include <ovra/base/Diagnostic.h>
#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/data/parser/detail/AttributeSet.h>
#include <ovra/data/parser/detail/ChunkedList.h>
#include <ovra/data/parser/detail/ElementReader.h>
#include <ovra/data/parser/detail/ElementView.h>
#include <ovra/data/parser/detail/ReadAhead.h>
#include <ovra/data/parser/detail/ValueParsing.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace xode {

namespace {

using detail::ElementView;
using physics::IBody;
using physics::IJoint;
using physics::IShape;

// Used both by the ElementReader and by the direct logger call in readXODEView(), so that the
// messages of either come under one domain.
const char* const kDomain = "loader.xode";
// Shape sizes beyond this are taken for mistakes (ODE's collision is meaningless far beyond it).
constexpr float kMaxSize = 1.0e7f;

using Transform = XODEParser::Transform;

// The frame `local` describes inside `parent`: the parent's scale stretches the child's position.
Transform compose(const Transform& parent, const Transform& local) {
    // Neither frame turned (a plain body or geom of a file): the same sums, without the rotation
    // by the identity and the normalisation that would give them (a position that is not finite
    // takes the long way, as turning it gives NaN).
    if (local.orientation == Quaternion::kIdentity && parent.orientation == Quaternion::kIdentity &&
        std::isfinite(local.position.x) && std::isfinite(local.position.y) && std::isfinite(local.position.z)) {
        // The orientation stays at Transform's default, the identity. A parent at (1, 2, 3) with
        // scale 2 and a local position (1, 0, 0) give (3, 2, 3).
        Transform result;
        result.position = parent.position + local.position * parent.scale;
        result.scale = parent.scale * local.scale;
        return result;
    }
    Transform result;
    // Scaled first, then turned, then moved. With the parent at (10, 0, 0), turned 90 degrees
    // about Z and of scale 2, a local (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2,
    // 0).
    result.position = parent.position + parent.orientation * (local.position * parent.scale);
    // Frames are composed level by level, so without the normalisation rounding would add up with
    // the nesting depth and the quaternion would drift from unit length.
    result.orientation = (parent.orientation * local.orientation).normalisedCopy();
    result.scale = parent.scale * local.scale;
    return result;
}

// The rigid placement of `child` relative to the rigid placement `base` (scales dropped).
Transform relativeTo(const Transform& base, const Transform& child) {
    // The conjugate is the inverse for a unit quaternion, which a Transform's orientation has to
    // be. For a base at (10, 0, 0) turned 90 degrees about Z, a child at (10, 2, 0) comes out at
    // (2, 0, 0).
    const Quaternion inverse = base.orientation.conjugate();
    Transform result;
    result.position = inverse * (child.position - base.position);
    result.orientation = (inverse * child.orientation).normalisedCopy();
    return result;
}

// The same place and orientation with scale 1. The frame's position already has the scales of the
// frames around it worked in by compose(), so a body's pose or a static shape's placement needs
// none.
Transform rigid(const Transform& frame) {
    Transform result = frame;
    result.scale = 1.0f;
    return result;
}

// Whether `text` (an element's name, mostly) is `literal`: a length check and a compare of a known
// length, inline, where std::string_view's == calls its compare() out of line.
template <std::size_t N>
bool named(std::string_view text, const char (&literal)[N]) {
    // N counts the literal's terminating zero, so "box" has N = 4 and three characters are
    // compared. The empty literal is settled here, as an empty view may hold a null pointer, which
    // memcmp must not be given.
    if constexpr (N == 1) return text.empty();
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// The list is wider than what readShapeView() can build: a <cone> or <ray> counts as the shape of
// its geom and is then skipped there with a warning about the shape, where otherwise it would be
// reported as an unknown element. A shape added to readShapeView() has to be listed here too, or
// the walk will not find it.
bool isShapeElement(std::string_view name) {
    return named(name, "box") || named(name, "sphere") || named(name, "cappedCylinder") || named(name, "capsule") ||
           named(name, "cylinder") || named(name, "cone") || named(name, "plane") || named(name, "ray") ||
           named(name, "trimesh");
}

// Also names <amotor>, for which readJointView() has no hook: the joint is then skipped with a
// warning, where a joint without a known kind would be an error.
bool isJointKind(std::string_view name) {
    return named(name, "ball") || named(name, "fixed") || named(name, "hinge") || named(name, "hinge2") ||
           named(name, "slider") || named(name, "universal") || named(name, "amotor");
}

// Strips blanks from both ends, so " degrees " gives "degrees"; text made of blanks alone gives
// the empty string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The first child element called `name`, or no element.
ElementView findChild(const ElementView& element, std::string_view name) {
    for (ElementView child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.name() == name) return child;
    }
    return ElementView();
}

// The attribute's text, or `fallback` when the element lacks it.
std::string attributeText(const ElementView& element, const char* name, const std::string& fallback) {
    // An attribute that is present but empty gives the empty text and not the fallback. Callers
    // that treat an empty name like a missing one test for that themselves.
    const char* text = element.attribute(name);
    return text != nullptr ? std::string(text) : fallback;
}

// Calls a read hook: the virtual one with the node when the view stands for a node (a subclass may
// have overridden it), else the class's own reading of the view.
template <class Parser, class Hook, class Own, class... Args>
bool callHook(Parser& parser, Hook hook, Own own, const ElementView& element, Args&&... args) {
    // A call through a pointer to a virtual member still dispatches on the object's real type, so
    // a subclass's override is what runs here. The own reading below is not virtual and takes the
    // view as it is.
    if (const SharedPtr<dom::INode>* node = element.node()) return (parser.*hook)(*node, std::forward<Args>(args)...);
    return (parser.*own)(element, std::forward<Args>(args)...);
}

// Calls the read hook `name` on the view and the further arguments, as callHook() does.
#define OVRA_HOOK(name, ...) callHook(*this, &XODEParserV1::name, &XODEParserV1::name##View, __VA_ARGS__)

// The sizes `names` of a shape, each a plain decimal in (0, kMaxSize], read in one look at the
// attributes: true, with `values` set, when all of them are; false, `values` untouched, when any
// is missing, not a plain decimal or out of range (then each one is read and reported on its own).
template <std::size_t N>
bool readPlainSizes(const detail::AttributeSet& attributes, const char* const (&names)[N], float* const (&values)[N]) {
    const char* texts[N];
    detail::ElementReader::findEach(attributes, names, texts);
    float read[N];
    for (std::size_t i = 0; i < N; ++i) {
        // The range test is negated as a whole, so that a NaN, for which both comparisons are
        // false, would be turned away as well.
        if (texts[i] == nullptr || !detail::parsePlainDecimalText(texts[i], read[i]) ||
            !(read[i] > 0.0f && read[i] <= kMaxSize))
            return false;
    }
    for (std::size_t i = 0; i < N; ++i) *values[i] = read[i];
    return true;
}

template <class T, class... Args>
SharedPtr<T> makeDesc(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace

// Names, each once, found without an allocation per name: views of strings that outlive the set
// (the kept records' names) in an open-addressing table at most half full.
class NameSet {
public:
    // Adds the name; false when it is there already.
    bool insert(std::string_view name) {
        // Grown before the search, because slotOf() stops at a match or at a free slot and would
        // run forever in a full table. The first name makes 64 slots; 32 names fit in them, and
        // the 33rd (2 * 33 > 64) doubles the table to 128.
        if (2 * (size_ + 1) > slots_.size()) grow();
        std::string_view& slot = slots_[slotOf(name)];
        // A slot counts as taken by its pointer and not by its length, so a name must come with a
        // pointer that is not null, as a view of a std::string does.
        if (slot.data() != nullptr) return false;
        slot = name;
        ++size_;
        return true;
    }
    // The size is tested first: before the first insert there are no slots, and slotOf() would
    // compute its mask from a size of zero and index an empty vector.
    bool contains(std::string_view name) const { return size_ != 0 && slots_[slotOf(name)].data() != nullptr; }

private:
    // The slot holding `name`, or the free one (a view of no characters) where it would go.
    std::size_t slotOf(std::string_view name) const {
        // The size is a power of two, so masking equals taking the remainder: with 64 slots the
        // mask is 63 and a hash of 200 starts at slot 8. From there the search steps to the next
        // slot, going from 63 back to 0.
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = std::hash<std::string_view>()(name) & mask;
        while (slots_[at].data() != nullptr && slots_[at] != name) at = (at + 1) & mask;
        return at;
    }
    void grow() {
        // Made at the new size and then swapped, so that slots_ is the larger, empty table and
        // `old` holds the former entries. They have to be placed anew because the mask has
        // changed: a hash of 200 moves from slot 8 of 64 to slot 72 of 128. The number of names
        // stays the same.
        std::vector<std::string_view> old(slots_.empty() ? 64 : 2 * slots_.size());
        old.swap(slots_);
        for (const std::string_view name : old) {
            if (name.data() != nullptr) slots_[slotOf(name)] = name;
        }
    }

    std::vector<std::string_view> slots_;  // a power of two in size, or empty
    std::size_t size_ = 0;
};

// The records of a load in the order they were read, each kind in a list of its own at its own
// size (a body's record takes 176 bytes, a mass's 120, where one list of all five kinds takes 224
// for each), with the kind of each record in that order.
class KeptRecords {
public:
    // The reference handed back stays good while further records are kept. The set of body names
    // and the reading of a geom's materials depend on that; it ends when the record is fired or
    // the lists are cleared.
    XODEParser::BodyDesc& keep(XODEParser::BodyDesc&& desc) { return keepIn(bodies_, Kind::Body, std::move(desc)); }
    XODEParser::GeomDesc& keep(XODEParser::GeomDesc&& desc) { return keepIn(geoms_, Kind::Geom, std::move(desc)); }
    XODEParser::MassDesc& keep(XODEParser::MassDesc&& desc) { return keepIn(masses_, Kind::Mass, std::move(desc)); }
    XODEParser::JointDesc& keep(XODEParser::JointDesc&& desc) { return keepIn(joints_, Kind::Joint, std::move(desc)); }
    XODEParser::MaterialDesc& keep(XODEParser::MaterialDesc&& desc) {
        return keepIn(materials_, Kind::Material, std::move(desc));
    }
    // Hands each record to the matching `fire` overload, in the order they were kept, freeing the
    // records chunk by chunk as they go, so that what the records build can reuse that memory.
    template <class Fire>
    void fireAll(Fire&& fire) {
        // order_ merges the five lists back into one sequence. A body, its mass and a second body
        // leave Body, Mass, Body here and two records in bodies_; as fireFront() removes what it
        // fires, the front of a list is the next record of its kind.
        for (const Kind kind : order_) {
            switch (kind) {
            case Kind::Body: fireFront(bodies_, fire); break;
            case Kind::Geom: fireFront(geoms_, fire); break;
            case Kind::Mass: fireFront(masses_, fire); break;
            case Kind::Joint: fireFront(joints_, fire); break;
            case Kind::Material: fireFront(materials_, fire); break;
            }
        }
        clear();
    }
    void clear() {
        bodies_.clear();
        geoms_.clear();
        masses_.clear();
        joints_.clear();
        materials_.clear();
        order_.clear();
        // clear() alone leaves a vector its capacity, so the memory is asked back separately.
        order_.shrink_to_fit();
    }
    void swap(KeptRecords& other) noexcept {
        bodies_.swap(other.bodies_);
        geoms_.swap(other.geoms_);
        masses_.swap(other.masses_);
        joints_.swap(other.joints_);
        materials_.swap(other.materials_);
        order_.swap(other.order_);
    }

private:
    enum class Kind : unsigned char { Body, Geom, Mass, Joint, Material };
    // Records kept long before are no longer in the cache: the walk asks for those a few ahead.
    static constexpr std::size_t kAhead = 4;

    template <class Desc>
    Desc& keepIn(detail::ChunkedList<Desc>& list, Kind kind, Desc&& desc) {
        // One entry here for one record in a list: fireAll() takes a front for each entry, so
        // nothing may be added to a list other than through this method.
        order_.push_back(kind);
        return list.emplace_back(std::move(desc));
    }
    template <class Desc, class Fire>
    static void fireFront(detail::ChunkedList<Desc>& list, Fire& fire) {
        list.prefetchAhead(kAhead);
        // Handed over as const and destroyed by popFront() right after, so a receiver that wants
        // to keep something of a record has to copy it during the call.
        fire(std::as_const(list.front()));
        list.popFront();
    }

    detail::ChunkedList<XODEParser::BodyDesc> bodies_;
    detail::ChunkedList<XODEParser::GeomDesc> geoms_;
    detail::ChunkedList<XODEParser::MassDesc> masses_;
    detail::ChunkedList<XODEParser::JointDesc> joints_;
    detail::ChunkedList<XODEParser::MaterialDesc> materials_;
    std::vector<Kind> order_;
};

using detail::AttributeSet;
using detail::ElementReader;
using FunctionScope = detail::ElementReader::FunctionScope;

// What a single load gathers. reset() puts a new one in its place, so a load that fails or is left
// half way passes nothing on to the next.
struct XODEParserV1::LoadState {
    // A body named by a joint's link, kept until the walk is over because that body may come later
    // in the document. The element is kept with it so that the report can say where the link
    // stands.
    struct Reference {
        ElementView element;  // the link element naming the body
        std::string bodyName;
    };

    // Declared first and so destroyed last: the views in `references` look into the document and
    // go before it.
    SharedPtr<dom::INode> document;  // held while it is read
    KeptRecords records;  // in document order; a record stays where it is made
    std::vector<Reference> references;
    NameSet bodyNames;  // views of the body records' names
    // The scopes of the table walk, one per nesting depth: siblings' scopes never live at the same
    // time, so each reuses the one before and its names' memory. Kept in a deque, which does not
    // move them as it grows.
    std::deque<Scope> scopes;
    detail::ReadAhead readAhead;  // the bodies ahead of the walk, fetched as it goes
};

XODEParserV1::XODEParserV1()
    : state_(std::make_unique<LoadState>()), reader_(std::make_unique<ElementReader>(kDomain, "XODEParserV1")) {}
XODEParserV1::~XODEParserV1() = default;

Version XODEParserV1::getVersion() const { return Version(1, 0, 23); }

// Also frees the memory of the last load, as the old state is destroyed as a whole. The reader and
// its error count are not part of it.
void XODEParserV1::reset() { state_ = std::make_unique<LoadState>(); }

// Passes a copy of the pointer, so the caller goes on holding the document and the parser's early
// release gives up no more than its own share.
bool XODEParserV1::load(const SharedPtr<dom::INode>& document) { return loadHeld(document); }

bool XODEParserV1::loadLettingGo(SharedPtr<dom::INode>& document) {
    // A subclass may have overridden load(): it is handed the document there.
    if (typeid(*this) != typeid(XODEParserV1)) return load(document);
    // Moved all the way into state_, with no copy left behind, so that a document held by nobody
    // else is freed in loadHeld() before the records fire.
    return loadHeld(std::move(document));
}

bool XODEParserV1::loadHeld(SharedPtr<dom::INode> document) {
    // Done before looking for a document, so that a call without one also drops what an earlier
    // load left.
    reset();
    // No document: whoever failed to read the file has reported why.
    if (!document) return false;
    // The reader lives as long as the parser, so the errors of the previous load would still be
    // counted and make this one fail.
    reader_->resetErrors();
    state_->document = std::move(document);
    // The library's own class walks a parsed tree directly; a subclass may override any hook, so
    // it is handed the nodes.
    const dom::Element element =
        typeid(*this) == typeid(XODEParserV1) ? state_->document->getElement() : dom::Element();
    {
        // For a subclass, or a document that gives no element, the view stands for the document's
        // node, which sends the walk through the virtual hooks. The view and the function scope
        // end with this block, before the document may be freed.
        const ElementView root = element ? ElementView(element) : ElementView(state_->document);
        const FunctionScope reporting(*reader_, "load");
        if (!named(root.name(), "xode")) {
            reader_->error(root, "not an XODE document: the root element is <" + std::string(root.name()) + ">, not <xode>");
            reset();
            return false;
        }
        // The results of the walk and of the reference check are not looked at here; the error
        // count below decides. Reading goes on after most errors, so one load can report several
        // problems.
        OVRA_HOOK(readXODE, root);
        checkReferences();
    }
    if (reader_->errorCount() > 0) {
        reset();
        return false;
    }
    // Nothing of the document is looked at any more: freed here when the caller let go of it.
    state_->references.clear();
    // Comes after clearing the references, whose views look into the document. The records have
    // strings and shapes of their own and do not need it.
    state_->document.reset();
    fireRecords();
    // The views in bodyNames still point to the names of records that firing has destroyed; the
    // new state drops them before anything can look them up.
    reset();
    return true;
}

void XODEParserV1::fireRecords() {
    // Moved out first: a slot may call load() on this parser again.
    KeptRecords records;
    // The swap leaves state_ with empty lists, and the records being fired belong to this call
    // alone. A nested load() replaces state_ without touching them.
    records.swap(state_->records);
    // One overload per record type: fireAll() calls the same object for the five kinds, and
    // overload resolution picks the matching fire operation.
    struct Firing {
        XODEParserV1& parser;
        void operator()(const BodyDesc& desc) const { parser.fireBody(desc); }
        void operator()(const GeomDesc& desc) const { parser.fireGeom(desc); }
        void operator()(const MassDesc& desc) const { parser.fireMass(desc); }
        void operator()(const JointDesc& desc) const { parser.fireJoint(desc); }
        void operator()(const MaterialDesc& desc) const { parser.fireMaterial(desc); }
    };
    records.fireAll(Firing{*this});
    // Reached even when the document gave no record, so a listener can take this signal as the end
    // of a load that succeeded.
    fireParseEnded();
}

bool XODEParserV1::checkReferences() {
    // Named after the hook that read the links and not after this method, as the messages are
    // about a <joint>.
    const FunctionScope reporting(*reader_, "readJoint");
    bool ok = true;
    for (const LoadState::Reference& reference : state_->references) {
        // The set holds the names of <body> elements alone, so a link that writes out the
        // environment's name is reported like any unknown body, unless a body is called that.
        if (state_->bodyNames.contains(reference.bodyName)) continue;
        reader_->error(reference.element, "attribute 'body' of <" + std::string(reference.element.name()) + ">: no body is called '" +
                                     reference.bodyName + "'");
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Reporting and attribute readers

bool XODEParserV1::readFloat(const ElementView& element, const char* name, float& value, bool required) {
    // For an element of which a single attribute is read. Readers that look up several build one
    // AttributeSet and call the overload below.
    return readFloat(AttributeSet(element), name, value, required);
}

bool XODEParserV1::readFloat(const AttributeSet& attributes, const char* name, float& value, bool required) {
    // Callers of the optional form put the default into `value` first and count on a missing
    // attribute leaving it there; the required form treats a missing attribute as a failure.
    return required ? reader_->requireFloat(attributes, name, value) : reader_->readFloat(attributes, name, value);
}

bool XODEParserV1::readPositive(const ElementView& element, const char* name, float& value) {
    return readPositive(AttributeSet(element), name, value);
}

bool XODEParserV1::readPositive(const AttributeSet& attributes, const char* name, float& value) {
    // A missing or unreadable number ends here, so that the range message below does not come on
    // top of it.
    if (!readFloat(attributes, name, value, true)) return false;
    // Zero is refused and kMaxSize itself allowed; a NaN fails both comparisons. On failure
    // `value` holds the refused number, so callers have to go by the result.
    if (value > 0.0f && value <= kMaxSize) return true;
    const ElementView& element = attributes.element();
    std::ostringstream message;
    message << "attribute '" << name << "' of <" << std::string(element.name()) << "> must lie in (0, " << kMaxSize
            << "]: \"" << attributeText(element, name, std::string()) << "\"";
    reader_->error(element, message.str());
    return false;
}

bool XODEParserV1::checkRange(const ElementView& element, const char* name, float value, float low, float high,
                              const char* rule) {
    // Both ends belong to the range, and a NaN fails. `rule` completes the sentence of the
    // message: a bounce of 2 gives: attribute 'bounce' of <material> must lie in [0, 1]: "2".
    if (value >= low && value <= high) return true;
    reader_->error(element, "attribute '" + std::string(name) + "' of <" + std::string(element.name()) + "> " + rule + ": \"" +
                                 attributeText(element, name, std::string()) + "\"");
    return false;
}

bool XODEParserV1::readVector(const ElementView& element, Vector3& value) {
    return reader_->readVector(element, value);
}

bool XODEParserV1::readBool(const ElementView& element, const char* name, bool& value) {
    return readBool(AttributeSet(element), name, value);
}

bool XODEParserV1::readBool(const AttributeSet& attributes, const char* name, bool& value) {
    return reader_->readBool(attributes, name, value, logging::kError);
}

std::string XODEParserV1::bodyNameOf(const ElementView& body) const {
    const std::string name = attributeText(body, "name", std::string());
    if (!name.empty()) return name;
    std::ostringstream generated;
    generated << "body@" << body.line() << ":" << body.column();
    return generated.str();
}

// ---------------------------------------------------------------------------------------------
// Containers

bool XODEParserV1::withinDepth(const ElementView& element, const Scope& parent) {
    // An element lies one level below its parent's scope, and one at exactly MAX_DEPTH is still
    // read. The walk calls itself for each nested element, so this limit is what bounds the use of
    // the stack.
    if (parent.depth + 1 <= MAX_DEPTH) return true;
    std::ostringstream message;
    message << "elements nest deeper than " << MAX_DEPTH << " levels; <" << std::string(element.name())
            << "> and what it holds are not read";
    reader_->error(element, message.str());
    return false;
}

bool XODEParserV1::enterScope(const ElementView& element, const Scope& parent, Scope& inner) {
    // Depth 0 tells the caller that the element was refused and its contents must not be read. It
    // is set first because `inner` may be a reused scope that still holds the depth of an earlier
    // sibling.
    inner.depth = 0;
    if (!withinDepth(element, parent)) return false;
    Transform local;
    bool absolute = false;
    bool ok = true;
    bool seen = false;
    // The transform is looked for before other children are read, wherever it stands in the
    // element, so that the frame is settled before anything is placed in it.
    for (ElementView child = element.firstChild(); child; child = child.nextSibling()) {
        if (!named(child.name(), "transform")) continue;
        if (seen) {
            reader_->warning(child, "<" + std::string(element.name()) + "> has more than one <transform>; the first is used");
            continue;
        }
        seen = true;
        ok = OVRA_HOOK(readTransform, child, local, absolute);
    }
    // Entered even when the transform could not be read: the contents are then still walked and
    // their own problems reported, while the error keeps the records from firing.
    enterChildScope(parent, local, absolute, inner);
    return ok;
}

// Gives the scope an element's children are read in. The caller declares `own` and has to keep it
// alive as long as it uses the reference, which points into `own` for a node and into state_
// otherwise.
XODEParserV1::Scope& XODEParserV1::scopeForChild(const ElementView& element, const Scope& parent,
                                                std::optional<Scope>& own) {
    // A node's hooks may be a subclass's, which may hand any scope: each gets its own.
    if (element.node() != nullptr) return own.emplace();
    std::deque<Scope>& scopes = state_->scopes;
    const std::size_t depth = std::size_t(parent.depth) + 1;
    while (scopes.size() <= depth) scopes.emplace_back();
    // Indexed by the element's own depth: a <world>, whose parent has depth 1, gets scopes[2].
    // `parent` sits at a smaller index or outside the deque, so filling the result does not
    // overwrite it.
    return scopes[depth];
}

// An absolute transform replaces the parent's frame altogether, scale included; any other is
// composed with it. The remaining members are inherited as they stand, so a caller that changes
// the body or the space has to do so after this call.
void XODEParserV1::enterChildScope(const Scope& parent, const Transform& local, bool absolute, Scope& inner) const {
    // Assigned member by member: the names reuse what `inner` holds already, so entering an
    // element allocates nothing.
    inner.frame = absolute ? local : compose(parent.frame, local);
    inner.bodyName = parent.bodyName;
    inner.bodyPose = parent.bodyPose;
    inner.spaceName = parent.spaceName;
    inner.jointGroupName = parent.jointGroupName;
    inner.depth = parent.depth + 1;
}

// The hooks taking a node are thin: they wrap it in a view and leave the reading to the method of
// the same name ending in View. A subclass's override can call them for the usual reading.
bool XODEParserV1::readXODE(const NodePtr& xode) {
    return readXODEView(ElementView(xode));
}

bool XODEParserV1::readXODEView(const ElementView& xode) {
    const FunctionScope reporting(*reader_, "readXODE");
    const std::string version = attributeText(xode, "version", std::string());
    // The first three characters decide: "1.0" and "1.0r23" pass, "1.1" is warned about and read
    // all the same. A missing version passes without a word.
    if (!version.empty() && version.compare(0, 3, "1.0") != 0) {
        reader_->warning(xode, "unknown XODE version '" + version + "'; read as 1.0");
    }
    logging::logger& log = logging::logger::instance();
    if (log.accepts(6)) {
        log.log(6, kDomain, xode.file() + ": XODEParserV1::readXODE(): XODE version '" + version + "'");
    }
    // Depth 1 is <xode> itself, so the elements below it start at 2 and depth 0 stays free as
    // enterScope()'s sign of a refused element.
    Scope root;
    root.depth = 1;
    bool ok = true;
    ElementView firstWorld;
    for (ElementView child = xode.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (named(name, "world")) {
            if (firstWorld) {
                std::ostringstream message;
                message << "a second <world>; its content joins that of the first (line " << firstWorld.line()
                        << ") in the one physics world";
                reader_->warning(child, message.str());
            } else {
                firstWorld = child;
            }
            // The call stands to the left of && so that it is made even after an earlier failure;
            // with the operands swapped, the first error would keep the rest of the document from
            // being read and reported. The other readers combine their results the same way.
            ok = OVRA_HOOK(readWorld, child, root) && ok;
        } else if (!named(name, "ext")) {
            reader_->warning(child, "unknown element <" + std::string(name) + "> in <xode> skipped");
        }
    }
    return ok;
}

bool XODEParserV1::readWorld(const NodePtr& world, const Scope& scope) {
    return readWorldView(ElementView(world), scope);
}

bool XODEParserV1::readWorldView(const ElementView& world, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readWorld");
    return readContainer(world, scope, "world", nullptr);
}

bool XODEParserV1::readSpace(const NodePtr& space, const Scope& scope) {
    return readSpaceView(ElementView(space), scope);
}

bool XODEParserV1::readSpaceView(const ElementView& space, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readSpace");
    const std::string name = attributeText(space, "name", std::string());
    // Passed on even when empty, so that geoms in an unnamed space do not take the name of a space
    // further out.
    return readContainer(space, scope, "space", &name);
}

bool XODEParserV1::readGroup(const NodePtr& group, const Scope& scope) {
    return readGroupView(ElementView(group), scope);
}

bool XODEParserV1::readGroupView(const ElementView& group, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readGroup");
    return readContainer(group, scope, "group", nullptr);
}

// The common reading of <world>, <space> and <group>, which differ in their name for messages and
// in whether they set the space. A null `spaceName` leaves the space of the surrounding scope in
// force.
bool XODEParserV1::readContainer(const ElementView& element, const Scope& scope, const char* owner,
                                 const std::string* spaceName) {
    std::optional<Scope> own;
    Scope& inner = scopeForChild(element, scope, own);
    const bool ok = enterScope(element, scope, inner);
    if (inner.depth == 0) return false;
    // Set after enterScope(), which has just copied the parent's space name into `inner`.
    if (spaceName != nullptr) inner.spaceName = *spaceName;
    return readContents(element, inner, owner) && ok;
}

bool XODEParserV1::readJointGroup(const NodePtr& jointGroup, const Scope& scope) {
    return readJointGroupView(ElementView(jointGroup), scope);
}

bool XODEParserV1::readJointGroupView(const ElementView& jointGroup, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readJointGroup");
    if (!withinDepth(jointGroup, scope)) return false;
    // A joint group has no frame of its own, so the scope is copied and nothing but the group's
    // name changes. The depth is copied too: a joint in the group is measured as if it stood
    // beside the group.
    Scope inner = scope;
    inner.jointGroupName = attributeText(jointGroup, "name", std::string());
    if (inner.jointGroupName.empty()) {
        std::ostringstream generated;
        generated << "jointgroup@" << jointGroup.line() << ":" << jointGroup.column();
        inner.jointGroupName = generated.str();
    }
    bool ok = true;
    for (ElementView child = jointGroup.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (named(name, "joint")) {
            ok = OVRA_HOOK(readJoint, child, inner) && ok;
        } else if (!named(name, "ext")) {
            reader_->warning(child, "unknown element <" + std::string(name) + "> in <jointgroup> skipped");
        }
    }
    return ok;
}

// Hands the children of a world, space, group, body or geom to their readers in document order.
// `owner` decides which further elements are expected and appears in the warning. Elements that
// another method reads are listed with an empty branch, so that they do not end up as unknown
// ones.
bool XODEParserV1::readContents(const ElementView& element, const Scope& scope, const char* owner) {
    const std::string_view ownerName = owner;
    const bool inBody = named(ownerName, "body");
    const bool inGeom = named(ownerName, "geom");
    bool ok = true;
    for (ElementView child = element.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (named(name, "body")) {
            // A view of a node has no element, and then nothing is fetched ahead.
            if (const dom::Element* at = child.element()) state_->readAhead.before(*at);
            ok = OVRA_HOOK(readBody, child, scope) && ok;
        } else if (named(name, "geom")) {
            ok = OVRA_HOOK(readGeom, child, scope) && ok;
        } else if (named(name, "joint")) {
            ok = OVRA_HOOK(readJoint, child, scope) && ok;
        } else if (named(name, "jointgroup")) {
            ok = OVRA_HOOK(readJointGroup, child, scope) && ok;
        } else if (named(name, "space")) {
            ok = OVRA_HOOK(readSpace, child, scope) && ok;
        } else if (named(name, "group")) {
            ok = OVRA_HOOK(readGroup, child, scope) && ok;
        } else if (named(name, "ext")) {
            // Inside a geom the extension is left to readGeomView(), which has the geom's record
            // to pass along; reading it here as well would give its materials twice. Elsewhere the
            // null geom makes readExtension() warn about a <material>.
            if (!inGeom) ok = OVRA_HOOK(readExtension, child, nullptr) && ok;
        } else if (named(name, "transform")) {
            // read by enterScope
        } else if (inBody && named(name, "mass")) {
            SharedPtr<IBody::MassDesc> mass;
            if (!OVRA_HOOK(readMass, child, scope, mass)) {
                ok = false;
                continue;
            }
            MassDesc record;
            record.name = attributeText(child, "name", std::string());
            // The scope is the one the body made for its children, so its bodyName is the body
            // holding this mass.
            record.parentName = scope.bodyName;
            // Copied before `mass` is moved into the record below, after which the pointer is
            // empty.
            record.transform.position = mass->position;
            record.transform.orientation = mass->orientation;
            const dom::Element::Location childAt = child.location();
            record.line = childAt.line;
            record.column = childAt.column;
            record.massDesc = std::move(mass);
            state_->records.keep(std::move(record));
        } else if (inBody && (named(name, "torque") || named(name, "force") || named(name, "finiteRotation") ||
                              named(name, "linearVel") || named(name, "angularVel"))) {
            // read by readBody
        } else if (inGeom && isShapeElement(name)) {
            // read by readGeom
        } else {
            reader_->warning(child, "unknown element <" + std::string(name) + "> in <" + std::string(ownerName) + "> skipped");
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Transforms

bool XODEParserV1::readTransform(const NodePtr& transform, Transform& local, bool& absolute) {
    return readTransformView(ElementView(transform), local, absolute);
}

bool XODEParserV1::readTransformView(const ElementView& transform, Transform& local, bool& absolute) {
    const FunctionScope reporting(*reader_, "readTransform");
    // The results are set to the identity first, so a transform that holds nothing, or fails
    // early, does not leave the caller's old values in place.
    local = Transform();
    absolute = false;
    const AttributeSet attributes(transform);
    bool ok = readBool(attributes, "absolute", absolute);
    float scale = 1.0f;
    ElementView matrix;
    ElementView position;  // the first of each
    ElementView rotation;
    // The children are gathered first and read after the loop, because a matrix takes the place of
    // position and rotation wherever it stands among them. The scale alone is read on the way.
    for (ElementView child = transform.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (named(name, "position")) {
            if (!position) position = child;
        } else if (named(name, "rotation")) {
            if (!rotation) rotation = child;
        } else if (named(name, "matrix") || named(name, "matrix4f")) {
            if (!matrix) matrix = child;
        } else if (named(name, "scale")) {
            ok = readFloat(child, "scale", scale, true) && ok;
        } else if (!named(name, "ext")) {
            reader_->warning(child, "unknown element <" + std::string(name) + "> in <transform> skipped");
        }
    }
    // Read after the <scale> child, so the attribute wins when both are written: a child of 2 and
    // an attribute of 3 give 3. Without either the scale stays 1.
    ok = readFloat(attributes, "scale", scale, false) && ok;
    // Written as a negated comparison so that a NaN is refused too. The return leaves `local` at
    // the identity.
    if (!(scale > 0.0f) || scale > kMaxSize) {
        reader_->error(transform, "the scale of <transform> must be positive");
        return false;
    }
    // With a matrix, <position> and <rotation> are not read at all, so mistakes in them go
    // unreported.
    if (matrix) {
        ok = readMatrix(matrix, local) && ok;
    } else {
        if (position) ok = readVector(position, local.position) && ok;
        if (rotation) ok = readRotation(rotation, local.orientation) && ok;
    }
    // Set last, as readMatrix() fills in the position and orientation and leaves the scale alone.
    local.scale = scale;
    if (scale != 1.0f) {
        std::ostringstream message;
        message << "scale " << scale << " moves the positions inside this frame; sizes, masses and anchors keep theirs";
        reader_->warning(transform, message.str());
    }
    return ok;
}

bool XODEParserV1::readRotation(const ElementView& rotation, Quaternion& orientation) {
    orientation = Quaternion::kIdentity;
    ElementView form;
    // The first child in one of the three forms counts; what follows it is not looked at.
    for (ElementView child = rotation.firstChild(); child; child = child.nextSibling()) {
        if ((named(child.name(), "euler") || named(child.name(), "quaternion") || named(child.name(), "axisangle"))) {
            form = child;
            break;
        }
    }
    if (!form) {
        reader_->warning(rotation, "<rotation> holds no <euler>, <quaternion> or <axisangle>; no rotation");
        // A rotation without a form is no failure: the orientation is already the identity and the
        // load goes on.
        return true;
    }
    const std::string_view kind = form.name();
    float unit = 1.0f;
    // A quaternion holds no angle, so its aformat is not looked at. Without the attribute angles
    // are radians and the factor stays 1; with "degrees" an angle of 90 becomes about 1.5708.
    if (!named(kind, "quaternion") && (form.attribute("aformat") != nullptr)) {
        const std::string format = trim(attributeText(form, "aformat", std::string()));
        if (named(format, "degrees")) {
            unit = Math::fDeg2Rad;
        } else if (!named(format, "radians")) {
            reader_->error(form, "attribute 'aformat' of <" + std::string(kind) + "> must be 'radians' or 'degrees': \"" +
                                      format + "\"");
            return false;
        }
    }
    if (named(kind, "euler")) {
        Vector3 angles;
        if (!readVector(form, angles)) return false;
        // Under the PyODE convention the three angles turn the other way: an x of 90 degrees is
        // then -1.5708 radians about X in place of 1.5708.
        const float sense = eulerConvention_ == EulerConvention::PyODE ? -unit : unit;
        const Quaternion qx = Quaternion::fromAxisAngle({1.0f, 0.0f, 0.0f}, angles.x * sense);
        const Quaternion qy = Quaternion::fromAxisAngle({0.0f, 1.0f, 0.0f}, angles.y * sense);
        const Quaternion qz = Quaternion::fromAxisAngle({0.0f, 0.0f, 1.0f}, angles.z * sense);
        // R = Rx Ry Rz: a point turns about Z first, then Y, then X.
        orientation = (qx * qy * qz).normalisedCopy();
        return true;
    }
    if (named(kind, "quaternion")) {
        Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
        // The four components are read before giving up, so that each bad or missing one is
        // reported.
        bool ok = readFloat(form, "x", q.x, true);
        ok = readFloat(form, "y", q.y, true) && ok;
        ok = readFloat(form, "z", q.z, true) && ok;
        ok = readFloat(form, "w", q.w, true) && ok;
        if (!ok) return false;
        // A quaternion need not be written at unit length: (x, y, z, w) = (0, 0, 2, 0) becomes (0,
        // 0, 1, 0). One of no length, or a NaN, has no direction to keep and would spoil the
        // normalisation.
        if (!(q.norm() > 1e-6f)) {
            reader_->error(form, "<quaternion> has zero length");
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
    // Without a direction there is nothing to turn about. The negated form refuses a NaN as well.
    if (!(axis.length() > 1e-6f)) {
        reader_->error(form, "the axis of <axisangle> has zero length");
        return false;
    }
    orientation = Quaternion::fromAxisAngle(axis, angle * unit);
    return true;
}

bool XODEParserV1::readMatrix(const ElementView& matrix, Transform& local) {
    // Starts as the identity and the attributes are optional, so a matrix that writes nothing but
    // m03="5" means no rotation and the position (5, 0, 0). The name gives the row first, then the
    // column.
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
    // Four ways to the same quaternion, chosen so that the divisor is not near zero. Here s is
    // four times w, and a positive trace makes it larger than 2. The identity has trace 3, so s =
    // 4, w = 1 and the rest 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {0.25f * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // Here s is four times x. A half turn about X has the diagonal (1, -1, -1): the trace is
        // -1, s = 4, x = 1 and w = 0, where the first way would have divided by zero.
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {(m[2][1] - m[1][2]) / s, 0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        // The same with Y as the largest component, and s four times y.
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s};
    } else {
        // What is left, ties included, is solved for Z, with s four times z.
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s};
    }
    // Entries so large that the sums overflow give an infinite or NaN result, which must not reach
    // the normalisation.
    if (!std::isfinite(q.norm()) || !(q.norm() > 1e-6f)) {
        reader_->error(matrix, "the rotation block of <" + std::string(matrix.name()) + "> is not a rotation");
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
    return readBodyView(ElementView(body), scope);
}

bool XODEParserV1::readBodyView(const ElementView& body, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readBody");
    std::optional<Scope> own;
    Scope& inner = scopeForChild(body, scope, own);
    bool ok = enterScope(body, scope, inner);
    if (inner.depth == 0) return false;
    BodyDesc desc;
    desc.name = bodyNameOf(body);
    // Taken from the outer scope: this is the body around this one, while the inner scope is about
    // to name this body itself.
    desc.parentName = scope.bodyName;
    desc.transform = inner.frame;
    const dom::Element::Location bodyAt = body.location();
    desc.line = bodyAt.line;
    desc.column = bodyAt.column;
    ok = readBodyProperties(body, desc) && ok;
    // Both are set before the contents are read, since geoms, masses and joints below take their
    // owner and relative placement from them. They come after enterScope(), which copied the outer
    // body's, and the name is taken before `desc` is moved away.
    inner.bodyName = desc.name;
    inner.bodyPose = rigid(inner.frame);
    // The kept record's name is what the set of names looks at.
    const BodyDesc& kept = state_->records.keep(std::move(desc));
    // The set stores a view, so it has to be given the kept record's name: a short string keeps
    // its characters inside the object, and a view of desc.name would not survive the move. A
    // repeated name is no error and both records stay; joints refer to bodies by name alone.
    if (!state_->bodyNames.insert(kept.name)) {
        reader_->warning(body, "a body called '" + kept.name +
                                    "' exists already; geoms, masses and joints naming it get this one");
    }
    // The body's record is already kept at this point, so it is fired before those of the geoms,
    // masses, joints and bodies inside it.
    return readContents(body, inner, "body") && ok;
}

bool XODEParserV1::readBodyProperties(const ElementView& body, BodyDesc& desc) {
    const AttributeSet attributes(body);
    // Attributes that are not written leave the defaults of BodyDesc: enabled, and subject to
    // gravity.
    bool ok = readBool(attributes, "enabled", desc.enabled);
    ok = readBool(attributes, "gravitymode", desc.gravityMode) && ok;
    // An element written twice is read into the same field again; two <force> elements are not
    // added up.
    for (ElementView child = body.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (named(name, "linearVel")) {
            ok = readVector(child, desc.linearVelocity) && ok;
        } else if (named(name, "angularVel")) {
            ok = readVector(child, desc.angularVelocity) && ok;
        } else if (named(name, "force")) {
            ok = readVector(child, desc.force) && ok;
        } else if (named(name, "torque")) {
            ok = readVector(child, desc.torque) && ok;
        } else if (named(name, "finiteRotation")) {
            // Read as a number and compared with 0 and 1 below. A missing mode stays 0, which
            // leaves the finite rotation off.
            float mode = 0.0f;
            Vector3 axis;
            bool read = readFloat(child, "mode", mode, false);
            read = readFloat(child, "xaxis", axis.x, false) && read;
            read = readFloat(child, "yaxis", axis.y, false) && read;
            read = readFloat(child, "zaxis", axis.z, false) && read;
            ok = read && ok;
            // A value that cannot be read leaves the record's finite rotation as it was.
            if (!read) continue;
            if (mode != 0.0f && mode != 1.0f) {
                reader_->warning(child, "attribute 'mode' of <finiteRotation> must be 0 or 1: \"" +
                                             attributeText(child, "mode", std::string()) +
                                             "\"; rotation stays infinitesimal");
                mode = 0.0f;
            }
            // A mode of 2 has been warned about and set to 0 by now, so this gives false. The axis
            // is stored whatever the mode.
            desc.finiteRotation = mode == 1.0f;
            desc.finiteRotationAxis = axis;
        }
    }
    return ok;
}

bool XODEParserV1::readMass(const NodePtr& mass, const Scope& scope, SharedPtr<IBody::MassDesc>& desc) {
    return readMassView(ElementView(mass), scope, desc);
}

bool XODEParserV1::readMassView(const ElementView& mass, const Scope& scope, SharedPtr<IBody::MassDesc>& desc) {
    const FunctionScope reporting(*reader_, "readMass");
    // The scope is that of the body, so the mass lies one level deeper. Masses make no scope of
    // their own, and the depth is passed on as a number.
    return readMassContents(mass, desc, scope.depth + 1);
}

// Builds the mass in two passes over the children: the first finds the shape or parameters that
// create the description, the second adds placement, adjustment and nested masses to it. One pass
// would not do, as a <transform> may be written before the <mass_shape>.
bool XODEParserV1::readMassContents(const ElementView& mass, SharedPtr<IBody::MassDesc>& desc, unsigned int depth) {
    if (depth > MAX_DEPTH) {
        std::ostringstream message;
        message << "masses nest deeper than " << MAX_DEPTH << " levels";
        reader_->error(mass, message.str());
        return false;
    }
    bool ok = true;
    ElementView base;
    for (ElementView child = mass.firstChild(); child; child = child.nextSibling()) {
        if ((!named(child.name(), "mass_shape") && !named(child.name(), "mass_struct"))) continue;
        if (base) {
            reader_->warning(child, "<mass> has more than one <mass_shape> or <mass_struct>; the first is used");
            continue;
        }
        base = child;
    }
    if (base && named(base.name(), "mass_shape")) {
        ok = readMassShape(base, desc);
    } else if (base) {
        ok = readMassStruct(base, desc);
    }
    // Also reached when the <mass_shape> gave nothing, because its shape was unsupported or in
    // error, so that the second pass has a description to fill in.
    if (!desc) {
        // The format's default: a sphere of density 1 and radius 1.
        auto sphere = makeDesc<IShape::SphereDesc>();
        sphere->radius = 1.0f;
        auto shaped = makeDesc<IBody::ShapeMassDesc>();
        shaped->shape = std::move(sphere);
        desc = std::move(shaped);
    }

    bool adjusted = false;
    for (ElementView child = mass.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (named(name, "transform")) {
            Transform local;
            bool absolute = false;
            ok = OVRA_HOOK(readTransform, child, local, absolute) && ok;
            // A mass is placed in its body's frame, so position and orientation are taken as read
            // and not composed with the scope. The transform's scale is left out, as scales do not
            // apply to masses.
            desc->position = local.position;
            desc->orientation = local.orientation;
        } else if (named(name, "adjust")) {
            float total = 0.0f;
            ok = readPositive(child, "total", total) && ok;
            desc->adjustTotal = total;
            adjusted = true;
        } else if (named(name, "mass")) {
            // The description keeps the parts and the adjusted total apart and so cannot tell
            // which was written first; hence the warning.
            if (adjusted) {
                reader_->warning(child, "a nested <mass> after <adjust> is added before the adjustment all the same");
            }
            SharedPtr<IBody::MassDesc> part;
            // Nested masses are read by this method directly and not through the readMass hook,
            // which is called for a body's outermost mass. They make no records but become parts
            // of the one around them.
            if (readMassContents(child, part, depth + 1)) {
                desc->parts.push_back(part);
            } else {
                ok = false;
            }
        } else if (!named(name, "mass_shape") && !named(name, "mass_struct") && !named(name, "ext")) {
            reader_->warning(child, "unknown element <" + std::string(name) + "> in <mass> skipped");
        }
    }
    return ok;
}

bool XODEParserV1::readMassShape(const ElementView& massShape, SharedPtr<IBody::MassDesc>& desc) {
    auto shaped = makeDesc<IBody::ShapeMassDesc>();
    bool ok = true;
    const AttributeSet attributes(massShape);
    const char* density = attributes.find("density");
    float plain = 0.0f;
    // The quick way for a plain number in range. Anything else goes to readPositive(), which reads
    // the attribute again and reports what is wrong with it. With no density the description's
    // default stays.
    if (density != nullptr && detail::parsePlainDecimalText(density, plain) && plain > 0.0f && plain <= kMaxSize) {
        shaped->density = plain;
    } else if (density != nullptr) {
        ok = readPositive(attributes, "density", shaped->density);
    } else {
        reader_->warning(massShape, "<mass_shape> has no density; using 1");
    }
    ElementView shapeNode;
    // The first shape counts; later ones are not looked at.
    for (ElementView child = massShape.firstChild(); child; child = child.nextSibling()) {
        if (isShapeElement(child.name())) {
            shapeNode = child;
            break;
        }
    }
    if (!shapeNode) {
        reader_->warning(massShape, "<mass_shape> holds no shape; using a sphere of radius 1");
        // Leaves `desc` empty, and readMassContents() then puts the default sphere in.
        return ok;
    }
    if (named(shapeNode.name(), "plane")) {
        reader_->error(shapeNode, "a <plane> has no volume and cannot give a mass");
        return false;
    }
    SharedPtr<IShape::Desc> shape;
    ok = OVRA_HOOK(readShape, shapeNode, shape) && ok;
    if (!shape) return ok;  // unsupported shape: the default sphere, warned about by readShape
    shaped->shape = std::move(shape);
    // Handed over at the very end, so an early return leaves `desc` empty and not half filled.
    desc = std::move(shaped);
    return ok;
}

bool XODEParserV1::readMassStruct(const ElementView& massStruct, SharedPtr<IBody::MassDesc>& desc) {
    auto parameters = makeDesc<IBody::ParametersMassDesc>();
    bool ok = readPositive(massStruct, "total", parameters->total);
    // The centre of gravity is optional; without the element the description keeps its default.
    if (const ElementView centre = findChild(massStruct, "centerGravity")) ok = readVector(centre, parameters->centre) && ok;
    if (const ElementView inertia = findChild(massStruct, "imatrix")) {
        // An inertia matrix is symmetric, so six numbers describe it: the diagonal first, then the
        // upper triangle. The order is that of parameters->inertia. The three on the diagonal are
        // required (i < 3), the others optional.
        const char* names[6] = {"m00", "m11", "m22", "m01", "m02", "m12"};
        for (int i = 0; i < 6; ++i) ok = readFloat(inertia, names[i], parameters->inertia[i], i < 3) && ok;
    }
    desc = std::move(parameters);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Geoms and shapes

bool XODEParserV1::readGeom(const NodePtr& geom, const Scope& scope) {
    return readGeomView(ElementView(geom), scope);
}

bool XODEParserV1::readGeomView(const ElementView& geom, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readGeom");
    std::optional<Scope> own;
    Scope& inner = scopeForChild(geom, scope, own);
    bool ok = enterScope(geom, scope, inner);
    if (inner.depth == 0) return false;
    ElementView shapeNode;
    // The shape is found and read first because the geom's record depends on it. The record, its
    // materials and the nested elements follow in that order.
    for (ElementView child = geom.firstChild(); child; child = child.nextSibling()) {
        if (!isShapeElement(child.name())) continue;
        if (shapeNode) {
            reader_->warning(child, "<geom> has more than one shape; the first is used");
            continue;
        }
        shapeNode = child;
    }
    SharedPtr<IShape::Desc> shape;
    if (!shapeNode) {
        reader_->warning(geom, "<geom> has no shape; skipped");
    } else {
        ok = OVRA_HOOK(readShape, shapeNode, shape) && ok;
    }

    // No shape and no error means that the geom was empty or its shape is unsupported. After an
    // error the load fails anyway, and a note about what is kept would mislead.
    if (!shape && ok) {
        // What the skipped geom holds is placed in its frame and kept; say so, as it may have
        // been meant to go with it.
        const std::string skipped = shapeNode ? "<" + std::string(shapeNode.name()) + "> geom" : "shapeless <geom>";
        for (ElementView child = geom.firstChild(); child; child = child.nextSibling()) {
            if ((!named(child.name(), "geom") && !named(child.name(), "body"))) continue;
            std::ostringstream message;
            message << "<" << std::string(child.name()) << "> inside the skipped " << skipped << " (line " << geom.line()
                    << ") is kept";
            if (named(child.name(), "geom")) {
                message << (scope.bodyName == ENVIRONMENT_NAME ? ", as a static shape"
                                                                : ", on body '" + scope.bodyName + "'");
            }
            reader_->warning(child, message.str());
        }
    } else if (shape) {
        GeomDesc desc;
        desc.name = attributeText(geom, "name", std::string());
        // The record carries the geom's frame in world coordinates with its scale, while the shape
        // below gets a rigid placement relative to the body.
        desc.transform = inner.frame;
        desc.spaceName = scope.spaceName;
        const dom::Element::Location geomAt = geom.location();
        desc.line = geomAt.line;
        desc.column = geomAt.column;
        const bool attached = scope.bodyName != ENVIRONMENT_NAME;
        // A plane stays with the environment whatever body encloses it, and its description keeps
        // its own position and orientation: the branch below, which places the shape, is not
        // taken.
        if (shape->getKind() == IShape::Kind::Plane) {
            if (attached) {
                reader_->warning(geom, "a <plane> cannot move with body '" + scope.bodyName + "'; it is made static");
            }
            desc.parentName = ENVIRONMENT_NAME;
        } else {
            // With an unturned body at (10, 0, 0), a geom whose frame is at (10, 2, 0) gets the
            // shape position (0, 2, 0). Without a body the world placement is used, less its
            // scale.
            const Transform placement = attached ? relativeTo(scope.bodyPose, inner.frame) : rigid(inner.frame);
            shape->position = placement.position;
            shape->orientation = placement.orientation;
            desc.parentName = scope.bodyName;
        }
        desc.shapeDesc = std::move(shape);
        // Kept where it is made while the materials are read after it.
        const GeomDesc& kept = state_->records.keep(std::move(desc));
        // A geom's materials follow its record, so that they find its shape.
        for (ElementView child = geom.firstChild(); child; child = child.nextSibling()) {
            if (named(child.name(), "ext")) ok = OVRA_HOOK(readExtension, child, &kept) && ok;
        }
    }
    // Geoms and bodies inside this one are placed in its frame. Nested geoms still belong to the
    // same body, as `inner` carries the body's name and pose on unchanged.
    return readContents(geom, inner, "geom") && ok;
}

bool XODEParserV1::readShape(const NodePtr& shape, SharedPtr<IShape::Desc>& desc) {
    return readShapeView(ElementView(shape), desc);
}

// There are three outcomes. True with `desc` set is a shape; true with `desc` empty is a kind that
// is not supported, which the caller skips; false is an error already reported. `desc` is set at
// the end of each branch, so a failed one leaves it alone.
bool XODEParserV1::readShapeView(const ElementView& shape, SharedPtr<IShape::Desc>& desc) {
    const FunctionScope reporting(*reader_, "readShape");
    const std::string_view kind = shape.name();
    const AttributeSet attributes(shape);
    if (named(kind, "box")) {
        auto box = makeDesc<IShape::BoxDesc>();
        if (readPlainSizes(attributes, {"sizex", "sizey", "sizez"}, {&box->size.x, &box->size.y, &box->size.z})) {
            desc = std::move(box);
            return true;
        }
        // Reached when a size is missing, out of range or not a plain decimal. A good value in
        // another notation still passes here, and a bad one is reported under its own name.
        bool ok = readPositive(attributes, "sizex", box->size.x);
        ok = readPositive(attributes, "sizey", box->size.y) && ok;
        ok = readPositive(attributes, "sizez", box->size.z) && ok;
        if (ok) desc = std::move(box);
        return ok;
    }
    if (named(kind, "sphere")) {
        auto sphere = makeDesc<IShape::SphereDesc>();
        // The second reading is made if the first fails: it accepts other notations and reports
        // the error.
        if (!readPlainSizes(attributes, {"radius"}, {&sphere->radius}) &&
            !readPositive(attributes, "radius", sphere->radius))
            return false;
        desc = std::move(sphere);
        return true;
    }
    if (named(kind, "cappedCylinder") || named(kind, "capsule")) {
        auto capsule = makeDesc<IShape::CapsuleDesc>();
        bool ok = readPositive(attributes, "radius", capsule->radius);
        // A length of 0 is allowed, which makes the capsule a sphere; a cylinder's has to be
        // positive. The limit is spelled out in the message text and has to be changed together
        // with kMaxSize.
        ok = readFloat(attributes, "length", capsule->length, true) &&
             checkRange(shape, "length", capsule->length, 0.0f, kMaxSize, "must lie in [0, 1e+07]") && ok;
        if (ok) desc = std::move(capsule);
        return ok;
    }
    if (named(kind, "cylinder")) {
        auto cylinder = makeDesc<IShape::CylinderDesc>();
        bool ok = readPositive(attributes, "radius", cylinder->radius);
        ok = readPositive(attributes, "length", cylinder->length) && ok;
        if (ok) desc = std::move(cylinder);
        return ok;
    }
    if (named(kind, "plane")) {
        auto plane = makeDesc<IShape::PlaneDesc>();
        Vector3 normal;
        float distance = 0.0f;
        bool ok = readFloat(attributes, "a", normal.x, true);
        ok = readFloat(attributes, "b", normal.y, true) && ok;
        ok = readFloat(attributes, "c", normal.z, true) && ok;
        // The distance may be left out and is then 0, a plane through the origin; the three parts
        // of the normal are required.
        ok = readFloat(attributes, "d", distance, false) && ok;
        if (!ok) return false;
        const float length = normal.length();
        // A length that overflowed to infinity would turn the normal into zeros when divided, so
        // it is refused like a length of zero.
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            reader_->error(shape, "the normal (a, b, c) of <plane> has zero length");
            return false;
        }
        // ODE wants a unit normal: a.x + b.y + c.z = d keeps its meaning divided through.
        plane->normal = normal / length;
        // The distance is divided by the same length: a = 0, b = 2, c = 0, d = 6 describes y = 3
        // and gives the normal (0, 1, 0) with distance 3.
        plane->distance = distance / length;
        desc = std::move(plane);
        return true;
    }
    if (named(kind, "trimesh")) return readTriMesh(shape, desc);
    // <cone> and <ray> end up here. The result is true with `desc` empty, so the rest of the
    // document still loads.
    reader_->warning(shape, "<" + std::string(kind) + "> shapes are not supported; skipped");
    return true;
}

bool XODEParserV1::readTriMesh(const ElementView& trimesh, SharedPtr<IShape::Desc>& desc) {
    auto mesh = makeDesc<IShape::TriMeshDesc>();
    bool ok = true;
    if (const ElementView vertices = findChild(trimesh, "vertices")) {
        for (ElementView v = vertices.firstChild(); v; v = v.nextSibling()) {
            if (!named(v.name(), "v")) continue;
            Vector3 vertex;
            bool vertexOk = readFloat(v, "x", vertex.x, true);
            vertexOk = readFloat(v, "y", vertex.y, true) && vertexOk;
            vertexOk = readFloat(v, "z", vertex.z, true) && vertexOk;
            ok = vertexOk && ok;
            // Added even when a coordinate was bad, so that the vertices after it keep their
            // numbers and the count below is right. The failure is remembered in `ok`.
            mesh->vertices.push_back(vertex);
        }
    }
    // Held back as written until the triangles have been read, because it takes all of their
    // indices to tell whether counting starts at 0 or 1. The element is kept for the range error.
    struct Triangle {
        ElementView element;
        float index[3];
    };
    std::vector<Triangle> triangles;
    if (const ElementView list = findChild(trimesh, "triangles")) {
        for (ElementView t = list.firstChild(); t; t = t.nextSibling()) {
            if (!named(t.name(), "t")) continue;
            Triangle triangle{t, {0.0f, 0.0f, 0.0f}};
            bool triangleOk = true;
            const char* names[3] = {"ia", "ib", "ic"};
            for (int i = 0; i < 3; ++i) {
                // Read as a number and then tested: -1 and 1.5 are refused. The upper bound of 4e9
                // lies below 2^32 = 4294967296, so an accepted index fits the 32-bit type it is
                // stored in.
                float& index = triangle.index[i];
                if (!readFloat(t, names[i], index, true)) {
                    triangleOk = false;
                } else if (index < 0.0f || index != std::floor(index) || index > 4.0e9f) {
                    reader_->error(t, "attribute '" + std::string(names[i]) +
                                           "' of <t> is not a vertex index: \"" + attributeText(t, names[i], "") + "\"");
                    triangleOk = false;
                }
            }
            ok = triangleOk && ok;
            triangles.push_back(triangle);
        }
    }
    const std::size_t count = mesh->vertices.size();
    if (count < 3 || triangles.empty()) {
        reader_->error(trimesh, "<trimesh> needs at least three <v> and one <t>");
        return false;
    }
    // Stops before the base is worked out, since an index that was refused above would still be in
    // the list.
    if (!ok) return false;
    // Writers use 1-based indices (PyODE) or 0-based ones; an index 0 or equal to the vertex count
    // tells which.
    bool hasZero = false;
    bool hasCount = false;
    for (const Triangle& t : triangles) {
        for (float index : t.index) {
            hasZero = hasZero || index == 0.0f;
            // Compared as double, which holds a float exactly, so that a large count is not
            // rounded to float first.
            hasCount = hasCount || double(index) == double(count);
        }
    }
    // With 4 vertices, indices from 0 to 3 are 0-based and from 1 to 4 are 1-based. Finding both 0
    // and 4 fits neither.
    if (hasZero && hasCount) {
        reader_->error(trimesh, "<trimesh> indices run from 0 to the vertex count; they are neither 0- nor 1-based");
        return false;
    }
    // When neither an index 0 nor one equal to the count occurs, 1-based is assumed: with 4
    // vertices the triangle 1, 2, 3 becomes 0, 1, 2.
    const std::uint32_t base = hasZero ? 0u : 1u;
    for (const Triangle& t : triangles) {
        for (float index : t.index) {
            const double value = double(index) - double(base);
            // Covers indices past the end: with 4 vertices, a 1-based 6 gives 5 and is refused.
            if (value < 0.0 || value >= double(count)) {
                std::ostringstream message;
                message << "<t> index " << index << " is outside the " << count << " vertices";
                reader_->error(t.element, message.str());
                return false;
            }
            // The indices go into one flat list, three in a row for each triangle, and are 0-based
            // from here on.
            mesh->indices.push_back(static_cast<std::uint32_t>(value));
        }
    }
    desc = std::move(mesh);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Extensions and materials

bool XODEParserV1::readExtension(const NodePtr& ext, const GeomDesc* geom) {
    return readExtensionView(ElementView(ext), geom);
}

bool XODEParserV1::readExtensionView(const ElementView& ext, const GeomDesc* geom) {
    const FunctionScope reporting(*reader_, "readExtension");
    bool ok = true;
    for (ElementView child = ext.firstChild(); child; child = child.nextSibling()) {
        // An extension may hold anything; elements other than <material> are passed over without a
        // warning.
        if (!named(child.name(), "material")) continue;
        if (geom == nullptr) {
            reader_->warning(child, "a <material> extension means something only inside a <geom>; ignored");
            continue;
        }
        ok = OVRA_HOOK(readMaterialExt, child, *geom) && ok;
    }
    return ok;
}

bool XODEParserV1::readMaterialExt(const NodePtr& material, const GeomDesc& geom) {
    return readMaterialExtView(ElementView(material), geom);
}

bool XODEParserV1::readMaterialExtView(const ElementView& material, const GeomDesc& geom) {
    const FunctionScope reporting(*reader_, "readMaterialExt");
    MaterialDesc desc;
    // A material without a name takes that of its geom. An empty name attribute stays empty.
    desc.name = attributeText(material, "name", geom.name);
    desc.parentName = geom.name;
    desc.transform = geom.transform;
    desc.line = material.line();
    desc.column = material.column();
    physics::IMaterial::Desc& p = desc.materialProperties;
    // As the upper bound this lets every finite value that is not negative pass and refuses
    // infinity.
    const float unbounded = std::numeric_limits<float>::max();
    // The range is checked once the number has been read, so that one bad attribute gives one
    // message. `ok` collects the three results, so problems in the later attributes are reported
    // too.
    bool ok = readFloat(material, "friction", p.friction, false) &&
              checkRange(material, "friction", p.friction, 0.0f, unbounded, "must not be negative");
    ok = readFloat(material, "bounce", p.bounce, false) &&
         checkRange(material, "bounce", p.bounce, 0.0f, 1.0f, "must lie in [0, 1]") && ok;
    ok = readFloat(material, "bounceVelocity", p.bounceVelocity, false) &&
         checkRange(material, "bounceVelocity", p.bounceVelocity, 0.0f, unbounded, "must not be negative") && ok;
    if (!ok) return false;
    state_->records.keep(std::move(desc));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Joints

bool XODEParserV1::readJoint(const NodePtr& joint, const Scope& scope) {
    return readJointView(ElementView(joint), scope);
}

bool XODEParserV1::readJointView(const ElementView& joint, const Scope& scope) {
    const FunctionScope reporting(*reader_, "readJoint");
    if (!withinDepth(joint, scope)) return false;
    ElementView kindNode;
    // Finds the joint type and looks for unknown elements in the same pass. The links are accepted
    // here and read later by resolveLinks().
    for (ElementView child = joint.firstChild(); child; child = child.nextSibling()) {
        const std::string_view name = child.name();
        if (isJointKind(name)) {
            if (kindNode) {
                reader_->warning(child, "<joint> has more than one joint type; the first is used");
                continue;
            }
            kindNode = child;
        } else if (!named(name, "link1") && !named(name, "link2") && !named(name, "ext")) {
            reader_->warning(child, "unknown element <" + std::string(name) + "> in <joint> skipped");
        }
    }
    if (!kindNode) {
        reader_->error(joint, "<joint> has no joint type (ball, fixed, hinge, hinge2, slider or universal)");
        return false;
    }
    SharedPtr<IJoint::DescBase> jointDesc;
    const std::string_view kind = kindNode.name();
    bool ok = true;
    // The hook of the chosen type fills jointDesc with a description of its own class, anchor and
    // axes included. What the joint connects is worked out afterwards and does not depend on the
    // type.
    if (named(kind, "ball"))
        ok = OVRA_HOOK(readBall, kindNode, scope, jointDesc);
    else if (named(kind, "fixed"))
        ok = OVRA_HOOK(readFixed, kindNode, scope, jointDesc);
    else if (named(kind, "hinge"))
        ok = OVRA_HOOK(readHinge, kindNode, scope, jointDesc);
    else if (named(kind, "hinge2"))
        ok = OVRA_HOOK(readHinge2, kindNode, scope, jointDesc);
    else if (named(kind, "slider"))
        ok = OVRA_HOOK(readSlider, kindNode, scope, jointDesc);
    else if (named(kind, "universal"))
        ok = OVRA_HOOK(readUniversal, kindNode, scope, jointDesc);
    else {
        // Returning here leaves the links unread, so a body that a skipped joint names is not
        // checked either.
        reader_->warning(kindNode, "<" + std::string(kind) + "> joints are not supported; joint skipped");
        return true;
    }

    JointDesc desc;
    desc.name = attributeText(joint, "name", std::string());
    desc.parentName = scope.bodyName;
    // A joint has no frame of its own, so the record carries that of the element around it.
    desc.transform = scope.frame;
    desc.line = joint.line();
    desc.column = joint.column();
    desc.groupName = scope.jointGroupName;
    // Called even when the type could not be read, so that problems in the links are reported in
    // the same load.
    ok = resolveLinks(joint, scope, desc) && ok;
    // The hooks of this class set jointDesc whenever they return true; the second test is for an
    // override that returns true without setting it.
    if (!ok || !jointDesc) return false;
    desc.jointDesc = std::move(jointDesc);
    state_->records.keep(std::move(desc));
    return true;
}

bool XODEParserV1::resolveLinks(const ElementView& joint, const Scope& scope, JointDesc& desc) {
    const ElementView links[2] = {findChild(joint, "link1"), findChild(joint, "link2")};
    std::string names[2];
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        // A link that is left out is no error. Its end of the joint is filled in below.
        if (!links[i]) continue;
        const std::string body = attributeText(links[i], "body", std::string());
        if (body.empty()) {
            reader_->error(links[i], "<" + std::string(links[i].name()) + "> lacks the attribute 'body'");
            ok = false;
            continue;
        }
        names[i] = body;
        // Noted for checkReferences(), as the body may not have been read yet.
        state_->references.push_back({links[i], body});
    }
    if (!ok) return false;
    // A missing link is the enclosing body (or the world); link2 missing after link1 too.
    const std::string& enclosing = scope.bodyName;
    // Inside body A, no links join A to the world, a lone link2 to B joins A to B, and a lone
    // link1 to B joins B to A. Outside any body the enclosing name is the environment's, so a lone
    // link joins its body to the world.
    if (!links[0]) {
        desc.actor0Name = enclosing;
        desc.actor1Name = links[1] ? names[1] : ENVIRONMENT_NAME;
    } else {
        desc.actor0Name = names[0];
        desc.actor1Name = links[1] ? names[1] : enclosing;
    }
    // This catches a joint without links outside any body, which would tie the world to the world,
    // and one inside body A whose lone link names A again.
    if (desc.actor0Name == desc.actor1Name) {
        const std::string what = desc.actor0Name == ENVIRONMENT_NAME ? "the world to itself"
                                                                       : "body '" + desc.actor0Name + "' to itself";
        reader_->error(joint, "<joint> links " + what);
        return false;
    }
    return true;
}

bool XODEParserV1::readAnchor(const NodePtr& jointKind, const Scope& scope, Vector3& anchor) {
    return readAnchorView(ElementView(jointKind), scope, anchor);
}

bool XODEParserV1::readAnchorView(const ElementView& jointKind, const Scope& scope, Vector3& anchor) {
    ElementView element = findChild(jointKind, "anchor");
    if (!element) {
        reader_->warning(jointKind, "<" + std::string(jointKind.name()) +
                                         "> has no <anchor>; using the origin of the joint's parent frame");
        // The frame's position is in world coordinates already, so nothing is composed. The
        // missing anchor is a warning and the joint is kept.
        anchor = scope.frame.position;
        return true;
    }
    Vector3 point;
    bool absolute = false;
    bool ok = readVector(element, point);
    ok = readBool(element, "absolute", absolute) && ok;
    if (!ok) return false;
    // The point is wrapped in an unturned Transform so that compose() can scale, turn and move it
    // like any position. In an unturned frame at (10, 0, 0) with scale 2, an anchor of (1, 0, 0)
    // lands at (12, 0, 0); an absolute one is taken as written.
    anchor = absolute ? point : compose(scope.frame, Transform{point, Quaternion::kIdentity, 1.0f}).position;
    return true;
}

bool XODEParserV1::readAxis(const NodePtr& axis, IJoint::Axis& result) {
    return readAxisView(ElementView(axis), result);
}

bool XODEParserV1::readAxisView(const ElementView& axis, IJoint::Axis& result) {
    Vector3 direction;
    bool ok = readVector(axis, direction);
    // The length is tested if the vector could be read, so that a bad number does not also bring a
    // message about the length.
    if (ok && !(direction.length() > 1e-6f)) {
        reader_->error(axis, "<axis> has zero length");
        ok = false;
    }
    result.direction = direction.normalisedCopy();
    // Pairs an attribute name with a pointer to the member it fills, so that one loop serves the
    // whole table and a further parameter needs one more row.
    struct Parameter {
        const char* name;
        std::optional<float> IJoint::Axis::*field;
    };
    // "LowStop" and "LoStop" fill the same field. The table is walked from the front, so "LoStop"
    // wins when an axis has both.
    static const Parameter parameters[] = {
        {"LowStop", &IJoint::Axis::lowStop},     {"LoStop", &IJoint::Axis::lowStop},
        {"HiStop", &IJoint::Axis::highStop},     {"Vel", &IJoint::Axis::velocity},
        {"FMax", &IJoint::Axis::maxForce},       {"FudgeFactor", &IJoint::Axis::fudgeFactor},
        {"Bounce", &IJoint::Axis::bounce},       {"CFM", &IJoint::Axis::cfm},
        {"StopERP", &IJoint::Axis::stopERP},     {"StopCFM", &IJoint::Axis::stopCFM},
        {"SuspensionERP", &IJoint::Axis::suspensionERP}, {"SuspensionCFM", &IJoint::Axis::suspensionCFM},
    };
    for (const Parameter& parameter : parameters) {
        // An attribute that is not written leaves its field without a value, so the receiver can
        // tell a stop that was left out from a stop at 0.
        if (!(axis.attribute(parameter.name) != nullptr)) continue;
        float value = 0.0f;
        if (readFloat(axis, parameter.name, value, true)) {
            result.*parameter.field = value;
        } else {
            ok = false;
        }
    }
    return ok;
}

// Reads exactly `count` axes into `axes`, which must have room for them. With a count of 0, `axes`
// may be null, and the call serves to refuse a joint type's unwanted <axis> elements.
bool XODEParserV1::readAxes(const ElementView& jointKind, IJoint::Axis* axes, unsigned int count) {
    std::vector<ElementView> found;
    for (ElementView child = jointKind.firstChild(); child; child = child.nextSibling()) {
        if (named(child.name(), "axis")) found.push_back(child);
    }
    // Counted before reading, so that with the wrong number none is read and nothing in `axes` is
    // touched.
    if (found.size() != count) {
        std::ostringstream message;
        message << "<" << std::string(jointKind.name()) << "> needs " << count << (count == 1 ? " <axis>" : " <axis> elements")
                << ", has " << found.size();
        reader_->error(jointKind, message.str());
        return false;
    }
    bool ok = true;
    // Document order decides which is which: the first <axis> becomes axes[0], the second axes[1].
    for (unsigned int i = 0; i < count; ++i) ok = OVRA_HOOK(readAxis, found[i], axes[i]) && ok;
    return ok;
}

bool XODEParserV1::readBall(const NodePtr& ball, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    return readBallView(ElementView(ball), scope, desc);
}

bool XODEParserV1::readBallView(const ElementView& ball, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readBall");
    auto joint = makeDesc<IJoint::BallDesc>();
    bool ok = OVRA_HOOK(readAnchor, ball, scope, joint->anchor);
    // A ball joint has no axis, and one written inside it is an error, not a warning.
    ok = readAxes(ball, nullptr, 0) && ok;
    // Handed over even when reading failed; readJointView() goes by the result and then drops it.
    desc = std::move(joint);
    return ok;
}

bool XODEParserV1::readFixed(const NodePtr& fixed, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    return readFixedView(ElementView(fixed), scope, desc);
}

bool XODEParserV1::readFixedView(const ElementView& fixed, const Scope& /*scope*/, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readFixed");
    // A superfluous anchor is ignored with a warning, while an <axis> makes the joint fail in the
    // line below.
    if (findChild(fixed, "anchor")) reader_->warning(fixed, "<fixed> joints have no anchor; ignored");
    const bool ok = readAxes(fixed, nullptr, 0);
    desc = makeDesc<IJoint::FixedDesc>();
    return ok;
}

bool XODEParserV1::readHinge(const NodePtr& hinge, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    return readHingeView(ElementView(hinge), scope, desc);
}

bool XODEParserV1::readHingeView(const ElementView& hinge, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readHinge");
    auto joint = makeDesc<IJoint::HingeDesc>();
    bool ok = OVRA_HOOK(readAnchor, hinge, scope, joint->anchor);
    // The anchor was read first and the axis is read whatever came of it, so that both can be
    // reported.
    ok = readAxes(hinge, &joint->axis, 1) && ok;
    desc = std::move(joint);
    return ok;
}

// The part that <hinge2> and <universal> share. `axesRead` is reported apart from the result, so
// that a caller can go on to compare the axes although the anchor was bad.
bool XODEParserV1::readAnchorAndTwoAxes(const ElementView& jointKind, const Scope& scope, IJoint::TwoAxisDesc& joint,
                                        bool& axesRead) {
    bool ok = OVRA_HOOK(readAnchor, jointKind, scope, joint.anchor);
    IJoint::Axis axes[2];
    axesRead = readAxes(jointKind, axes, 2);
    // The axes are copied as a pair, so a failure in one of them leaves the joint's own two at
    // their defaults.
    if (axesRead) {
        joint.axis1 = axes[0];
        joint.axis2 = axes[1];
    }
    return axesRead && ok;
}

bool XODEParserV1::readHinge2(const NodePtr& hinge2, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    return readHinge2View(ElementView(hinge2), scope, desc);
}

bool XODEParserV1::readHinge2View(const ElementView& hinge2, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readHinge2");
    auto joint = makeDesc<IJoint::Hinge2Desc>();
    bool axesRead = false;
    bool ok = readAnchorAndTwoAxes(hinge2, scope, *joint, axesRead);
    // Both directions have unit length, so the length of their cross product is the sine of the
    // angle between them: 1e-4 is about 0.006 degrees. Axes (0, 1, 0) and (0, -2, 0) give 0, so
    // opposite directions count as parallel.
    if (axesRead && joint->axis1.direction.cross(joint->axis2.direction).length() < 1e-4f) {
        reader_->error(hinge2, "the two axes of <hinge2> are parallel");
        ok = false;
    }
    desc = std::move(joint);
    return ok;
}

bool XODEParserV1::readSlider(const NodePtr& slider, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    return readSliderView(ElementView(slider), scope, desc);
}

bool XODEParserV1::readSliderView(const ElementView& slider, const Scope& /*scope*/, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readSlider");
    if (findChild(slider, "anchor")) reader_->warning(slider, "<slider> joints have no anchor; ignored");
    auto joint = makeDesc<IJoint::SliderDesc>();
    // A slider needs exactly one axis, the line its bodies move along; as it has no anchor, the
    // scope is not used.
    const bool ok = readAxes(slider, &joint->axis, 1);
    desc = std::move(joint);
    return ok;
}

bool XODEParserV1::readUniversal(const NodePtr& universal, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    return readUniversalView(ElementView(universal), scope, desc);
}

bool XODEParserV1::readUniversalView(const ElementView& universal, const Scope& scope, SharedPtr<IJoint::DescBase>& desc) {
    const FunctionScope reporting(*reader_, "readUniversal");
    auto joint = makeDesc<IJoint::UniversalDesc>();
    bool axesRead = false;
    // axesRead is there for the call alone: the result is already false when the axes could not be
    // read, and they are not compared here.
    const bool ok = readAnchorAndTwoAxes(universal, scope, *joint, axesRead);
    desc = std::move(joint);
    return ok;
}

#undef OVRA_HOOK

}  // namespace xode
}  // namespace parser
}  // namespace data
}  // namespace ovra
