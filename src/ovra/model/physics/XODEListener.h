#pragma once
// Turns the records of an XODE parse into objects of a physics world: an actor per body
// (recorded in the Physical), shapes on the actor of their body or on a static actor shared by
// parent name, masses given to their body, materials applied to their geom's shape, and joints,
// which wait for postprocess() because a joint may name bodies declared after it.
// Owns nothing of the world: static actors, shapes, materials and joints stay with the world; the
// Physical keeps them for Physical::destroyWorldObjects(). A pose given with setPose() places the
// whole file in world space: bodies, static geoms, and joint anchors and axes.
// Lives for one parse; the six record operations are virtual so a subclass may replace any.
#include <ovra/base/Pose.h>
#include <ovra/base/SmallPointerMap.h>
#include <ovra/data/parser/xode/XODEParser.h>
#include <ovra/engine/physics/IWorld.h>
#include <ovra/model/graphics/NameTable.h>
#include <ovra/model/ovra_model_export.h>

#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace model {

struct Physical;

class OVRA_MODEL_EXPORT XODEListener {
public:
    using Parser = data::parser::xode::XODEParser;
    // Name -> (object, parent name), iterated in name order; a name table, so that a file's many
    // bodies and geoms are recorded with one hash each and no allocation per entry.
    template <class T>
    using Table = NameTable<std::pair<T*, std::string>>;

    // Keeps the three arguments; `world` is not owned and must outlive the listener.
    XODEListener(Physical& physical, physics::IWorld* world, std::string name);
    // A listener with the same name, collections and targets (the same Physical and world).
    XODEListener(const XODEListener& other);
    XODEListener& operator=(const XODEListener&) = delete;
    // Releases the collections only.
    virtual ~XODEListener();

    // Places what the next records describe by `pose` in world space; the identity (the default)
    // leaves the file's values.
    void setPose(const Pose& pose) { pose_ = pose; }
    const Pose& getPose() const { return pose_; }

    // Makes a dynamic actor with mass 1.0 at the record's pose, with the record's velocities,
    // forces, flags and finite rotation, and records it under its name.
    virtual void processBody(const Parser::BodyDesc& desc);
    // Makes the shape on the actor of the parent body, or on a static actor made once per parent.
    virtual void processGeom(const Parser::GeomDesc& desc);
    // Gives the parent body the mass: the body's first mass replaces the 1.0 it was made with,
    // later ones add to it (a body weighs what its masses add up to). A mass whose owner is
    // unknown is dropped.
    virtual void processMass(const Parser::MassDesc& desc);
    // Keeps the joint until postprocess().
    virtual void processJoint(const Parser::JointDesc& desc);
    // Makes the material and applies it to the shape of its geom, when that is known.
    virtual void processMaterial(const Parser::MaterialDesc& desc);
    // Creates the kept joints whose two bodies are known; the others are skipped (logged). A
    // joint of a jointgroup is made in the group "<name><group name>" (IJoint::DescBase::group).
    virtual void postprocess();

    // The joint postprocess() made under that name, or null.
    physics::IJoint* getJointByName(const std::string& name) const;

    // Names the file the records come from: what the world reports while postprocess() makes a
    // joint is then placed at the joint's element (logging::ScopedLocation).
    void setSourceFile(const std::string& file) { sourceFile_ = file; }
    const std::string& getSourceFile() const { return sourceFile_; }

    // The name given at construction: the prefix of the joint groups' names.
    const std::string& getName() const { return name_; }
    // Actors by body name (static actors too, made for geoms or joints without a body).
    const Table<physics::IActor>& getBodies() const { return bodies_; }
    // Shapes by geom name.
    const Table<physics::IShape>& getGeoms() const { return geoms_; }
    // Joints made by postprocess(), by joint name.
    const Table<physics::IJoint>& getJoints() const { return joints_; }
    // Materials by material name.
    const Table<physics::IMaterial>& getMaterials() const { return materials_; }
    // The joint records kept, in arrival order (postprocess() keeps them).
    const std::vector<Parser::JointDesc>& getPendingJoints() const { return pendingJoints_; }

private:
    // The actor recorded under `name`; for the parser's environment name, a static actor made on
    // first use when no static geom made one.
    physics::IActor* findJointSide(const std::string& name);

    std::vector<Parser::JointDesc> pendingJoints_;
    Table<physics::IActor> bodies_;
    Table<physics::IShape> geoms_;
    Table<physics::IJoint> joints_;
    Table<physics::IMaterial> materials_;
    SmallPointerMap<bool> massGiven_;  // bodies that received a mass record
    // A static actor for `name`, kept in the Physical.
    physics::IActor* makeStaticActor(const std::string& name);
    // The actor recorded under `name`, or null; the last one found or recorded is answered without
    // a search, as a body's geoms and masses follow its record.
    physics::IActor* findBody(const std::string& name);
    // Records `actor` under `name` in bodies_.
    void recordBody(const std::string& name, physics::IActor* actor, const std::string& parent);

    std::string lastBodyName_;  // the name findBody() answers without a search
    physics::IActor* lastBody_ = nullptr;
    physics::IWorld* world_;
    std::string sourceFile_;
    Pose pose_;
    Physical& physical_;
    std::string name_;
};

}  // namespace model
}  // namespace ovra
