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

#include <cstddef>
#include <cstdint>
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
    std::size_t numSceneNodes() const { return nodes_.size(); }
    SceneNode* sceneNodeAt(std::size_t index) const;
    std::size_t numEntities() const { return entities_.size(); }
    Entity* entityAt(std::size_t index) const;
    std::size_t numCameras() const { return cameras_.size(); }
    Camera* cameraAt(std::size_t index) const;
    std::size_t numLights() const { return lights_.size(); }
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
    friend class Entity;  // counts its own memory in `entities_`

    // Room for one object; the object is the union's member, so slot and object share an address.
    template <class T>
    union Slot {
        Slot() {}
        ~Slot() {}
        T object;
    };

    // The objects of one kind. They never move once made, and come in blocks of 64 slots rather
    // than one allocation each. A destroyed object's slot goes to `free` for the next one. Which
    // slot an address is in is found by the blocks' addresses, and each slot knows its place in
    // `alive`, so that finding and destroying an object take no walk over the others however
    // many there are and whichever goes first (a model loaded before others is torn down in time
    // linear in its own size). A destroyed object leaves a hole in `alive`, closed up (in the
    // order of making) before `alive` is next read. Until the first object is destroyed, slot n
    // holds the n-th object made: `alive` and `aliveAt` are then not kept up as objects are made
    // (a world filled by a load and dropped whole never needs them), but made when first needed.
    template <class T>
    struct Pool {
        static constexpr std::size_t kBlock = 64;
        static constexpr std::uint32_t kNotAlive = ~std::uint32_t(0);
        struct Block {
            const Slot<T>* slots;
            std::size_t index;  // in `blocks`
        };
        std::vector<Slot<T>*> blocks;      // in the order made; slot n is blocks[n / kBlock][n % kBlock]
        std::vector<Block> byAddress;      // the same, in the order of their addresses
        std::size_t slotCount = 0;         // slots handed out from the blocks
        std::vector<std::uint32_t> free;   // numbers of the slots of destroyed objects
        bool dense = true;                 // no object destroyed yet: the slots below slotCount are alive
        mutable std::vector<std::uint32_t> aliveAt;  // slot number -> its place in `alive`, or kNotAlive
        mutable std::vector<T*> alive;     // in the order of making (ascending serial); null: a hole
        mutable std::size_t holes = 0;
        // Alive objects that hold memory of their own; counted by entities only (the other kinds
        // have names). When none does, the pool's end frees the blocks without a visit to each
        // object: the objects' ends would have nothing to do.
        std::size_t owningMemory = 0;

        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;
        template <class... Args>
        T* make(Args&&... args);
        // This pool's alive object at the address `object` points to, or null (null, an object of
        // another pool, world or implementation: compared by address only, never touched).
        template <class Interface>
        T* find(const Interface* object) const;
        // Destroys `object`, one of this pool's alive objects, and frees its slot.
        void destroy(T* object);
        // The alive objects in the order of making, without holes.
        const std::vector<T*>& list() const;
        std::size_t size() const { return dense ? slotCount : alive.size() - holes; }
        ~Pool();

    private:
        // The number of the slot at `address`, or kNotAlive when no slot of the blocks starts there.
        std::uint32_t slotNumberOf(const void* address) const;
        // A slot for a new object, which will be the last of `alive`: a freed one, else the next of
        // the blocks.
        std::uint32_t takeSlot();
        // The next slot of the blocks, a new block when they are full.
        std::uint32_t takeNewSlot();
        void addBlock();
        // make() once an object has been destroyed: `alive` and `aliveAt` kept up.
        template <class... Args>
        T* makeInFreedOrNew(Args&&... args);
        // Leaves the dense state: `alive` and `aliveAt` made for every slot.
        void keepAliveLists();
        bool isAlive(std::size_t number) const { return dense ? number < slotCount : aliveAt[number] != kNotAlive; }
        Slot<T>* slotAt(std::uint32_t number) const { return &blocks[number / kBlock][number % kBlock]; }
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
