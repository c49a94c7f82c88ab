#include <ovra/model/physics/XODEListener.h>

#include <ovra/model/detail/Plausibility.h>

#include <ovra/base/Logger.h>
#include <ovra/model/physics/Physical.h>

#include <memory>
#include <sstream>
#include <utility>

namespace ovra {
namespace model {
namespace {

const char* const kDomain = "model.xodelistener";

void progress(const char* text) {
    logging::logger& log = logging::logger::instance();
    if (log.accepts(6)) log.log(6, kDomain, text);
}

void progress(const std::string& text) {
    logging::logger& log = logging::logger::instance();
    if (log.accepts(6)) log.log(6, kDomain, text);
}

template <class T>
void setEntry(XODEListener::Table<T>& table, const std::string& name, T* object, const std::string& parent) {
    // The last record of a name wins.
    table.assign(name, std::make_pair(object, parent));
}

// The static shape placed by `pose`: a placeable shape moves and turns, a plane's normal turns and
// its distance follows the moved origin.
std::unique_ptr<physics::IShape::Desc> placed(const physics::IShape::Desc& desc, const Pose& pose) {
    std::unique_ptr<physics::IShape::Desc> copy = desc.clone();
    copy->position = pose.transformPoint(desc.position);
    copy->orientation = pose.transformOrientation(desc.orientation);
    if (copy->getKind() == physics::IShape::Kind::Plane) {
        auto& plane = static_cast<physics::IShape::PlaneDesc&>(*copy);
        plane.normal = pose.transformDirection(plane.normal);
        plane.distance += plane.normal.dot(pose.position);
    }
    return copy;
}

void placeAxis(physics::IJoint::Axis& axis, const Pose& pose) { axis.direction = pose.transformDirection(axis.direction); }

// The joint description placed by `pose`: anchors move, axes turn.
void place(physics::IJoint::DescBase& desc, const Pose& pose) {
    using physics::IJoint;
    switch (desc.getKind()) {
        case IJoint::Kind::Ball: {
            auto& ball = static_cast<IJoint::BallDesc&>(desc);
            ball.anchor = pose.transformPoint(ball.anchor);
            break;
        }
        case IJoint::Kind::Hinge: {
            auto& hinge = static_cast<IJoint::HingeDesc&>(desc);
            hinge.anchor = pose.transformPoint(hinge.anchor);
            placeAxis(hinge.axis, pose);
            break;
        }
        case IJoint::Kind::Hinge2:
        case IJoint::Kind::Universal: {
            auto& twoAxis = static_cast<IJoint::TwoAxisDesc&>(desc);
            twoAxis.anchor = pose.transformPoint(twoAxis.anchor);
            placeAxis(twoAxis.axis1, pose);
            placeAxis(twoAxis.axis2, pose);
            break;
        }
        case IJoint::Kind::Slider:
            placeAxis(static_cast<IJoint::SliderDesc&>(desc).axis, pose);
            break;
        case IJoint::Kind::Fixed:
            break;
    }
}

template <class T>
T* lookUp(const XODEListener::Table<T>& table, const std::string& name) {
    const auto* found = table.find(name);
    return found == nullptr ? nullptr : found->first;
}

}  // namespace

XODEListener::XODEListener(Physical& physical, physics::IWorld* world, std::string name)
    : world_(world), physical_(physical), name_(std::move(name)) {}

XODEListener::XODEListener(const XODEListener& other) = default;

XODEListener::~XODEListener() = default;

void XODEListener::processBody(const Parser::BodyDesc& desc) {
    progress("XODE listener: processing body description...");
    // The slots where the name goes, in tables too large for the cache, load while the world
    // makes the actor.
    bodies_.prefetch(desc.name);
    physical_.getActors().prefetch(desc.name);
    detail::checkName("XODEListener::processBody", "body", desc.name);
    detail::checkBodyMotion("XODEListener::processBody", desc.name, desc.linearVelocity, desc.angularVelocity);
    physics::IActor* actor = world_->createActor(physics::ActorType::Dynamic);
    physics::IBody* body = actor->getBodyPointer();
    body->setMass(1.0f);
    actor->setPosition(pose_.transformPoint(desc.transform.position));
    actor->setOrientation(pose_.transformOrientation(desc.transform.orientation));
    // What the file says beyond the pose; a plain body makes none of these calls. All are given in
    // the world frame, so they turn with the pose.
    if (desc.linearVelocity != Vector3::kZero) body->setLinearVelocity(pose_.transformDirection(desc.linearVelocity));
    if (desc.angularVelocity != Vector3::kZero) body->setAngularVelocity(pose_.transformDirection(desc.angularVelocity));
    if (desc.force != Vector3::kZero) body->addForce(pose_.transformDirection(desc.force));
    if (desc.torque != Vector3::kZero) body->addTorque(pose_.transformDirection(desc.torque));
    if (!desc.gravityMode) body->setGravityMode(false);
    if (!desc.enabled) body->setEnabled(false);
    if (desc.finiteRotation) body->setFiniteRotation(true, pose_.transformDirection(desc.finiteRotationAxis));
    recordBody(desc.name, actor, desc.parentName);
    physical_.addActor(actor, desc.name);
    massGiven_.prefetch(body);  // for the body's mass record, which mostly comes next
    progress("XODE listener: Success.");
}

void XODEListener::processGeom(const Parser::GeomDesc& desc) {
    progress("XODE listener: processing geom description...");
    geoms_.prefetch(desc.name);  // loads while the world makes the shape
    physics::IActor* actor = findBody(desc.parentName);
    // A geom on a body moves with it; a static geom is given in world coordinates.
    bool onStaticActor = actor != nullptr && actor->getType() == physics::ActorType::Static;
    if (actor == nullptr) {
        progress("XODE listener: geom parent not found... creating static actor. ");
        actor = makeStaticActor(desc.parentName);
        onStaticActor = true;
    }
    physics::IShape* shape = onStaticActor && !pose_.isIdentity()
                                 ? actor->createShape(*placed(*desc.shapeDesc, pose_), 0.0f, 0)
                                 : actor->createShape(*desc.shapeDesc, 0.0f, 0);
    setEntry(geoms_, desc.name, shape, desc.parentName);
    progress("XODE listener: Success.");
}

void XODEListener::processMass(const Parser::MassDesc& desc) {
    progress("XODE listener: processing mass description...");
    physics::IActor* actor = findBody(desc.parentName);
    if (actor != nullptr) {
        physics::IBody& body = actor->getBodyReference();
        progress("XODE listener: owner body found. Adding mass...");
        // The 1 kg a body starts with stands only for a file that gives it no mass: the first
        // mass of the file replaces it, the others add to it.
        if (massGiven_.emplace(&body, true)) {
            body.replaceMass(*desc.massDesc);
        } else {
            body.addMass(*desc.massDesc);
        }
    }
    progress("XODE listener: Success.");
}

void XODEListener::processJoint(const Parser::JointDesc& desc) {
    progress("XODE listener: processing joint description...");
    pendingJoints_.push_back(desc);
    progress("XODE listener: Success.");
}

void XODEListener::processMaterial(const Parser::MaterialDesc& desc) {
    progress("XODE listener: processing material description...");
    physics::IMaterial* material = world_->createMaterial(desc.materialProperties, desc.name);
    physical_.keepMade(*world_, material);
    physics::IShape* shape = lookUp(geoms_, desc.parentName);
    if (shape != nullptr) {
        progress("XODE listener: shape found! Applying material...");
        shape->setMaterial(material);
    }
    setEntry(materials_, desc.name, material, desc.parentName);
    progress("XODE listener: Success.");
}

void XODEListener::postprocess() {
    progress("XODE listener: postprocessing...");
    for (const Parser::JointDesc& joint : pendingJoints_) {
        progress("XODE listener: processing " + joint.name + " ... ");
        progress("XODE listener: searching for actors [0]: " + joint.actor0Name + ", [1]: " + joint.actor1Name);
        physics::IActor* actor0 = findJointSide(joint.actor0Name);
        physics::IActor* actor1 = findJointSide(joint.actor1Name);
        if (actor0 == nullptr || actor1 == nullptr) {
            progress("XODE listener: Failed to find actors... :( ");
            continue;
        }
        // A copy: the record's description may be shared (by a kept record, by another slot).
        std::unique_ptr<physics::IJoint::DescBase> made = joint.jointDesc->clone();
        made->actor0 = actor0;
        made->actor1 = actor1;
        // The file's group name, made the listener's own so that instances keep their groups apart.
        made->group = joint.groupName.empty() ? std::string() : name_ + joint.groupName;
        if (!pose_.isIdentity()) place(*made, pose_);
        const logging::ScopedLocation at(sourceFile_, joint.line, joint.column);
        physics::IJoint* created = world_->createJoint(*made);
        physical_.keepMade(*world_, created);
        setEntry(joints_, joint.name, created, joint.parentName);
    }
    progress("XODE listener: finished postprocessing.");
}

physics::IActor* XODEListener::findJointSide(const std::string& name) {
    physics::IActor* actor = findBody(name);
    if (actor == nullptr && name == Parser::ENVIRONMENT_NAME) {
        // A joint linked to the world: its other side is a static actor, as for static geoms.
        actor = makeStaticActor(name);
    }
    return actor;
}

physics::IActor* XODEListener::makeStaticActor(const std::string& name) {
    physics::IActor* actor = world_->createActor(physics::ActorType::Static);
    physical_.keepMade(*world_, actor);
    recordBody(name, actor, std::string());
    return actor;
}

physics::IActor* XODEListener::findBody(const std::string& name) {
    if (lastBody_ != nullptr && name == lastBodyName_) return lastBody_;
    physics::IActor* actor = lookUp(bodies_, name);
    if (actor != nullptr) {
        lastBodyName_ = name;
        lastBody_ = actor;
    }
    return actor;
}

void XODEListener::recordBody(const std::string& name, physics::IActor* actor, const std::string& parent) {
    setEntry(bodies_, name, actor, parent);
    lastBodyName_ = name;
    lastBody_ = actor;
}

physics::IJoint* XODEListener::getJointByName(const std::string& name) const { return lookUp(joints_, name); }

}  // namespace model
}  // namespace ovra
