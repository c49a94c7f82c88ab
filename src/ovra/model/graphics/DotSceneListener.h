#pragma once
// Turns the records of a dotScene parser into graphics objects of one world and records the scene
// nodes, entities and lights in a Graphical. One listener serves one load: reset() with the world,
// then the process operations in the order the parser emits records. A camera with a track target
// is turned toward that node when the node is processed after the camera; a node with a look
// target is turned toward it once both are there. The scene record sets the world's environment
// and gives the Graphical the scene's externals and user data; the objects' user data goes to the
// Graphical too. The listener owns its tables only: the objects belong to the world, the Graphical
// to its model.
#include <ovra/base/Pose.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>
#include <ovra/engine/graphics/IWorld.h>
#include <ovra/model/graphics/NameTable.h>
#include <ovra/model/ovra_model_export.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

struct Graphical;

class OVRA_MODEL_EXPORT DotSceneListener {
public:
    using Parser = data::parser::dotscene::DotSceneParser;
    using TrackingRecords = std::map<std::string, std::string>;  // camera name -> node to look at
    // Name -> object; a later entry of a name replaces the earlier one.
    using SceneNodeTable = NameTable<graphics::ISceneNode*>;
    template <class T>
    using AttachedTable = NameTable<std::pair<T*, std::string>>;  // name -> (object, parent)

    // Fills `graphical` (not owned); `name` prefixes the graphics names of the scene nodes.
    DotSceneListener(Graphical& graphical, const std::string& name);
    DotSceneListener(const DotSceneListener& other);
    DotSceneListener& operator=(const DotSceneListener& other);
    virtual ~DotSceneListener();

    // Forgets the objects of an earlier load (they stay in their world) and takes the world to
    // create in. Tracking records and the pose are kept.
    void reset(graphics::IWorld* world);
    // Makes room for that many more records of each kind in the listener's tables and in the
    // Graphical's lists of made objects, so that they do not grow while a file's records come (a
    // parser that knows its counts before the first record). Changes nothing else.
    void reserve(std::size_t nodes, std::size_t entities, std::size_t cameras, std::size_t lights);
    // Places what hangs from the scene root (nodes, cameras, light directions) by `pose` in world
    // space from the next record on; the identity (the default) leaves the file's values.
    void setPose(const Pose& pose) { pose_ = pose; }
    const Pose& getPose() const { return pose_; }

    // Creates the node "<name><graphicalName>" under its parent, places it, records it (with its
    // user data), aims the first waiting camera (smallest name) that tracks it, turns it toward its
    // look target when that is there (else when it comes), and turns the nodes waiting to look at it.
    virtual void processSceneNode(const Parser::NodeDesc& desc);
    // Creates an entity of the mesh under its parent, with its visibility and materials (the
    // entity's, then each sub-entity's), and records it with its user data.
    virtual void processEntity(const Parser::EntityDesc& desc);
    // Creates a camera at its parent's origin and, when it has a track target, keeps a tracking
    // record that a node of that name processed later resolves (an earlier one does not). Its user
    // data goes to the Graphical (the camera itself is not recorded there).
    virtual void processCamera(const Parser::CameraDesc& desc);
    // Creates a light under its parent, sets its properties and visibility, and records it with its
    // user data.
    virtual void processLight(const Parser::LightDesc& desc);
    // Sets the world's ambient light, background colour and fog as far as the record gives them,
    // and gives the Graphical the scene's externals and user data.
    virtual void processScene(const Parser::SceneDesc& desc);

    // A node waiting for the node it is to look at.
    struct PendingLook {
        graphics::ISceneNode* node;
        std::string nodeName;  // the waiting node's name in the file
        Parser::LookTarget target;  // where it is in the file included
    };
    // Target node name -> the nodes waiting to look at it (those whose target never came).
    using PendingLooks = std::unordered_multimap<std::string, PendingLook>;

    const TrackingRecords& getTrackingRecords() const { return trackingRecords_; }
    const PendingLooks& getPendingLooks() const { return pendingLooks_; }
    const SceneNodeTable& getSceneNodes() const { return sceneNodes_; }
    const AttachedTable<graphics::IEntity>& getEntities() const { return entities_; }
    const AttachedTable<graphics::ICamera>& getCameras() const { return cameras_; }
    const AttachedTable<graphics::ILight>& getLights() const { return lights_; }
    graphics::IWorld* getWorld() const { return world_; }
    const std::string& getName() const { return name_; }

private:
    // The node a record hangs from; null for the root, and null (with a level-4 line) for a parent
    // this listener has not made. A node's record then becomes the last node (see lineage_).
    // `kept` is how many entries of lineage_ a node's record keeps below its own: those up to its
    // parent's.
    graphics::ISceneNode* findParent(const Parser::ObjectDesc& desc, const char* function, const char* kind,
                                     std::size_t& kept) const;
    // The same, past the remembered entries (see lineage_).
    graphics::ISceneNode* lookUpParent(const Parser::ObjectDesc& desc, const char* function, const char* kind,
                                       std::size_t& kept) const;
    // False (with a level-3 line) when reset() has not given a world.
    bool hasWorld(const char* function) const;
    void aimCamera(const std::string& cameraName, graphics::ICamera* camera, graphics::ISceneNode* target);
    // Turns `node` toward its look target, or keeps it waiting for the target node.
    void applyLookTarget(graphics::ISceneNode* node, const Parser::NodeDesc& desc);
    // Turns the nodes waiting for the node just made.
    void resolvePendingLooks(const std::string& name, graphics::ISceneNode* target);

    TrackingRecords trackingRecords_;
    PendingLooks pendingLooks_;
    SceneNodeTable sceneNodes_;
    AttachedTable<graphics::IEntity> entities_;
    AttachedTable<graphics::ICamera> cameras_;
    AttachedTable<graphics::ILight> lights_;
    graphics::IWorld* world_ = nullptr;
    Pose pose_;
    Graphical* graphical_;
    std::string name_;
    std::string graphicsName_;  // scratch for the name of the node being made; starts with name_
    // An entry of sceneNodes_ with the hash of its name. Entries stay where they are until reset();
    // an entry's node is what its name finds.
    struct KnownNode {
        const SceneNodeTable::value_type* entry;
        std::uint32_t hash;
    };
    // The node made last and the parents it was found under, the nearest at the back: a file's
    // records hang from the node made last or from one of its ancestors, which are tried before a
    // lookup. A node's entity mostly has the node's name, hashed already here.
    mutable std::vector<KnownNode> lineage_;
};

}  // namespace model
}  // namespace ovra
