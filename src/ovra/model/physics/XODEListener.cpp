#include <ovra/model/physics/XODEListener.h>

#include <ovra/model/detail/Plausibility.h>

#include <ovra/base/Logger.h>
#include <ovra/model/physics/Physical.h>

#include <sstream>

namespace ovra {
namespace model {
namespace {

const char* const kDomain = "model.xodelistener";

void progress(const std::string& text) {
    logging::logger& log = logging::logger::instance();
    if (log.accepts(6)) log.log(6, kDomain, text);
}

template <class T>
void setEntry(XODEListener::Table<T>& table, const std::string& name, T* object, const std::string& parent) {
    table[name] = std::make_pair(object, parent);
}

template <class T>
T* lookUp(const XODEListener::Table<T>& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second.first;
}

}  // namespace

XODEListener::XODEListener(Physical& physical, physics::IWorld* world, const std::string& name)
    : world_(world), physical_(physical), name_(name) {}

XODEListener::XODEListener(const XODEListener& other) = default;

XODEListener::~XODEListener() = default;

void XODEListener::processBody(const Parser::BodyDesc& desc) {
    progress("XODE listener: processing body description...");
    detail::checkName("XODEListener::processBody", "body", desc.name);
    detail::checkBodyMotion("XODEListener::processBody", desc.name, desc.linearVelocity, desc.angularVelocity);
    physics::IActor* actor = world_->createActor(physics::ActorType::Dynamic);
    physics::IBody* body = actor->getBodyPointer();
    body->setMass(1.0f);
    actor->setPosition(desc.transform.position);
    actor->setOrientation(desc.transform.orientation);
    // What the file says beyond the pose; a plain body makes none of these calls.
    if (desc.linearVelocity != Vector3::kZero) body->setLinearVelocity(desc.linearVelocity);
    if (desc.angularVelocity != Vector3::kZero) body->setAngularVelocity(desc.angularVelocity);
    if (desc.force != Vector3::kZero) body->addForce(desc.force);
    if (desc.torque != Vector3::kZero) body->addTorque(desc.torque);
    if (!desc.gravityMode) body->setGravityMode(false);
    if (!desc.enabled) body->setEnabled(false);
    if (desc.finiteRotation) body->setFiniteRotation(true, desc.finiteRotationAxis);
    setEntry(bodies_, desc.name, actor, desc.parentName);
    physical_.addActor(actor, desc.name);
    progress("XODE listener: Success.");
}

void XODEListener::processGeom(const Parser::GeomDesc& desc) {
    progress("XODE listener: processing geom description...");
    physics::IActor* actor = lookUp(bodies_, desc.parentName);
    if (actor == nullptr) {
        progress("XODE listener: geom parent not found... creating static actor. ");
        actor = world_->createActor(physics::ActorType::Static);
        setEntry(bodies_, desc.parentName, actor, std::string());
    }
    physics::IShape* shape = actor->createShape(*desc.shapeDesc, 0.0f, 0);
    setEntry(geoms_, desc.name, shape, desc.parentName);
    progress("XODE listener: Success.");
}

void XODEListener::processMass(const Parser::MassDesc& desc) {
    progress("XODE listener: processing mass description...");
    physics::IActor* actor = lookUp(bodies_, desc.parentName);
    if (actor != nullptr) {
        physics::IBody& body = actor->getBodyReference();
        progress("XODE listener: owner body found. Adding mass...");
        // The 1 kg a body starts with stands only for a file that gives it no mass: the first
        // mass of the file replaces it, the others add to it.
        if (massGiven_.insert(&body).second) {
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
        joint.jointDesc->actor0 = actor0;
        joint.jointDesc->actor1 = actor1;
        // The file's group name, made the listener's own so that instances keep their groups apart.
        joint.jointDesc->group = joint.groupName.empty() ? std::string() : name_ + joint.groupName;
        const logging::ScopedLocation at(sourceFile_, joint.line, joint.column);
        physics::IJoint* created = world_->createJoint(*joint.jointDesc);
        setEntry(joints_, joint.name, created, joint.parentName);
    }
    progress("XODE listener: finished postprocessing.");
}

physics::IActor* XODEListener::findJointSide(const std::string& name) {
    physics::IActor* actor = lookUp(bodies_, name);
    if (actor == nullptr && name == Parser::ENVIRONMENT_NAME) {
        // A joint linked to the world: its other side is a static actor, as for static geoms.
        actor = world_->createActor(physics::ActorType::Static);
        setEntry(bodies_, name, actor, std::string());
    }
    return actor;
}

physics::IJoint* XODEListener::getJointByName(const std::string& name) const { return lookUp(joints_, name); }

}  // namespace model
}  // namespace ovra
