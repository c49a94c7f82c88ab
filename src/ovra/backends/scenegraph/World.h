#pragma once
// An in-memory graphics world: scene nodes with parent/child transforms, entities, cameras and
// lights. It owns everything it makes until the object is destroyed through it, and frees what is
// left when the world goes; the pointers it hands out stay valid until then. Objects are found by name (names may repeat: the first made wins) and the
// whole scene prints as an indented tree.
#include <ovra/backends/scenegraph/Camera.h>
#include <ovra/backends/scenegraph/Entity.h>
#include <ovra/backends/scenegraph/Light.h>
#include <ovra/backends/scenegraph/SceneNode.h>
#include <ovra/backends/scenegraph/ovra_scenegraph_export.h>
#include <ovra/engine/graphics/IWorld.h>

#include <boost/container/deque.hpp>
#include <boost/container/options.hpp>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovra {
namespace graphics {
namespace scenegraph {

class OVRA_SCENEGRAPH_EXPORT World final : public IWorld {
public:
    World();
    // Fires the destroyed signal, then frees every object.
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    ILight* createLight() override;
    ICamera* createCamera() override;
    ISceneNode* createSceneNode(const std::string& name) override;
    // Made with its transform and linked to a parent of this world in one step; a parent of
    // another world or implementation is handed the node as by default.
    ISceneNode* createPlacedSceneNode(const std::string& name, ISceneNode* parent, const Vector3& position,
                                      const Quaternion& orientation, const Vector3& scale) override;
    IEntity* createEntity(const std::string& meshName) override;

    // The memory of a destroyed object is used again by the next object of its kind.
    void destroySceneNode(ISceneNode* node) override;
    void destroyEntity(IEntity* entity) override;
    void destroyCamera(ICamera* camera) override;
    void destroyLight(ILight* light) override;

    ISceneNode* findSceneNode(const std::string& name) const override;
    ICamera* findCamera(const std::string& name) const override;
    ILight* findLight(const std::string& name) const override;

    // The environment: black ambient light and background, and no fog, until set.
    void setAmbientLight(const Color& colour) override { ambientLight_ = colour; }
    Color getAmbientLight() const override { return ambientLight_; }
    void setBackgroundColour(const Color& colour) override { backgroundColour_ = colour; }
    Color getBackgroundColour() const override { return backgroundColour_; }
    void setFog(const Fog& fog) override { fog_ = fog; }
    Fog getFog() const override { return fog_; }

    // Connects a slot called once at the start of the destructor, while every object still exists.
    Connection subscribeToDestroyedSignal(const DestroyedSignal::slot_type& slot) override;

    // Everything alive, in the order it was made; null past the end.
    std::size_t numSceneNodes() const { return nodes_.alive.size(); }
    SceneNode* sceneNodeAt(std::size_t index) const;
    std::size_t numEntities() const { return entities_.alive.size(); }
    Entity* entityAt(std::size_t index) const;
    std::size_t numCameras() const { return cameras_.alive.size(); }
    Camera* cameraAt(std::size_t index) const;
    std::size_t numLights() const { return lights_.alive.size(); }
    Light* lightAt(std::size_t index) const;
    // The nodes without a parent, in the order they were made.
    std::vector<SceneNode*> getTopLevelSceneNodes() const;

    // Writes the scene as a tree, two spaces of indent per level: every parentless node with its
    // subtree, then the entities, cameras and lights attached to no node. One object per line,
    // indented two spaces a level up to 16 levels, deeper ones with "[depth] " after the indent:
    //   node "<name>" position (x, y, z)[ orientation (w, x, y, z)][ scale (x, y, z)] world (x, y, z)
    //   entity "<mesh>"[ no shadows]
    //   camera "<name>" perspective|orthographic fov <deg> deg near <n> far <f> direction (x, y, z)
    //   light "<name>" point|directional|spot diffuse (r, g, b)[ direction (x, y, z)]
    void print(std::ostream& out) const;
    // print() into a string.
    std::string toString() const;

    // Name index upkeep; called by the objects when they are renamed.
    void renamed(SceneNode* node, const std::string& previous);
    void renamed(Camera* camera, const std::string& previous);
    void renamed(Light* light, const std::string& previous);

private:
    // Room for one object; the object is the union's member, so slot and object share an address.
    template <class T>
    union Slot {
        Slot() {}
        ~Slot() {}
        T object;
    };

    // The objects of one kind. They never move once made, and come in blocks of 64 slots rather
    // than one allocation each (std::deque would give a scene node a block of its own: it is larger
    // than 256 bytes). A destroyed object's slot goes to `free` for the next one.
    template <class T>
    struct Pool {
        boost::container::deque<Slot<T>, void,
                                boost::container::deque_options<boost::container::block_size<64>>::type>
            slots;
        std::vector<Slot<T>*> free;
        std::vector<T*> alive;  // in the order of making (ascending serial)

        template <class... Args>
        T* make(Args&&... args);
        // True when `object` is alive here; then it is destroyed and its slot freed.
        bool destroy(const T* object);
        ~Pool();
    };

    template <class T>
    using NameIndex = std::unordered_map<std::string, std::vector<T*>>;

    // Built on the first lookup and kept up to date from then on, so that filling a world costs no
    // index upkeep until somebody searches it.
    template <class T>
    struct LazyIndex {
        bool built = false;
        NameIndex<T> byName;
    };

    template <class T>
    static void indexName(LazyIndex<T>& index, T* object);
    template <class T>
    static void unindexName(LazyIndex<T>& index, T* object, const std::string& name);
    template <class T>
    static T* lookUp(LazyIndex<T>& index, const Pool<T>& objects, const std::string& name);

    std::size_t nextSerial_ = 0;
    Pool<SceneNode> nodes_;
    Pool<Entity> entities_;
    Pool<Camera> cameras_;
    Pool<Light> lights_;
    mutable LazyIndex<SceneNode> nodesByName_;
    mutable LazyIndex<Camera> camerasByName_;
    mutable LazyIndex<Light> lightsByName_;
    Color ambientLight_{0.0f, 0.0f, 0.0f, 1.0f};
    Color backgroundColour_{0.0f, 0.0f, 0.0f, 1.0f};
    Fog fog_;

    DestroyedSignal destroyedSignal_;
};

}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
