#pragma once
// Collision geometry of an actor, placed relative to the actor. Shapes belong to their actor and
// go with it.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>
#include <ovra/engine/EngineApi.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ovra {
namespace physics {

class IActor;
class IMaterial;

class OVRA_ENGINE_API IShape {
public:
    enum class Kind { Box, Sphere, Capsule, Cylinder, Plane, TriMesh };

    // The kind's lower-case name: "box", "sphere", "capsule", "cylinder", "plane" or "trimesh";
    // "unknown" for a value outside the enumeration.
    static const char* kindName(Kind kind) {
        switch (kind) {
            case Kind::Box:
                return "box";
            case Kind::Sphere:
                return "sphere";
            case Kind::Capsule:
                return "capsule";
            case Kind::Cylinder:
                return "cylinder";
            case Kind::Plane:
                return "plane";
            case Kind::TriMesh:
                return "trimesh";
        }
        return "unknown";
    }

    // Common part of every shape description: the kind and the placement relative to the actor.
    // Worlds keep a clone() of the description a shape is made from.
    struct OVRA_ENGINE_API Desc {
        virtual ~Desc() = default;
        // The kind given by the derived description.
        Kind getKind() const { return kind_; }
        // A copy of the whole description, of its own type; never null. A description type that
        // adds fields overrides it.
        virtual std::unique_ptr<Desc> clone() const = 0;

        Vector3 position;         // relative to the actor
        Quaternion orientation;   // relative to the actor

    protected:
        explicit Desc(Kind kind) : kind_(kind) {}
        Desc(const Desc&) = default;
        Desc& operator=(const Desc&) = default;

    private:
        Kind kind_;
    };

    // A box with full edge lengths along its local axes.
    struct OVRA_ENGINE_API BoxDesc : Desc {
        BoxDesc() : Desc(Kind::Box) {}
        std::unique_ptr<Desc> clone() const override { return std::make_unique<BoxDesc>(*this); }
        Vector3 size{1.0f, 1.0f, 1.0f};
    };

    // A sphere about the shape's origin.
    struct OVRA_ENGINE_API SphereDesc : Desc {
        SphereDesc() : Desc(Kind::Sphere) {}
        std::unique_ptr<Desc> clone() const override { return std::make_unique<SphereDesc>(*this); }
        float radius = 0.5f;
    };

    // A cylinder with hemispherical caps along local Z; `length` excludes the caps.
    struct OVRA_ENGINE_API CapsuleDesc : Desc {
        CapsuleDesc() : Desc(Kind::Capsule) {}
        std::unique_ptr<Desc> clone() const override { return std::make_unique<CapsuleDesc>(*this); }
        float radius = 0.5f;
        float length = 1.0f;
    };

    // A flat-ended cylinder along local Z.
    struct OVRA_ENGINE_API CylinderDesc : Desc {
        CylinderDesc() : Desc(Kind::Cylinder) {}
        std::unique_ptr<Desc> clone() const override { return std::make_unique<CylinderDesc>(*this); }
        float radius = 0.5f;
        float length = 1.0f;
    };

    // The half-space below normal . p = distance, in world coordinates; the placement is ignored
    // and a plane never moves, even on a dynamic actor.
    struct OVRA_ENGINE_API PlaneDesc : Desc {
        PlaneDesc() : Desc(Kind::Plane) {}
        std::unique_ptr<Desc> clone() const override { return std::make_unique<PlaneDesc>(*this); }
        Vector3 normal{0.0f, 1.0f, 0.0f};  // unit length
        float distance = 0.0f;
    };

    // A triangle mesh; `indices` holds three 0-based vertex indices per triangle, wound so that
    // the normals point out of the solid.
    struct OVRA_ENGINE_API TriMeshDesc : Desc {
        TriMeshDesc() : Desc(Kind::TriMesh) {}
        std::unique_ptr<Desc> clone() const override { return std::make_unique<TriMeshDesc>(*this); }
        std::vector<Vector3> vertices;
        std::vector<std::uint32_t> indices;
    };

    virtual ~IShape() = default;

    // The actor the shape was created on.
    virtual IActor* getActor() const = 0;
    // The description the shape was made from (kind, sizes, placement).
    virtual const Desc& getDesc() const = 0;
    // Uses the material for the contacts of this shape; null restores the world's default.
    // The material must belong to the same world.
    virtual void setMaterial(IMaterial* material) = 0;
    // The material set, or null for the world's default.
    virtual IMaterial* getMaterial() const = 0;
};

}  // namespace physics
}  // namespace ovra
