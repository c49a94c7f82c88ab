/*
 * Gives an actor its pose and its shapes, with two paths through nearly every method. With an ODE
 * body, the pose lives in ODE and geoms hang from the body at fixed offsets. Without one, the pose
 * lives in staticPosition_ and staticOrientation_, and the world pose of the geoms is worked out
 * from it again after a change. createShape ties the two together: it makes the geom, attaches or
 * places it, checks its range and then hands its mass to the body.
 */
#include <ovra/backends/ode/Actor.h>

#include <ovra/backends/ode/OdeLibrary.h>
#include <ovra/base/Logger.h>

#include <cstring>
#include <initializer_list>

namespace ovra {
namespace physics {
namespace ode {
namespace {

void logActor(int level, const char* function, const std::string& message) {
    logging::report(level, "physics.ode", std::string("ode::Actor::") + function, message);
}

// A null body is what marks an actor as static: the other methods test getBodyId(), not the type.
dBodyID makeBody(dWorldID world, ActorType type) {
    if (type == ActorType::Static) return nullptr;
    dBodyID body = dBodyCreate(world);
    if (type == ActorType::Kinematic) dBodySetKinematic(body);
    return body;
}

// Whether the values are exactly these (zeros of either sign told apart): for a turn that would
// change nothing.
bool exactly(const dReal* values, std::initializer_list<dReal> expected) {
    const dReal* at = values;
    for (const dReal value : expected) {
        if (std::memcmp(at++, &value, sizeof(dReal)) != 0) return false;
    }
    return true;
}

// Whether the body is unturned, its quaternion and rotation matrix exactly as ODE makes them.
bool unturned(dBodyID body) {
    // ODE keeps the matrix as three rows of four, so the ones stand at 0, 5 and 10. The list stops
    // there, which leaves the last padding value out of the comparison.
    return exactly(dBodyGetQuaternion(body), {1, 0, 0, 0}) &&
           exactly(dBodyGetRotation(body), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

void toOde(const Quaternion& q, dQuaternion out) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}

}  // namespace

// Body receives a reference to an actor still under construction, so its constructor may store it
// but not call through it.
Actor::Actor(IWorld& world, dWorldID odeWorld, dSpaceID space, ActorType type)
    : world_(world), space_(space), type_(type),
      body_(*this, makeBody(odeWorld, type)) {}

Actor::~Actor() {
    // body_ is declared before the shape members, so it outlives them even without these two
    // lines.
    firstShape_.reset();
    moreShapes_.clear();
}

void Actor::setPosition(const Vector3& position) {
    if (!isFinite(position)) {
        logActor(3, "setPosition", "the position is not finite; ignored");
        return;
    }
    if (dBodyID body = getBodyId()) {
        dBodySetPosition(body, position.x, position.y, position.z);
        return;
    }
    // The new position must be stored before the loop, because placeStaticShape reads it.
    staticPosition_ = position;
    forEachShape([this](Shape& shape) { placeStaticShape(shape); });
    keepShapesInCollisionRange("ode::Actor::setPosition");
}

void Actor::setOrientation(const Quaternion& orientation) {
    if (!isFinite(orientation)) {
        logActor(3, "setOrientation", "the orientation is not finite; ignored");
        return;
    }
    const Quaternion unit = orientation.normalisedCopy();
    if (dBodyID body = getBodyId()) {
        dQuaternion q;
        toOde(unit, q);
        // A new body turned by the identity (most bodies of a file): ODE would write what is there.
        if (exactly(q, {1, 0, 0, 0}) && unturned(body)) return;
        dBodySetQuaternion(body, q);
        return;
    }
    staticOrientation_ = unit;
    forEachShape([this](Shape& shape) { placeStaticShape(shape); });
    keepShapesInCollisionRange("ode::Actor::setOrientation");
}

// Read from ODE at each call, so movement made by the simulation shows without any copying back.
Vector3 Actor::getPosition() const {
    if (dBodyID body = getBodyId()) return toVector3(dBodyGetPosition(body));
    return staticPosition_;
}

Quaternion Actor::getOrientation() const {
    if (dBodyID body = getBodyId()) return toQuaternion(dBodyGetQuaternion(body));
    return staticOrientation_;
}

IShape* Actor::createShape(const IShape::Desc& desc, float density, int collisionGroup) {
    // Later shapes are allocated one by one so that the pointers handed out stay valid when the
    // vector grows.
    Shape& shape = firstShape_ ? *moreShapes_.emplace_back(std::make_unique<Shape>(*this, space_, desc, collisionGroup))
                               : firstShape_.emplace(*this, space_, desc, collisionGroup);
    if (!shape.isPlaceable()) {
        if (getBodyId() != nullptr) {
            logActor(4, "createShape", "a plane cannot move with a body; it stays where it is, static");
        }
    } else if (getBodyId() != nullptr) {
        attach(shape);
    } else {
        placeStaticShape(shape);
    }
    // Static shapes are checked where they are placed; shapes on a body before every step.
    shape.keepInCollisionRange("ode::Actor::createShape");
    if (density > 0.0f && shape.isValid() && shape.isPlaceable()) {
        IBody::ShapeMassDesc mass;
        // The empty owner makes this a pointer that does not own: the description belongs to the
        // shape, which outlives this block.
        mass.shape = SharedPtr<const IShape::Desc>(SharedPtr<void>(), &shape.getDesc());
        mass.density = density;
        mass.position = desc.position;
        mass.orientation = desc.orientation;
        body_.addMass(mass);
    }
    return &shape;
}

std::vector<IShape*> Actor::getShapes() const {
    std::vector<IShape*> shapes;
    shapes.reserve((firstShape_ ? 1 : 0) + moreShapes_.size());
    // Handed out to be changed, as the body is by getBodyPointer().
    if (firstShape_) shapes.push_back(const_cast<Shape*>(&*firstShape_));
    for (const auto& shape : moreShapes_) shapes.push_back(shape.get());
    return shapes;
}

void Actor::attach(Shape& shape) {
    const IShape::Desc& desc = shape.getDesc();
    // ODE accepts an offset only for a geom that already has a body, so this comes first.
    dGeomSetBody(shape.getGeom(), getBodyId());
    if (!shape.isValid()) return;
    if (desc.position != Vector3::kZero) {
        dGeomSetOffsetPosition(shape.getGeom(), desc.position.x, desc.position.y, desc.position.z);
    }
    if (desc.orientation != Quaternion::kIdentity) {
        dQuaternion q;
        toOde(desc.orientation.normalisedCopy(), q);
        dGeomSetOffsetQuaternion(shape.getGeom(), q);
    }
}

void Actor::placeStaticShape(Shape& shape) {
    if (!shape.isPlaceable()) return;
    const IShape::Desc& desc = shape.getDesc();
    // The shape's own offset is turned by the actor before it is added. With the actor at (1,0,0),
    // turned 90 degrees about z, a shape at (1,0,0) lands at (1,1,0).
    const Vector3 position = staticPosition_ + staticOrientation_ * desc.position;
    // The right-hand turn applies first: the shape's own, then the actor's.
    const Quaternion orientation = (staticOrientation_ * desc.orientation.normalisedCopy()).normalisedCopy();
    dQuaternion q;
    toOde(orientation, q);
    dGeomSetPosition(shape.getGeom(), position.x, position.y, position.z);
    dGeomSetQuaternion(shape.getGeom(), q);
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
