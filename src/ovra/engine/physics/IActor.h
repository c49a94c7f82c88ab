#pragma once
// An object of the physics world: a pose (through Movable, its first base), a body and shapes.
// Actors belong to their world and are destroyed through it, together with their body and shapes.
#include <ovra/base/Movable.h>
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/physics/ActorType.h>
#include <ovra/engine/physics/IBody.h>
#include <ovra/engine/physics/IShape.h>

#include <vector>

namespace ovra {
namespace physics {

class IWorld;

// The pose of an actor is in world coordinates (an actor has no parent), so the local and derived
// values of Movable are the same.
class OVRA_ENGINE_API IActor : public Movable {
public:
    ~IActor() override = default;

    // The world that created the actor.
    virtual IWorld* getWorld() const = 0;
    // The type given at creation.
    virtual ActorType getType() const = 0;
    // Makes a shape on this actor from the description, placed relative to the actor; never null.
    // A positive `density` also adds the shape's mass at that density to the body. Shapes whose
    // nonzero `collisionGroup` is the same never collide with each other; 0 collides with all.
    virtual IShape* createShape(const IShape::Desc& desc, float density, int collisionGroup) = 0;
    // The shapes made on this actor, in creation order.
    virtual std::vector<IShape*> getShapes() const = 0;
    // The actor's body; never null, also for a static actor.
    virtual IBody* getBodyPointer() const = 0;
    // The actor's body, as a reference.
    IBody& getBodyReference() const { return *getBodyPointer(); }
};

}  // namespace physics
}  // namespace ovra
