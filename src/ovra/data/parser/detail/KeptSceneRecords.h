#pragma once
// The records of a dotScene load, kept until the whole document has been read (a document with an
// error fires none), then handed out once each, in the order they were kept. A node or an entity
// that sets only what most do (no id, user data or look target; no material or sub-entities) is
// kept in 112 bytes instead of its record's 272 or 256, and handed out through one record of its
// kind made again for each; any other record is kept whole. Memory is what matters here: the kept
// records and the document are the peak of a load.
#include <ovra/data/parser/detail/ChunkedList.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class KeptSceneRecords {
public:
    using Parser = dotscene::DotSceneParser;

    // Each keeps `desc`, moved from. The node and entity forms return the kept name, which stays
    // where it is while more records are kept.
    const std::string& keep(Parser::NodeDesc&& desc);
    const std::string& keep(Parser::EntityDesc&& desc);
    void keep(Parser::CameraDesc&& desc) { records_.emplace_back(std::make_unique<Parser::CameraDesc>(std::move(desc))); }
    void keep(Parser::LightDesc&& desc) { records_.emplace_back(std::make_unique<Parser::LightDesc>(std::move(desc))); }

    // Calls `fire` with each record (a const NodeDesc&, EntityDesc&, CameraDesc& or LightDesc&), in
    // the order they were kept, freeing the kept records chunk by chunk as they go, so that what
    // the records build can reuse that memory. Nothing is kept afterwards.
    template <class Fire>
    void consume(Fire&& fire);
    void clear() { records_.clear(); }
    void swap(KeptSceneRecords& other) noexcept { records_.swap(other.records_); }

private:
    struct Node {  // a NodeDesc whose other fields are their defaults, its graphical name its name
        explicit Node(Parser::NodeDesc&& desc)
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
    struct Entity {  // the same for an EntityDesc
        explicit Entity(Parser::EntityDesc&& desc)
            : name(std::move(desc.name)),
              parentNodeName(std::move(desc.parentNodeName)),
              meshName(std::move(desc.meshName)),
              line(desc.line),
              column(desc.column),
              castShadows(desc.castShadows),
              visible(desc.visible) {}
        std::string name;
        std::string parentNodeName;
        std::string meshName;
        unsigned int line;
        unsigned int column;
        bool castShadows;
        bool visible;
    };
    using Record = std::variant<Node, Entity, std::unique_ptr<Parser::NodeDesc>, std::unique_ptr<Parser::EntityDesc>,
                                std::unique_ptr<Parser::CameraDesc>, std::unique_ptr<Parser::LightDesc>>;

    static bool isPlain(const Parser::NodeDesc& desc);
    static bool isPlain(const Parser::EntityDesc& desc);

    ChunkedList<Record> records_;  // a kept record never moves
};

inline bool KeptSceneRecords::isPlain(const Parser::NodeDesc& desc) {
    const Parser::LookTarget& look = desc.lookTarget;
    const Parser::LookTarget none;
    return desc.id.empty() && desc.userData.empty() && desc.graphicalName == desc.name && !look.given &&
           look.nodeName.empty() && look.position == none.position && look.relativeTo == none.relativeTo &&
           look.localDirection == none.localDirection && look.line == none.line && look.column == none.column;
}

inline bool KeptSceneRecords::isPlain(const Parser::EntityDesc& desc) {
    return desc.id.empty() && desc.userData.empty() && desc.graphicalName == desc.name && desc.materialName.empty() &&
           desc.subEntities.empty();
}

inline const std::string& KeptSceneRecords::keep(Parser::NodeDesc&& desc) {
    if (!isPlain(desc)) {
        return std::get<2>(records_.emplace_back(std::make_unique<Parser::NodeDesc>(std::move(desc))))->name;
    }
    return std::get<Node>(records_.emplace_back(std::in_place_type<Node>, std::move(desc))).name;
}

inline const std::string& KeptSceneRecords::keep(Parser::EntityDesc&& desc) {
    if (!isPlain(desc)) {
        return std::get<3>(records_.emplace_back(std::make_unique<Parser::EntityDesc>(std::move(desc))))->name;
    }
    return std::get<Entity>(records_.emplace_back(std::in_place_type<Entity>, std::move(desc))).name;
}

template <class Fire>
void KeptSceneRecords::consume(Fire&& fire) {
    // The plain records are handed out through these; what they do not keep stays at its default.
    Parser::NodeDesc node;
    Parser::EntityDesc entity;
    records_.consume([&](Record& record) {
        switch (record.index()) {
            case 0: {
                Node& kept = std::get<0>(record);
                node.name = std::move(kept.name);
                node.graphicalName = node.name;
                node.parentNodeName = std::move(kept.parentNodeName);
                node.position = kept.position;
                node.orientation = kept.orientation;
                node.scale = kept.scale;
                node.line = kept.line;
                node.column = kept.column;
                fire(std::as_const(node));
                break;
            }
            case 1: {
                Entity& kept = std::get<1>(record);
                entity.name = std::move(kept.name);
                entity.graphicalName = entity.name;
                entity.parentNodeName = std::move(kept.parentNodeName);
                entity.meshName = std::move(kept.meshName);
                entity.line = kept.line;
                entity.column = kept.column;
                entity.castShadows = kept.castShadows;
                entity.visible = kept.visible;
                fire(std::as_const(entity));
                break;
            }
            case 2:
                fire(std::as_const(*std::get<2>(record)));
                break;
            case 3:
                fire(std::as_const(*std::get<3>(record)));
                break;
            case 4:
                fire(std::as_const(*std::get<4>(record)));
                break;
            case 5:
                fire(std::as_const(*std::get<5>(record)));
                break;
            default:
                break;
        }
    });
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
