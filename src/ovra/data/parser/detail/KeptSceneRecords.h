#pragma once
// The records of a dotScene load, kept until the whole document has been read (a document with an
// error fires none), then handed out once each, in the order they were kept. Memory is what
// matters here: the kept records and the document are the peak of a load. Each kind is kept in a
// list of its own, so that a record takes its own size, not that of the largest kind; a node that
// sets only what most do (no id, user data or look target) is kept in 80 bytes instead of its
// record's 272, its name and its parent's name in a text arena (a parent's name is the one kept
// with the parent: no copy), and handed out through one node record made again for each; an entity
// without id, user data or sub-entities likewise in 80 bytes instead of 256.
#include <ovra/base/TextCopy.h>
#include <ovra/data/parser/detail/ChunkedList.h>
#include <ovra/data/parser/detail/TextArena.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Keeps a rarely taken path out of line, so that the common one around it stays short.
#if defined(__GNUC__)
#define OVRA_KEPT_RECORDS_COLD __attribute__((noinline, cold))
#else
#define OVRA_KEPT_RECORDS_COLD
#endif

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class KeptSceneRecords {
public:
    using Parser = dotscene::DotSceneParser;

    // Keeps `desc`, moved from; returns its kept name, which stays where it is until the list is
    // consumed or cleared (also while the records fire: a node's children refer to it).
    std::string_view keep(Parser::NodeDesc&& desc);
    // Keeps the node `desc` under the name `name` (copied) and the parent `parent`, a name this
    // list returned or one that outlives it (not copied); `desc`'s own name, parent and graphical
    // name are not looked at (the graphical name is `name`). `desc` is left as a new record, for
    // the next node. Returns the kept name.
    std::string_view keepNode(Parser::NodeDesc& desc, std::string_view name, std::string_view parent);
    // Keeps a new entity record, for the caller to fill in: it stays where it is.
    Parser::EntityDesc& keepEntity() {
        note(Kind::Entity);
        return entities_.emplace_back();
    }
    // Keeps the entity `desc` under the name `name`, with the mesh `mesh` and the material
    // `material` (each copied) and the parent `parent` (as for keepNode()); `desc`'s own name,
    // graphical name, parent, mesh and material are not looked at. `desc` is left as a new record.
    void keepEntity(Parser::EntityDesc& desc, std::string_view name, std::string_view parent, std::string_view mesh,
                    std::string_view material);
    void keep(Parser::CameraDesc&& desc) {
        note(Kind::Camera);
        cameras_.emplace_back(std::move(desc));
    }
    void keep(Parser::LightDesc&& desc) {
        note(Kind::Light);
        lights_.emplace_back(std::move(desc));
    }

    // Calls `fire` with each record (a const NodeDesc&, EntityDesc&, CameraDesc& or LightDesc&), in
    // the order they were kept, freeing the kept records chunk by chunk as they go, so that what
    // the records build can reuse that memory. Nothing is kept afterwards.
    template <class Fire>
    void consume(Fire&& fire);
    void clear();
    void swap(KeptSceneRecords& other) noexcept;

    // How many records of each kind are kept.
    std::size_t nodeCount() const { return nodes_.size() + wholeNodes_.size(); }
    std::size_t entityCount() const { return entities_.size() + plainEntities_.size(); }
    std::size_t cameraCount() const { return cameras_.size(); }
    std::size_t lightCount() const { return lights_.size(); }

private:
    enum class Kind : unsigned char { Node, WholeNode, Entity, PlainEntity, Camera, Light };

    // A NodeDesc whose other fields are their defaults and whose graphical name is its name.
    struct PlainNode {
        PlainNode(const Parser::NodeDesc& desc, std::string_view keptName, std::string_view parent)
            : name(keptName),
              parentNodeName(parent),
              position(desc.position),
              orientation(desc.orientation),
              scale(desc.scale),
              line(desc.line),
              column(desc.column) {}
        std::string_view name;            // in texts_
        std::string_view parentNodeName;  // in texts_, or a text that outlives the list
        Vector3 position;
        Quaternion orientation;
        Vector3 scale;
        unsigned int line;
        unsigned int column;
    };

    // An EntityDesc without id, user data or sub-entities, whose graphical name is its name.
    struct PlainEntity {
        std::string_view name;            // in texts_, as the other texts
        std::string_view parentNodeName;  // in texts_, or a text that outlives the list
        std::string_view meshName;
        std::string_view materialName;
        unsigned int line;
        unsigned int column;
        bool castShadows;
        bool visible;
    };

    // Sets `text` to `kept`: copied over it when both are as long (names one after another mostly
    // are), else emptied and appended to, which for a text that fits the record's string as it is
    // is cheaper than assign(), made for any overlap of the two.
    static void setText(std::string& text, std::string_view kept);
    // Sets `text` to `kept`, a kept text, unless `from`, the kept text it was set from last, is the
    // same one; `from` becomes `kept`.
    static void assignUnlessSame(std::string& text, std::string_view& from, std::string_view kept);

    // Appends `kind` to the order of the records: a store where push_back() was a call.
    void note(Kind kind) {
        if (kinds_ == order_.size()) growOrder();
        order_[kinds_++] = kind;
    }
    // Makes room for more kinds in order_.
    OVRA_KEPT_RECORDS_COLD void growOrder() { order_.resize(order_.size() < 1024 ? 1024 : 2 * order_.size()); }
    // keepNode() and keepEntity() for a record that is kept whole (out of line: the plain path is
    // the common one and stays short).
    std::string_view keepWholeNode(Parser::NodeDesc& desc, std::string_view name, std::string_view parent);
    void keepWholeEntity(Parser::EntityDesc& desc, std::string_view name, std::string_view parent,
                         std::string_view mesh, std::string_view material);

    // Whether `desc` sets nothing but what a PlainNode keeps (its graphical name aside).
    static bool isPlain(const Parser::NodeDesc& desc);

    std::vector<Kind> order_;  // the kind of each record, in the order they were kept: [0, kinds_)
    std::size_t kinds_ = 0;
    TextArena texts_;          // the names of the nodes kept, for as long as the list lives
    ChunkedList<PlainNode> nodes_;
    ChunkedList<Parser::NodeDesc> wholeNodes_;
    ChunkedList<Parser::EntityDesc> entities_;
    ChunkedList<PlainEntity> plainEntities_;
    ChunkedList<Parser::CameraDesc> cameras_;
    ChunkedList<Parser::LightDesc> lights_;
};

