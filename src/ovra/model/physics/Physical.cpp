#include <ovra/model/physics/Physical.h>

#include <ovra/base/Logger.h>
#include <ovra/engine/physics/IWorld.h>

#include <sstream>

namespace ovra {
namespace model {
namespace {

void logAdd(const char* operation, const std::string& name) {
    logging::logger& log = logging::logger::instance();
    if (!log.accepts(6)) return;
    std::ostringstream text;
    text << "Physical::" << operation << "(" << name << ")";
    log.log(6, "model", text.str());
}

void logUnknownTarget(const char* operation, const char* kind, const std::string& name) {
    logging::logger& log = logging::logger::instance();
    if (!log.accepts(4)) return;
    std::ostringstream text;
    text << "Physical::" << operation << "(): no " << kind << " recorded under '" << name << "'; target ignored";
    log.log(4, "model", text.str());
}

template <class Table>
typename Table::mapped_type findIn(const Table& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

Physical::Physical() = default;

Physical::~Physical() {
    stepConnection_.disconnect();
    for (const auto& entry : actors_) entry.second->getWorld()->destroyActor(entry.second);
    for (const auto& entry : joints_) entry.second->getWorld()->destroyJoint(entry.second);
    // The collections go in reverse declaration order with the members.
}

void Physical::addActor(physics::IActor* actor, const std::string& name) {
    logAdd("addActor", name);
    actors_.emplace(name, actor);
}

void Physical::addBody(physics::IBody* body, const std::string& name) {
    logAdd("addBody", name);
    bodies_.emplace(name, body);
}

void Physical::addJoint(physics::IJoint* joint, const std::string& name) {
    logAdd("addJoint", name);
    joints_.emplace(name, joint);
}

void Physical::addAffector(physics::IBodyAffector* affector, const std::string& name) {
    logAdd("addAffector", name);
    SharedPtr<physics::IBodyAffector> owned(affector);
    affectors_.emplace(name, owned);
}

physics::IActor* Physical::getActor(const std::string& name) const { return findIn(actors_, name); }
physics::IBody* Physical::getBody(const std::string& name) const { return findIn(bodies_, name); }
physics::IJoint* Physical::getJoint(const std::string& name) const { return findIn(joints_, name); }

physics::IBodyAffector* Physical::getAffector(const std::string& name) const { return findIn(affectors_, name).get(); }

void Physical::addAffectorTargetBody(physics::IBodyAffector* affector, physics::IBody* body) {
    affectorTargets_[affector] += body;
}

void Physical::addAffectorTargetBody(physics::IBodyAffector* affector, const std::string& bodyName) {
    physics::IBody* body = getBody(bodyName);
    if (body == nullptr) {
        logUnknownTarget("addAffectorTargetBody", "body", bodyName);
        return;
    }
    addAffectorTargetBody(affector, body);
}

void Physical::addAffectorTargetActor(physics::IBodyAffector* affector, const std::string& actorName) {
    physics::IActor* actor = getActor(actorName);
    if (actor == nullptr) {
        logUnknownTarget("addAffectorTargetActor", "actor", actorName);
        return;
    }
    addAffectorTargetBody(affector, actor->getBodyPointer());
}

void Physical::updateAffectors(float value) {
    for (const auto& entry : affectorTargets_) entry.first->applyTo(entry.second, value);
}

void Physical::keepStepConnection(const Connection& connection) {
    stepConnection_.disconnect();
    stepConnection_ = connection;
}

}  // namespace model
}  // namespace ovra
