/*
 * Records physics objects in name tables and, for actors and joints, notes in worldOf_ the world
 * each came from, so that destruction can go through that world without reading the object. Taking
 * a note also removes it, which is how an object recorded under two names is destroyed once. The
 * first object seen from a world also subscribes to that world's end, and worldDestroyed then
 * strips its objects from the tables before anything can destroy them again. Objects passed to
 * keepMade sit in separate lists that the destructor does not walk; destroyWorldObjects does.
 */
#include <ovra/model/physics/Physical.h>

#include <ovra/base/Logger.h>
#include <ovra/engine/physics/IWorld.h>

#include <algorithm>
#include <sstream>

namespace ovra {
namespace model {
namespace {

void logAdd(const char* operation, const std::string& name) {
    logging::logger& log = logging::logger::instance();
    // Checked before the text is built, so filling large tables costs no formatting when level 6
    // is off.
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

// Drops every entry whose object `belongs` says is of the world going away: the others make the
// table afresh (a name table removes no single entry; a world ends once).
template <class Table, class Belongs>
void forgetIf(Table& table, Belongs belongs) {
    Table kept;
    for (const auto& entry : table) {
        if (!belongs(entry.second)) kept.insert(entry.first, entry.second);
    }
    table.swap(kept);
}

// A null result means either that the name is absent or that null was recorded under it; callers
// cannot tell the two apart.
template <class Table>
typename Table::mapped_type findIn(const Table& table, const std::string& name) {
    const auto* found = table.find(name);
    return found == nullptr ? nullptr : *found;
}

}  // namespace

Physical::Physical() = default;

Physical::~Physical() {
    // Both kinds of subscription end before anything is destroyed, since their slots call into
    // this component and must not run while it is being taken apart.
    stepConnection_.disconnect();
    for (auto& world : worlds_) world.second.disconnect();
    destroyRecordedActors();
    for (const auto& entry : joints_) {
        physics::IWorld* const world = takeWorldOf(entry.second);
        if (world != nullptr) world->destroyJoint(entry.second);
    }
    // The collections go in reverse declaration order with the members.
}

void Physical::addActor(physics::IActor* actor, const std::string& name) {
    logAdd("addActor", name);
    worldOf_.prefetch(actor);  // loads while the name goes into its table
    // With the name already taken, insert reports false and the actor gets no note in worldOf_, so
    // this component will not destroy it on account of this call.
    if (actors_.insert(name, actor).second && actor != nullptr) watch(actor, actor->getWorld());
}

void Physical::addBody(physics::IBody* body, const std::string& name) {
    logAdd("addBody", name);
    bodies_.insert(name, body);
}

void Physical::addJoint(physics::IJoint* joint, const std::string& name) {
    logAdd("addJoint", name);
    if (joints_.insert(name, joint).second && joint != nullptr) watch(joint, joint->getWorld());
}

void Physical::addAffector(physics::IBodyAffector* affector, const std::string& name) {
    logAdd("addAffector", name);
    // Shared with the entry that already owns it, if any: two owners would delete it twice.
    affectors_.emplace(name, shareOf(affector));
}

// Scans by raw pointer, so adding 100 distinct affectors costs 0 + 1 + ... + 99 = 4950
// comparisons; meant for short lists.
SharedPtr<physics::IBodyAffector> Physical::shareOf(physics::IBodyAffector* affector) const {
    for (const auto& entry : affectors_) {
        if (entry.second.get() == affector) return entry.second;
    }
    return SharedPtr<physics::IBodyAffector>(affector);
}

physics::IActor* Physical::getActor(const std::string& name) const { return findIn(actors_, name); }
physics::IBody* Physical::getBody(const std::string& name) const { return findIn(bodies_, name); }
physics::IJoint* Physical::getJoint(const std::string& name) const { return findIn(joints_, name); }

physics::IBodyAffector* Physical::getAffector(const std::string& name) const {
    const auto found = affectors_.find(name);
    return found == affectors_.end() ? nullptr : found->second.get();
}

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
    // The keys are plain pointers that own nothing, so an affector must outlive its entry here.
    for (const auto& entry : affectorTargets_) entry.first->applyTo(entry.second, value);
}

std::vector<const Movable*> Physical::getMovables() const {
    std::vector<const Movable*> movables;
    movables.reserve(actors_.size());
    for (const auto& entry : actors_) {
        if (entry.second != nullptr) movables.push_back(entry.second);
    }
    // std::unique drops only neighbouring duplicates, hence the sort. Actors P, Q, P under the
    // names a, b, c become P, P, Q and then P, Q; the result is in address order, not name order.
    std::sort(movables.begin(), movables.end());
    movables.erase(std::unique(movables.begin(), movables.end()), movables.end());
    return movables;
}

physics::IWorld* Physical::takeWorldOf(const void* object) {
    physics::IWorld* const* const world = worldOf_.find(object);
    if (world == nullptr) return nullptr;
    // Copied out before the erase, because `world` points into the map.
    physics::IWorld* const taken = *world;
    worldOf_.erase(object);
    return taken;
}

void Physical::destroyRecordedActors() {
    // An object recorded under several names is destroyed once, through the world noted when it
    // was recorded: the object itself may be gone already and is not read. Each world is handed
    // its actors together, in name order (a run of one world's after another's keeps that order).
    std::vector<physics::IActor*> run;
    physics::IWorld* runWorld = nullptr;
    // Passes the collected run to its world. The first call comes with an empty run while runWorld
    // is still null, and the check keeps that null from being used. With actors a and b of world
    // 1, c of world 2 and d of world 1, the worlds receive {a, b}, {c} and {d}.
    const auto handOver = [&run, &runWorld]() {
        if (!run.empty()) runWorld->destroyActors(run);
        run.clear();
    };
    for (const auto& entry : actors_) {
        physics::IWorld* const world = takeWorldOf(entry.second);
        if (world == nullptr) continue;
        if (world != runWorld) {
            handOver();
            runWorld = world;
        }
        run.push_back(entry.second);
    }
    // The loop hands over only on a change of world, so the last run is still waiting here.
    handOver();
}

void Physical::watch(const void* object, physics::IWorld* world) {
    if (world == nullptr) return;
    worldOf_.emplace(object, world);
    for (const auto& watched : worlds_) {
        if (watched.first == world) return;
    }
    // The slot captures `this`, so the connection is stored for the destructor to end.
    worlds_.emplace_back(world, world->subscribeToDestroyedSignal([this, world]() { worldDestroyed(world); }));
}

void Physical::worldDestroyed(physics::IWorld* world) {
    // Comes before any table is touched, so whoever hears the announcement can still look the
    // objects up. The log line is written only when the call returns false.
    if (!announceObjectsLost()) {
        logging::logger::instance().log(3, "model",
                                        "Physical: the physics world is going away before the component; its "
                                        "objects are forgotten");
    }
    // The objects still exist while the world announces its end, so asking them is safe.
    const auto ofWorld = [world](const physics::IBody* body) {
        // A body knows its world only through its actor. Null bodies and bodies without an actor
        // therefore stay recorded, while null actors and joints are dropped below.
        const physics::IActor* actor = body == nullptr ? nullptr : body->getActor();
        return actor != nullptr && actor->getWorld() == world;
    };
    forgetIf(actors_, [world](const physics::IActor* actor) { return actor == nullptr || actor->getWorld() == world; });
    forgetIf(joints_, [world](const physics::IJoint* joint) { return joint == nullptr || joint->getWorld() == world; });
    forgetIf(bodies_, ofWorld);
    // With the notes gone, takeWorldOf finds nothing for these objects and later destruction skips
    // them.
    worldOf_.eraseIf([world](const physics::IWorld* of) { return of == world; });
    const auto ofThisWorld = [world](const auto& made) { return made.first == world; };
    madeActors_.erase(std::remove_if(madeActors_.begin(), madeActors_.end(), ofThisWorld), madeActors_.end());
    madeJoints_.erase(std::remove_if(madeJoints_.begin(), madeJoints_.end(), ofThisWorld), madeJoints_.end());
    madeMaterials_.erase(std::remove_if(madeMaterials_.begin(), madeMaterials_.end(), ofThisWorld),
                         madeMaterials_.end());
    for (auto& target : affectorTargets_) {
        // Collected first, so that the group is not changed while it is being iterated. A group
        // left empty keeps its entry, and updateAffectors still visits it.
        std::vector<physics::IBody*> gone;
        for (physics::IBody* body : target.second) {
            if (ofWorld(body)) gone.push_back(body);
        }
        for (physics::IBody* body : gone) target.second -= body;
    }
    for (auto watched = worlds_.begin(); watched != worlds_.end(); ++watched) {
        if (watched->first != world) continue;
        watched->second.disconnect();
        // The erase invalidates the iterator, and watch keeps one entry per world, so the loop
        // stops here.
        worlds_.erase(watched);
        break;
    }
}

void Physical::keepMade(physics::IWorld& world, physics::IActor* staticActor) {
    if (staticActor == nullptr) return;
    madeActors_.emplace_back(&world, staticActor);
    // Watching matters even when nothing is recorded by name: the world's end must also clear the
    // made lists, or destroyWorldObjects would call into a dead world.
    watch(staticActor, &world);
}

void Physical::keepMade(physics::IWorld& world, physics::IJoint* joint) {
    if (joint == nullptr) return;
    madeJoints_.emplace_back(&world, joint);
    watch(joint, &world);
}

void Physical::keepMade(physics::IWorld& world, physics::IMaterial* material) {
    if (material == nullptr) return;
    madeMaterials_.emplace_back(&world, material);
    watch(material, &world);
}

void Physical::destroyWorldObjects() {
    stepConnection_.disconnect();
    // The target table is keyed by raw affector pointers, so it goes before the affectors are
    // released.
    affectorTargets_.clear();
    affectors_.clear();
    // Joints before the actors they join, so no joint is left on a freed actor. Every object goes
    // through the world noted when it was kept or recorded, each once.
    for (auto it = madeJoints_.rbegin(); it != madeJoints_.rend(); ++it) it->first->destroyJoint(it->second);
    for (const auto& entry : joints_) {
        physics::IWorld* const world = takeWorldOf(entry.second);
        if (world != nullptr) world->destroyJoint(entry.second);
    }
    destroyRecordedActors();
    for (auto it = madeActors_.rbegin(); it != madeActors_.rend(); ++it) it->first->destroyActor(it->second);
    // Materials go last, after the actors whose shapes may use them.
    for (auto it = madeMaterials_.rbegin(); it != madeMaterials_.rend(); ++it) it->first->destroyMaterial(it->second);
    madeJoints_.clear();
    joints_.clear();
    bodies_.clear();
    actors_.clear();
    madeActors_.clear();
    madeMaterials_.clear();
    // Drops the notes of the kept objects, which takeWorldOf did not collect. The subscriptions in
    // worlds_ stay, so the component can be filled again and the destructor then finds only what
    // was added since.
    worldOf_.clear();
}

void Physical::keepStepConnection(const Connection& connection) {
    // Ending the old connection first leaves one step slot, so a step does not apply the affectors
    // twice.
    stepConnection_.disconnect();
    stepConnection_ = connection;
}

}  // namespace model
}  // namespace ovra