inline bool KeptSceneRecords::isPlain(const Parser::NodeDesc& desc) {
    const Parser::LookTarget& look = desc.lookTarget;
    const Parser::LookTarget none;
    return desc.id.empty() && desc.userData.empty() && !look.given && look.nodeName.empty() && look.position == none.position && look.relativeTo == none.relativeTo &&
           look.localDirection == none.localDirection && look.line == none.line && look.column == none.column;
}

inline std::string_view KeptSceneRecords::keep(Parser::NodeDesc&& desc) {
    if (!isPlain(desc) || desc.graphicalName != desc.name) {
        // The name children refer to outlives the record, which is freed once fired.
        note(Kind::WholeNode);
        return texts_.keep(wholeNodes_.emplace_back(std::move(desc)).name);
    }
    note(Kind::Node);
    const std::string_view name = texts_.keep(desc.name);
    return nodes_.emplace_back(desc, name, texts_.keep(desc.parentNodeName)).name;
}

OVRA_KEPT_RECORDS_COLD inline std::string_view KeptSceneRecords::keepWholeNode(Parser::NodeDesc& desc, std::string_view name,
                                                        std::string_view parent) {
    note(Kind::WholeNode);
    std::string ownName(name);  // `name` may be desc's own
    Parser::NodeDesc& whole = wholeNodes_.emplace_back(std::move(desc));
    whole.name = std::move(ownName);
    whole.graphicalName = whole.name;
    whole.parentNodeName.assign(parent);
    desc = Parser::NodeDesc();
    return texts_.keep(whole.name);  // outlives the record, which is freed once fired
}

inline std::string_view KeptSceneRecords::keepNode(Parser::NodeDesc& desc, std::string_view name,
                                                   std::string_view parent) {
    if (!isPlain(desc)) return keepWholeNode(desc, name, parent);
    note(Kind::Node);
    const std::string_view kept = nodes_.emplace_back(desc, texts_.keep(name), parent).name;
    desc.name.clear();
    desc.position = Vector3();
    desc.orientation = Quaternion::kIdentity;
    desc.scale = Vector3::kUnitScale;
    desc.line = desc.column = 0;
    return kept;
}

OVRA_KEPT_RECORDS_COLD inline void KeptSceneRecords::keepWholeEntity(Parser::EntityDesc& desc, std::string_view name, std::string_view parent,
                                              std::string_view mesh, std::string_view material) {
    std::string ownName(name);  // `name` may be desc's own
    Parser::EntityDesc& whole = keepEntity() = std::move(desc);
    whole.name = std::move(ownName);
    whole.graphicalName = whole.name;
    whole.parentNodeName.assign(parent);
    whole.meshName.assign(mesh);
    whole.materialName.assign(material);
    desc = Parser::EntityDesc();
}

