#pragma once
// Turns the records of a dotScene parser into graphics objects of one world and records the scene
// nodes, entities and lights in a Graphical. One listener serves one load: reset() with the world,
// then the process operations in the order the parser emits records. A camera with a track target
// is turned toward that node once both exist. The listener owns its tables only: the objects
// belong to the world, the Graphical to its model.
#include <ovra/base/AssocVector.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>
#include <ovra/engine/graphics/IWorld.h>
#include <ovra/model/ovra_model_export.h>

#include <map>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <utility>

namespace ovra {
namespace model {

struct Graphical;

class OVRA_MODEL_EXPORT DotSceneListener {
public:
    using Parser = data::parser::dotscene::DotSceneParser;
    using TrackingRecords = std::map<std::string, std::string>;  // camera name -> node to look at
    // The tables take their memory from the listener (see memory_).
    using SceneNodeTable = std::pmr::unordered_map<std::string, graphics::ISceneNode*>;
    template <class T>
    using AttachedTable = std::pmr::unordered_map<std::string, std::pair<T*, std::string>>;  // name -> (object, parent)

    // Fills `graphical` (not owned); `name` prefixes the graphics names of the scene nodes.
    DotSceneListener(Graphical& graphical, const std::string& name);
    DotSceneListener(const DotSceneListener& other);
    DotSceneListener& operator=(const DotSceneListener& other);
    virtual ~DotSceneListener();

    // Forgets the objects of an earlier load (they stay in their world) and takes the world to
    // create in. Tracking records are kept.
    void reset(graphics::IWorld* world);

    // Creates the node "<name><graphicalName>" under its parent, places it, records it, and aims the
    // first waiting camera (smallest name) that tracks it.
    virtual void processSceneNode(const Parser::NodeDesc& desc);
    // Creates an entity of the mesh under its parent and records it.
    virtual void processEntity(const Parser::EntityDesc& desc);
    // Creates a camera at its parent's origin; aims it now when its track target exists already,
    // otherwise keeps a tracking record for the target.
    virtual void processCamera(const Parser::CameraDesc& desc);
    // Creates a light under its parent, sets its properties and records it.
    virtual void processLight(const Parser::LightDesc& desc);

    const TrackingRecords& getTrackingRecords() const { return trackingRecords_; }
    const SceneNodeTable& getSceneNodes() const { return sceneNodes_; }
    const AttachedTable<graphics::IEntity>& getEntities() const { return entities_; }
    const AttachedTable<graphics::ICamera>& getCameras() const { return cameras_; }
    const AttachedTable<graphics::ILight>& getLights() const { return lights_; }
    graphics::IWorld* getWorld() const { return world_; }
    const std::string& getName() const { return name_; }

private:
    // The node a record hangs from; null for the root, and null (with a level-4 line) for a parent
    // this listener has not made.
    graphics::ISceneNode* findParent(const Parser::ObjectDesc& desc, const char* function, const char* kind) const;
    // False (with a level-3 line) when reset() has not given a world.
    bool hasWorld(const char* function) const;
    void aimCamera(const std::string& cameraName, graphics::ICamera* camera, graphics::ISceneNode* target);

    // Memory of the four tables below, taken in growing blocks and given back all at once by
    // reset() and destruction: a load only ever adds to them.
    std::pmr::monotonic_buffer_resource memory_;
    TrackingRecords trackingRecords_;
    SceneNodeTable sceneNodes_;
    AttachedTable<graphics::IEntity> entities_;
    AttachedTable<graphics::ICamera> cameras_;
    AttachedTable<graphics::ILight> lights_;
    graphics::IWorld* world_ = nullptr;
    Graphical* graphical_;
    std::string name_;
    std::string graphicsName_;  // scratch for the name of the node being made
};

}  // namespace model
}  // namespace ovra
