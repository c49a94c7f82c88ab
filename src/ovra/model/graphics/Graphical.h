#pragma once
// The graphics objects of one model, recorded by name: scene nodes, entities and lights, with
// what their file says beyond the world's objects: the user data of the objects (cameras
// included) and of the scene, and the scene's external files.
// Records plain pointers and owns none of the objects: they belong to their graphics world and
// stay in it when the component is destroyed. Told which world they belong to (setWorld), it
// forgets them when that world announces its end, after announcing the loss to its model. It also
// keeps everything its file made (cameras and objects whose names repeat included), so that
// destroyWorldObjects() can take all of it out.
#include <ovra/base/Signals.h>
#include <ovra/base/Vector3.h>
#include <ovra/data/parser/dotscene/UserData.h>
#include <ovra/engine/graphics/ICamera.h>
#include <ovra/engine/graphics/IEntity.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/engine/graphics/ISceneNode.h>
#include <ovra/engine/graphics/IWorld.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/graphics/NameTable.h>
#include <ovra/model/ovra_model_export.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT Graphical : public ModelComponent {
    // Name -> (object, topLevel), iterated in name order. topLevel is stored as given and read by
    // nobody here.
    template <class T>
    using Table = NameTable<std::pair<T*, bool>>;
    using UserData = data::parser::dotscene::UserData;
    using UserProperty = data::parser::dotscene::UserProperty;
    // Object name -> its user data; only objects that have some are in it.
    using UserDataTable = NameTable<UserData>;
    // A file the scene needs, as its file lists it.
    struct External {
        std::string type;  // "material", ...
        std::string file;
    };

    Graphical();
    ~Graphical() override;
    Graphical(const Graphical&) = delete;
    Graphical& operator=(const Graphical&) = delete;

    // Watches `world`, the world of the recorded objects: when it announces its end, the component
    // announces the loss (objects-lost signal), then forgets every object it records. Null stops
    // watching. The creators pass their world; a host filling the component itself may do so too.
    void setWorld(graphics::IWorld* world);
    // The watched world; null when none is watched or it has gone.
    graphics::IWorld* getWorld() const { return world_; }

    // Logs "Graphical::addSceneNode(<name>)" and records the node; a name already taken keeps its
    // first node.
    void addSceneNode(graphics::ISceneNode* node, const std::string& name, bool topLevel);
    // Logs "Graphical::addEntity(<name>)" and records the entity; a taken name keeps its first entity.
    void addEntity(graphics::IEntity* entity, const std::string& name, bool topLevel);
    // Logs "Graphical::addLight(<name>)" and records the light; a taken name keeps its first light.
    void addLight(graphics::ILight* light, const std::string& name, bool topLevel);

    // The node recorded under `name` (exact), or null.
    graphics::ISceneNode* getSceneNode(const std::string& name) const;
    // The entity recorded under `name` (exact), or null.
    graphics::IEntity* getEntity(const std::string& name) const;
    // The light recorded under `name` (exact), or null.
    graphics::ILight* getLight(const std::string& name) const;

    // Moves every recorded node that has no parent at the time of the call by `offset`, in parent
    // space; the rest follow their parents.
    void translate(const Vector3& offset);

    // The user data of the scene node, entity, light or camera of that name (exact), or null when
    // it has none. A name given twice keeps the user data of the first object.
    const UserData* getSceneNodeUserData(const std::string& name) const;
    const UserData* getEntityUserData(const std::string& name) const;
    const UserData* getLightUserData(const std::string& name) const;
    const UserData* getCameraUserData(const std::string& name) const;
    // The value of the property `property` of the scene node `node`, or null.
    const std::string* getSceneNodeProperty(const std::string& node, const std::string& property) const;

    // The recorded scene nodes (the movable objects), each once.
    std::vector<const Movable*> getMovables() const override;

    // Keeps an object made for this component in `world`, for destroyWorldObjects(). Null is ignored.
    // The objects are forgotten when their world announces its end: a first object tells the
    // component which world to watch, when nobody has. Inline: a file's every object comes here.
    void keepMade(graphics::IWorld& world, graphics::ISceneNode* node) { keep(madeNodes_, world, node); }
    void keepMade(graphics::IWorld& world, graphics::IEntity* entity) { keep(madeEntities_, world, entity); }
    void keepMade(graphics::IWorld& world, graphics::ICamera* camera) { keep(madeCameras_, world, camera); }
    void keepMade(graphics::IWorld& world, graphics::ILight* light) { keep(madeLights_, world, light); }
    // Makes room for that many more kept objects of each kind. Changes nothing else.
    void reserveMade(std::size_t nodeCount, std::size_t entityCount, std::size_t cameraCount, std::size_t lightCount);
    // Destroys every kept object through its world (lights, cameras, entities, then nodes, each
    // newest first) and empties the tables.
    void destroyWorldObjects() override;
    // The number of objects kept for destroyWorldObjects().
    std::size_t numMade() const;

    Table<graphics::ISceneNode> sceneNodes;
    Table<graphics::IEntity> entities;
    Table<graphics::ILight> lights;
    // User data by object name, one table per kind of object.
    UserDataTable sceneNodeUserData;
    UserDataTable entityUserData;
    UserDataTable lightUserData;
    UserDataTable cameraUserData;
    UserData sceneUserData;          // the scene's own
    std::vector<External> externals;  // in file order

private:
    void worldDestroyed();
    template <class List, class Object>
    void keep(List& made, graphics::IWorld& world, Object* object) {
        if (world_ == nullptr) setWorld(&world);
        if (object == nullptr) return;
        // A model's file mostly makes a few objects of a kind: room for them at the first. Beyond,
        // the list grows as a vector does (a single list of every kind was tried: its larger
        // blocks made the allocator give the heap back after each large load, a page fault per
        // page on the next one).
        if (made.empty()) made.reserve(4);
        made.push_back({&world, object});
    }

    graphics::IWorld* world_ = nullptr;
    ScopedConnection worldConnection_;

    template <class T>
    struct Made {
        graphics::IWorld* world;
        T* object;
    };
    std::vector<Made<graphics::ISceneNode>> madeNodes_;
    std::vector<Made<graphics::IEntity>> madeEntities_;
    std::vector<Made<graphics::ICamera>> madeCameras_;
    std::vector<Made<graphics::ILight>> madeLights_;
};

}  // namespace model
}  // namespace ovra