inline void KeptSceneRecords::keepEntity(Parser::EntityDesc& desc, std::string_view name, std::string_view parent,
                                         std::string_view mesh, std::string_view material) {
    if (!desc.id.empty() || !desc.userData.empty() || !desc.subEntities.empty()) {
        keepWholeEntity(desc, name, parent, mesh, material);
        return;
    }
    note(Kind::PlainEntity);
    plainEntities_.emplace_back(PlainEntity{texts_.keep(name), parent, texts_.keep(mesh),
                                            material.empty() ? std::string_view() : texts_.keep(material), desc.line,
                                            desc.column, desc.castShadows, desc.visible});
    desc.name.clear();
    desc.line = desc.column = 0;
    desc.castShadows = desc.visible = true;
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void KeptSceneRecords::setText(std::string& text, std::string_view kept) {
    if (kept.size() == text.size()) {
        ovra::copyText(text.data(), kept.data(), kept.size());
        return;
    }
    text.clear();
    text.append(kept.data(), kept.size());
}

inline void KeptSceneRecords::assignUnlessSame(std::string& text, std::string_view& from, std::string_view kept) {
    if (kept.data() == from.data() && kept.size() == from.size()) return;
    from = kept;
    setText(text, kept);
}

template <class Fire>
void KeptSceneRecords::consume(Fire&& fire) {
    // How many records of a kind ahead of the one handed out are fetched: each takes the listener and
    // the world about a microsecond, a fetch from memory a tenth of that.
    constexpr std::size_t kAhead = 4;
    // The plain nodes and entities are handed out through these; what they do not keep stays at its
    // default.
    Parser::NodeDesc node;
    Parser::EntityDesc entity;
    // The kept parent names these hold: siblings one after another share their parent's, and a kept
    // text never moves, so the same place is the same text, not assigned again.
    std::string_view nodeParent;
    std::string_view entityParent;
    // A record kept whole is handed out as it is.
    const auto fireFront = [&fire](auto& list) {
        list.prefetchAhead(kAhead);
        fire(std::as_const(list.front()));
        list.popFront();
    };
    for (std::size_t at = 0; at < kinds_; ++at) {
        switch (order_[at]) {
            case Kind::Node: {
                nodes_.prefetchAhead(kAhead);
                const PlainNode& kept = nodes_.front();
                setText(node.name, kept.name);
                setText(node.graphicalName, kept.name);
                assignUnlessSame(node.parentNodeName, nodeParent, kept.parentNodeName);
                node.position = kept.position;
                node.orientation = kept.orientation;
                node.scale = kept.scale;
                node.line = kept.line;
                node.column = kept.column;
                fire(std::as_const(node));
                nodes_.popFront();
                break;
            }
            case Kind::WholeNode:
                fireFront(wholeNodes_);
                break;
            case Kind::Entity:
                fireFront(entities_);
                break;
            case Kind::PlainEntity: {
                plainEntities_.prefetchAhead(kAhead);
                const PlainEntity& kept = plainEntities_.front();
                setText(entity.name, kept.name);
                setText(entity.graphicalName, kept.name);
                assignUnlessSame(entity.parentNodeName, entityParent, kept.parentNodeName);
                setText(entity.meshName, kept.meshName);
                if (!kept.materialName.empty() || !entity.materialName.empty()) entity.materialName.assign(kept.materialName);
                entity.castShadows = kept.castShadows;
                entity.visible = kept.visible;
                entity.line = kept.line;
                entity.column = kept.column;
                fire(std::as_const(entity));
                plainEntities_.popFront();
                break;
            }
            case Kind::Camera:
                fireFront(cameras_);
                break;
            case Kind::Light:
                fireFront(lights_);
                break;
        }
    }
    clear();
}

inline void KeptSceneRecords::clear() {
    order_.clear();
    order_.shrink_to_fit();
    kinds_ = 0;
    texts_.clear();
    nodes_.clear();
    wholeNodes_.clear();
    entities_.clear();
    plainEntities_.clear();
    cameras_.clear();
    lights_.clear();
}

inline void KeptSceneRecords::swap(KeptSceneRecords& other) noexcept {
    order_.swap(other.order_);
    std::swap(kinds_, other.kinds_);
    texts_.swap(other.texts_);
    nodes_.swap(other.nodes_);
    wholeNodes_.swap(other.wholeNodes_);
    entities_.swap(other.entities_);
    plainEntities_.swap(other.plainEntities_);
    cameras_.swap(other.cameras_);
    lights_.swap(other.lights_);
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
