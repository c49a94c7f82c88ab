#pragma once
// A shape of the ODE world: one ODE geom in the world's space, with the description it was made
// from, its material and collision group. Owned by its actor; destroys its geom (and mesh data).
#include <ovra/engine/physics/IShape.h>

#include <ode/ode.h>

#include <memory>
#include <variant>
#include <vector>

namespace ovra {
namespace physics {
namespace ode {

class Actor;

class Shape final : public IShape {
public:
    // Makes the geom in `space`; a description with unusable sizes gives a disabled geom that
    // collides with nothing (logged at level 3).
    Shape(Actor& actor, dSpaceID space, const Desc& desc, int collisionGroup);
    ~Shape() override;
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    IActor* getActor() const override;
    const Desc& getDesc() const override { return *desc_; }
    void setMaterial(IMaterial* material) override { material_ = material; }
    IMaterial* getMaterial() const override { return material_; }

    dGeomID getGeom() const { return geom_; }
    int getCollisionGroup() const { return collisionGroup_; }
    // Planes are placed in world coordinates once and never follow their actor.
    bool isPlaceable() const { return placeable_; }
    // True when the geom was made as described (not a disabled stand-in).
    bool isValid() const { return valid_; }
    // Takes the geom out of collisions while its bounding box reaches further than
    // World::kCollisionRange from the origin along an axis, or is not a number, and puts it back
    // when it returns. Leaving the range is logged once at level 3 as coming from `function`.
    // Returns true when the geom collides (valid and in range).
    bool keepInCollisionRange(const char* function);

private:
    // A copy of `desc`: kept in place for a primitive of the engine's own description classes,
    // else its clone().
    const Desc* keep(const Desc& desc);
    dGeomID makeGeom(dSpaceID space);
    dGeomID makeTriMesh(dSpaceID space, const TriMeshDesc& mesh);

    Actor& actor_;
    std::variant<std::monostate, BoxDesc, SphereDesc, CapsuleDesc, CylinderDesc, PlaneDesc> primitive_;
    std::unique_ptr<Desc> cloned_;  // any other description
    const Desc* desc_;              // primitive_'s or cloned_'s
    IMaterial* material_ = nullptr;
    int collisionGroup_;
    bool placeable_ = true;
    bool valid_ = true;
    bool inCollisionRange_ = true;
    dGeomID geom_ = nullptr;
    dTriMeshDataID meshData_ = nullptr;
    std::vector<dReal> meshVertices_;
    std::vector<dTriIndex> meshIndices_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
