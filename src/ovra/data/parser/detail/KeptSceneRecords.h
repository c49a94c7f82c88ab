#pragma once
// The records of a dotScene load, kept until the whole document has been read (a document with an
// error fires none), then handed out once each, in the order they were kept. Memory is what
// matters here: the kept records and the document are the peak of a load. Each kind is kept in a
// list of its own, so that a record takes its own size, not that of the largest kind; a node that
// sets only what most do (no id, user data or look target) is kept in 120 bytes instead of its
// record's 272 and handed out through one node record made again for each.
#include <ovra/data/parser/detail/ChunkedList.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class KeptSceneRecords {
public:
    using Parser = dotscene::DotSceneParser;

    // Keeps `desc`, moved from; returns its kept name, which stays where it is while more records
    // are kept.
    const std::string& keep(Parser::NodeDesc&& desc);
    // Keeps a new entity record, for the caller to fill in: it stays where it is.
    Parser::EntityDesc& keepEntity() {
        order_.push_back(Kind::Entity);
        return entities_.emplace_back();
    }
    void keep(Parser::CameraDesc&& desc) {
        order_.push_back(Kind::Camera);
        cameras_.emplace_back(std::move(desc));
    }
    void keep(Parser::LightDesc&& desc) {
        order_.push_back(Kind::Light);
        lights_.emplace_back(std::move(desc));
    }

    // Calls `fire` with each record (a const NodeDesc&, EntityDesc&, CameraDesc& or LightDesc&), in
    // the order they were kept, freeing the kept records chunk by chunk as they go, so that what
    // the records build can reuse that memory. Nothing is kept afterwards.
    template <class Fire>
    void consume(Fire&& fire);
    void clear();
    void swap(KeptSceneRecords& other) noexcept;

private:
    enum class Kind : unsigned char { Node, Entity, Camera, Light };

    // A NodeDesc whose other fields are their defaults and whose graphical name is its name.
    struct PlainNode {
        explicit PlainNode(Parser::NodeDesc&& desc)
            : name(std::move(desc.name)),
              parentNodeName(std::move(desc.parentNodeName)),
              position(desc.position),
              orientation(desc.orientation),
              scale(desc.scale),
              line(desc.line),
              column(desc.column) {}
        std::string name;
        std::string parentNodeName;
        Vector3 position;
        Quaternion orientation;
        Vector3 scale;
        unsigned int line;
        unsigned int column;
    };
    using KeptNode = std::variant<PlainNode, std::unique_ptr<Parser::NodeDesc>>;

    static bool isPlain(const Parser::NodeDesc& desc);

    std::vector<Kind> order_;  // the kind of each record, in the order they were kept
    ChunkedList<KeptNode> nodes_;
    ChunkedList<Parser::EntityDesc> entities_;
    ChunkedList<Parser::CameraDesc> cameras_;
    ChunkedList<Parser::LightDesc> lights_;
};

inline bool KeptSceneRecords::isPlain(const Parser::NodeDesc& desc) {
    const Parser::LookTarget& look = desc.lookTarget;
    const Parser::LookTarget none;
    return desc.id.empty() && desc.userData.empty() && desc.graphicalName == desc.name && !look.given &&
           look.nodeName.empty() && look.position == none.position && look.relativeTo == none.relativeTo &&
           look.localDirection == none.localDirection && look.line == none.line && look.column == none.column;
}

inline const std::string& KeptSceneRecords::keep(Parser::NodeDesc&& desc) {
    order_.push_back(Kind::Node);
    if (!isPlain(desc)) {
        return std::get<1>(nodes_.emplace_back(std::make_unique<Parser::NodeDesc>(std::move(desc))))->name;
    }
    return std::get<PlainNode>(nodes_.emplace_back(std::in_place_type<PlainNode>, std::move(desc))).name;
}

template <class Fire>
void KeptSceneRecords::consume(Fire&& fire) {
    // The plain nodes are handed out through this one; what they do not keep stays at its default.
    Parser::NodeDesc node;
    for (const Kind kind : order_) {
        switch (kind) {
            case Kind::Node:
                if (auto* kept = std::get_if<PlainNode>(&nodes_.front())) {
                    node.name = std::move(kept->name);
                    node.graphicalName = node.name;
                    node.parentNodeName = std::move(kept->parentNodeName);
                    node.position = kept->position;
                    node.orientation = kept->orientation;
                    node.scale = kept->scale;
                    node.line = kept->line;
                    node.column = kept->column;
                    fire(std::as_const(node));
                } else {
                    fire(std::as_const(*std::get<1>(nodes_.front())));
                }
                nodes_.popFront();
                break;
            case Kind::Entity:
                fire(std::as_const(entities_.front()));
                entities_.popFront();
                break;
            case Kind::Camera:
                fire(std::as_const(cameras_.front()));
                cameras_.popFront();
                break;
            case Kind::Light:
                fire(std::as_const(lights_.front()));
                lights_.popFront();
                break;
        }
    }
    clear();
}

inline void KeptSceneRecords::clear() {
    order_.clear();
    order_.shrink_to_fit();
    nodes_.clear();
    entities_.clear();
    cameras_.clear();
    lights_.clear();
}

inline void KeptSceneRecords::swap(KeptSceneRecords& other) noexcept {
    order_.swap(other.order_);
    nodes_.swap(other.nodes_);
    entities_.swap(other.entities_);
    cameras_.swap(other.cameras_);
    lights_.swap(other.lights_);
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
