#pragma once
// An actor of the ODE world: its type, body and shapes. A dynamic or kinematic actor's pose is its
// ODE body's; a static actor keeps its pose and places its geoms from it. Owned by the world.
#include <ovra/backends/ode/Body.h>
#include <ovra/backends/ode/Shape.h>
#include <ovra/engine/physics/IActor.h>

#include <ode/ode.h>

#include <memory>
#include <optional>
#include <vector>

namespace ovra {
namespace physics {
namespace ode {

class Actor final : public IActor {
public:
    Actor(IWorld& world, dWorldID odeWorld, dSpaceID space, ActorType type);
    // Destroys the shapes, then the body.
    ~Actor() override;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    void setPosition(const Vector3& position) override;
    void setOrientation(const Quaternion& orientation) override;
    Vector3 getPosition() const override;
    Quaternion getOrientation() const override;
    Vector3 getDerivedPosition() const override { return getPosition(); }
    Quaternion getDerivedOrientation() const override { return getOrientation(); }

    IWorld* getWorld() const override { return &world_; }
    ActorType getType() const override { return type_; }
    IShape* createShape(const IShape::Desc& desc, float density, int collisionGroup) override;
    std::vector<IShape*> getShapes() const override;
    // The body is part of the actor; handing it out does not change the actor.
    IBody* getBodyPointer() const override { return const_cast<Body*>(&body_); }

    // The ODE body, or null for a static actor.
    dBodyID getBodyId() const { return body_.getId(); }
    // Keeps each shape out of collisions while it is beyond World::kCollisionRange (see
    // Shape::keepInCollisionRange); `function` names the caller in the log line.
    void keepShapesInCollisionRange(const char* function) {
        forEachShape([function](Shape& shape) { shape.keepInCollisionRange(function); });
    }

private:
    // Calls `visit` with each shape, in creation order.
    template <class Visit>
    void forEachShape(Visit visit) {
        if (!firstShape_) return;
        visit(*firstShape_);
        for (const auto& shape : moreShapes_) visit(*shape);
    }
    void attach(Shape& shape);
    void placeStaticShape(Shape& shape);

    IWorld& world_;
    dSpaceID space_;
    ActorType type_;
    Body body_;                                 // destroyed after the shapes
    // Most actors have one shape: the first is kept in place, without an allocation of its own.
    std::optional<Shape> firstShape_;
    std::vector<std::unique_ptr<Shape>> moreShapes_;
    Vector3 staticPosition_;
    Quaternion staticOrientation_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
