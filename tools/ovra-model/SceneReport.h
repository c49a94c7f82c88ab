#pragma once
// What one Graphical of a built model put into the scene-graph world, as a flat list in tree order
// (each scene node, then what hangs from it, then its child nodes), for `show` to print as text or
// JSON. Every object the component's file made is in it, also those that no name reaches (a
// second node, entity, light or camera of a taken name): they are marked. The world is walked
// without recursion, however deep the file nests.
#include <ovra/backends/scenegraph.h>
#include <ovra/model/graphics/Graphical.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

struct SceneEntry {
    enum class Kind { Node, Entity, Camera, Light };

    Kind kind = Kind::Node;
    int depth = 0;     // 0 for what hangs from no node
    int parent = -1;   // the index of the node it hangs from in the list, -1 for none
    std::string name;  // the name in the file ("" for an entity no name reaches: entities are unnamed)
    bool reachable = true;  // the name finds this object (Graphical::getSceneNode and so on)
    const graphics::ISceneNode* node = nullptr;
    const graphics::IEntity* entity = nullptr;
    const graphics::ICamera* camera = nullptr;
    const graphics::ILight* light = nullptr;
    const model::Graphical::UserData* userData = nullptr;  // null when it has none

    // "node", "entity", "camera" or "light".
    const char* kindName() const;
};

struct SceneReport {
    std::vector<SceneEntry> entries;
    std::size_t nodes = 0, entities = 0, cameras = 0, lights = 0;
    std::size_t unreachable = 0;  // entries whose name finds another object, or nothing
};

// The objects of the component tagged `tag` of `modelName`: the nodes its file made (their
// graphics names start with "model:<modelName>/<tag>/") with what hangs from them, then the
// entities and lights it recorded that hang from no node.
SceneReport collectScene(const model::Graphical& graphical, const std::string& modelName, const std::string& tag,
                         const graphics::scenegraph::World& world);

}  // namespace tool
}  // namespace ovra
