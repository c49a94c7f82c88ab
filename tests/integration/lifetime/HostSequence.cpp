/*
 * Runs random or replayed host calls against real models, worlds, a manager and a controller, and
 * compares the result with a plain record of what should be true. A command describes its effect
 * on HostState in apply and does the real work on HostSystem in act; Step::run then checks the two
 * against each other. Model ids tie both sides together: they come from HostState::nextId and key
 * the maps in HostSystem. The counters of nodes and actors in HostSystem are shared by the
 * commands, so one that makes, removes or abandons such objects must keep them in step. Commands
 * are drawn by nextCommand or read back by parseCommand from the lines showSequence prints.
 */
#include "integration/lifetime/HostSequence.h"

#include <ovra/base/Pose.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/model/ModelMovableLink.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace ovra {
namespace test {

using model::Graphical;
using model::ModelLink;
using model::ModelMovableLink;
using model::Physical;

// Returns a pointer into the models vector, so it is valid only until an entry is added or erased.
// An unknown id gives null, and with no models that is the answer for any id.
const HostState::ModelEntry* HostState::find(int id) const {
    for (const ModelEntry& entry : models) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Reuses the const search. Casting the const away is allowed because this overload runs on a
// HostState that is not const.
HostState::ModelEntry* HostState::find(int id) {
    return const_cast<ModelEntry*>(static_cast<const HostState&>(*this).find(id));
}

// Call this after clearing hostHolds or managerHolds: an entry that stays here is expected to be
// alive, and checkModels compares that with the real model's lifetime. Erasing moves entries, so
// references obtained from find must not be used afterwards.
void HostState::forgetUnheld() {
    models.erase(std::remove_if(models.begin(), models.end(),
                                [](const ModelEntry& entry) { return !entry.hostHolds && !entry.managerHolds; }),
                 models.end());
}

// ---- the system under test ----

HostSystem::HostSystem()
    : previousDirectories(data::dom::ResourceLocator::getDirectories()),
      graphicsWorld(std::make_unique<graphics::scenegraph::World>()),
      physicsWorld(std::make_unique<physics::ode::World>()),
      controller(std::make_unique<model::CentralControllerBase>()),
      manager(std::make_unique<model::ModelManager>()) {
    // The manager is given plain pointers while the unique_ptrs here keep ownership. Whoever
    // replaces or destroys one of the three must set the pointer again, as ToggleWorld and
    // ToggleController do.
    manager->setCreationContext_GraphicalWorld(graphicsWorld.get());
    manager->setCreationContext_PhysicalWorld(physicsWorld.get());
    manager->setCreationContext_CentralController(controller.get());
    // The directory is added before the load because ship.model is named without a path.
    // CreateModel relies on this one load for both of its templates, "ship" and "buoy".
    data::dom::ResourceLocator::addDirectory(OVRA_EXAMPLE_ASSETS_DIR);
    manager->loadTemplatesFromDotModel("ship.model");
}

// Host links go first, then the handles, then the manager, so models are released while any world
// and controller that still exist are alive; those members are destroyed after this body. The
// resource directories are static state shared with other tests, so the list saved at construction
// is put back.
HostSystem::~HostSystem() {
    hostLinks.clear();
    held.clear();
    manager.reset();
    data::dom::ResourceLocator::setDirectories(previousDirectories);
}

namespace {

// The distinct actors the live models record.
std::unordered_set<const Movable*> actorsRecorded(const std::map<int, std::weak_ptr<model::Model>>& made) {
    // A set, because one actor can be recorded under several names. After RecordTwice an actor has
    // two names but is still one object in the world, and must count as 1 for the comparison in
    // checkLinksAndCounts.
    std::unordered_set<const Movable*> actors;
    for (const auto& entry : made) {
        // The map holds weak pointers and keeps ids of models that are gone. Locking skips those
        // and keeps a live model alive while its components are read.
        const SharedPtr<model::Model> model = entry.second.lock();
        if (!model) continue;
        for (unsigned int i = 0; i < model->numComponents(); ++i) {
            const auto* physical = dynamic_cast<const Physical*>(model->getComponents().getComponentByIndex(i));
            if (physical == nullptr) continue;
            for (const Movable* actor : physical->getMovables()) actors.insert(actor);
        }
    }
    return actors;
}

}  // namespace

std::size_t HostSystem::recordedActors() const { return actorsRecorded(made).size(); }

void HostSystem::check(const HostState& expected) const {
    checkModels(expected);
    checkLinksAndCounts();
}

void HostSystem::checkModels(const HostState& expected) const {
    // Ids are not removed from made, so this works in both directions: a model that should be gone
    // but is still owned somewhere fails, and so does one that died while the host or the manager
    // should hold it.
    for (const auto& entry : made) RC_ASSERT(static_cast<bool>(!entry.second.expired() == (expected.find(entry.first) != nullptr)));
    std::set<std::string> managerNames;
    for (const HostState::ModelEntry& entry : expected.models) {
        // An expected id must have been stored by CreateModel::act, otherwise at() throws. The
        // assertion on the next line also guards the uses of the pointer below.
        const SharedPtr<model::Model> model = made.at(entry.id).lock();
        RC_ASSERT(static_cast<bool>(model));
        RC_ASSERT(model->getName() == entry.name);
        RC_ASSERT(held.count(entry.id) == (entry.hostHolds ? 1u : 0u));
        RC_ASSERT(model->numComponents() == entry.components.size());
        for (const auto& component : entry.components) {
            const model::ModelComponent* tagged = model->getComponentByTag(component.first);
            RC_ASSERT(static_cast<bool>(tagged));
            // Checked in one direction: a component whose world was destroyed must record no
            // movables, while one expected to have objects is not required here to list some.
            // Commands that need an object assert that firstMovable finds one.
            if (!component.second.hasObjects) RC_ASSERT(tagged->getMovables().empty());
        }
        // No name is taken twice in the manager.
        if (entry.managerHolds) RC_ASSERT(managerNames.insert(entry.name).second);
    }
    // Both sets come from the expected state, so this keeps its two records of the manager's
    // contents in agreement. An apply that changes managerHolds must change managerNames too.
    RC_ASSERT(managerNames == expected.managerNames);
    RC_ASSERT(hostLinks.size() == expected.hostLinks);
}

// Collects the objects of the worlds that exist, then looks up what components and links refer to.
// A destroyed world adds nothing to the set, so an object of it that is still recorded anywhere
// fails the lookup.
void HostSystem::checkLinksAndCounts() const {
    std::unordered_set<const Movable*> inWorlds;
    if (physicsWorld) {
        for (const physics::IActor* actor : physicsWorld->getActors()) inWorlds.insert(actor);
    }
    if (graphicsWorld) {
        for (std::size_t i = 0; i < graphicsWorld->numSceneNodes(); ++i) {
            const graphics::ISceneNode* node = graphicsWorld->sceneNodeAt(i);
            inWorlds.insert(node);
        }
    }
    // Every object a live component records is alive in its world, and every link of a live model
    // reads and writes only objects of that model's components.
    std::unordered_set<const Movable*> ofLiveModels;
    for (const auto& entry : made) {
        const SharedPtr<model::Model> model = entry.second.lock();
        if (!model) continue;
        // Kept per model, so that a link of one model reaching an object of another fails even
        // when both models are alive. Host links are compared with the union of these sets, since
        // they may refer to any live model.
        std::unordered_set<const Movable*> ofModel;
        for (unsigned int i = 0; i < model->numComponents(); ++i) {
            const model::ModelComponent* component = model->getComponents().getComponentByIndex(i);
            for (const Movable* object : component->getMovables()) {
                // The check compares addresses and does not follow the pointer, so a stale pointer
                // is reported as a failed assertion.
                RC_ASSERT(inWorlds.count(object) == 1u);
                ofModel.insert(object);
            }
        }
        for (std::size_t i = 0; i < model->getLinks().numModelLinks(); ++i) {
            for (const Movable* object : model->getLinks().getModelLink(i)->getObjects()) {
                RC_ASSERT(ofModel.count(object) == 1u);
            }
        }
        ofLiveModels.insert(ofModel.begin(), ofModel.end());
    }
    for (const SharedPtr<ModelLink>& link : hostLinks) {
        // A host link may outlive its model. It passes then only if it no longer lists the objects
        // of that model; a link with no objects passes.
        for (const Movable* object : link->getObjects()) RC_ASSERT(ofLiveModels.count(object) == 1u);
    }
    // Each world holds what the live models record plus what the models leave to it.
    if (physicsWorld) RC_ASSERT(physicsWorld->getActors().size() == recordedActors() + actorsLeftToWorld);
    // Nodes are compared with a running count, not with what components record. When a model dies
    // with its last holder, or a component is removed, nodesMade is left unchanged, so those nodes
    // are expected to stay in the world. DestroyModel is the command that lowers the count, and
    // ToggleWorld resets it.
    if (graphicsWorld) RC_ASSERT(graphicsWorld->numSceneNodes() == nodesMade);
}

namespace {

// ---- commands ----

// A command's arguments, read from or printed to one line.
using Words = std::vector<std::string>;

// The upper bound of inRange is exclusive and an empty range cannot be drawn from, hence the early
// return. The -1 finds no entry, so the preconditions of commands that need a model refuse it.
int pickModel(const HostState& state) {
    if (state.models.empty()) return -1;
    return state.models[*rc::gen::inRange<std::size_t>(0, state.models.size())].id;
}

std::string pickTag(const HostState& state, int id) {
    const HostState::ModelEntry* entry = state.find(id);
    // "-" is a visible word, so a printed command keeps its number of words. It matches no tag
    // made here ("visual", "physics" or "extra" with a number), so preconditions refuse it.
    if (entry == nullptr || entry->components.empty()) return "-";
    std::vector<std::string> tags;
    for (const auto& component : entry->components) tags.push_back(component.first);
    return tags[*rc::gen::inRange<std::size_t>(0, tags.size())];
}

// The first movable, by name, of the component tagged `tag`; null when it has none.
Movable* firstMovable(const model::Model& model, const std::string& tag) {
    // An unknown tag may leave this null; dynamic_cast then gives null as well, both branches are
    // skipped and the result is null.
    model::ModelComponent* component = model.getComponentByTag(tag);
    if (auto* graphical = dynamic_cast<Graphical*>(component)) {
        for (const auto& entry : graphical->sceneNodes) {
            if (entry.second.first != nullptr) return entry.second.first;
        }
    }
    if (auto* physical = dynamic_cast<Physical*>(component)) {
        for (const auto& entry : physical->getActors()) {
            if (entry.second != nullptr) return entry.second;
        }
    }
    return nullptr;
}

// Answers from the expected state because preconditions are decided while a sequence is generated,
// when there is no HostSystem yet. An unknown id or tag counts as having no objects.
bool hasObjects(const HostState& state, int id, const std::string& tag) {
    const HostState::ModelEntry* entry = state.find(id);
    if (entry == nullptr) return false;
    const auto component = entry->components.find(tag);
    return component != entry->components.end() && component->second.hasObjects;
}

// Every command checks the invariants against the state it leaves.
struct Step : HostCommand {
    // act receives the state from before the command, and nextState applies the command to a copy
    // of it. So act and apply start from the same nextId and nextTag and arrive at the same ids
    // and names without passing them on. A failed assertion in act skips the check.
    void run(const HostState& s0, HostSystem& sut) const override {
        act(s0, sut);
        sut.check(nextState(s0));
    }
    virtual void act(const HostState& s0, HostSystem& sut) const = 0;
};

// Makes a model from a template, under a new name or, now and then, a name used before.
struct CreateModel : Step {
    std::string templateName;
    std::string name;
    int x = 0;  // the model is placed at (x, 0, 0) when not 0

    explicit CreateModel(const HostState& state) {
        templateName = *rc::gen::inRange(0, 2) == 0 ? "ship" : "buoy";
        // Once a name has been used, about one draw in four takes an old one. namesUsed also keeps
        // names of models that are gone, so both outcomes occur: the name is still taken and
        // creation is refused, or it is free again.
        const bool reuse = !state.namesUsed.empty() && *rc::gen::inRange(0, 4) == 0;
        if (reuse) {
            const std::vector<std::string> used(state.namesUsed.begin(), state.namesUsed.end());
            name = used[*rc::gen::inRange<std::size_t>(0, used.size())];
        } else {
            // nextId grows even when creation is refused, so a fresh name does not repeat: with
            // nextId 7 the name is m7, and the next fresh one is m8 or later.
            name = "m" + std::to_string(state.nextId);
        }
        // Draws -2 to 2 and gives -12, -6, 0, 6 or 12. Zero also selects the overload without a
        // pose in act, so both ways of creating are used.
        x = *rc::gen::inRange(-2, 3) * 6;
    }
    // show leaves x out when it is 0, so a line with three words means 0.
    explicit CreateModel(const Words& words)
        : templateName(words.at(1)), name(words.at(2)), x(words.size() > 3 ? std::stoi(words.at(3)) : 0) {}

    void apply(HostState& state) const override {
        // The id is used up before the test for a taken name, so a refused creation leaves a gap
        // in the ids but cannot cause one to be used twice.
        const int id = state.nextId++;
        state.namesUsed.insert(name);
        if (state.managerNames.count(name)) return;
        HostState::ModelEntry entry{id, name, true, true, {}, false};
        // A component is expected only for a world that exists now. Making the missing world later
        // does not add the component to this model.
        if (state.graphicsWorld) entry.components["visual"] = {'g', true};
        if (state.physicsWorld) entry.components["physics"] = {'p', true};
        state.models.push_back(entry);
        state.managerNames.insert(name);
    }
    void act(const HostState& s0, HostSystem& sut) const override {
        const std::size_t actorsBefore = sut.physicsWorld ? sut.physicsWorld->getActors().size() : 0;
        // Taken before the creation, like the other two counts, because the new model's share is
        // worked out below as a difference.
        const std::size_t recordedBefore = sut.recordedActors();
        const std::size_t nodesBefore = sut.graphicsWorld ? sut.graphicsWorld->numSceneNodes() : 0;
        const Pose pose(Vector3(static_cast<float>(x), 0.0f, 0.0f), Quaternion::kIdentity);
        SharedPtr<model::Model> model = x == 0 ? sut.manager->createModelFromTemplate(name, templateName)
                                               : sut.manager->createModelFromTemplate(name, templateName, pose);
        // Creation must fail for a name the manager holds and must succeed for any other. After
        // the expected refusal there is nothing to record.
        RC_ASSERT(static_cast<bool>(model) == (s0.managerNames.count(name) == 0));
        if (!model) return;
        // s0 is the state before apply, so its nextId is the id apply gives this model. The entry
        // in made must exist before recordedActors is called again below, since that function
        // looks for models there.
        sut.made[s0.nextId] = model;
        sut.held[s0.nextId] = model;
        if (sut.physicsWorld) {
            const std::size_t actorsMade = sut.physicsWorld->getActors().size() - actorsBefore;
            // Actors that appeared in the world but are recorded by no component. If the world
            // gained 5 actors and the recorded ones rose by 3, then 2 are left to the world; they
            // are stored per model so that DestroyModel can take them off again.
            const std::size_t left = actorsMade - (sut.recordedActors() - recordedBefore);
            sut.actorsLeftToWorld += left;
            sut.actorsLeftBy[s0.nextId] = left;
        }
        if (sut.graphicsWorld) {
            const std::size_t nodes = sut.graphicsWorld->numSceneNodes() - nodesBefore;
            sut.nodesMade += nodes;
            sut.nodesMadeBy[s0.nextId] = nodes;
        }
    }
    void show(std::ostream& out) const override {
        out << "CreateModel " << templateName << ' ' << name;
        if (x != 0) out << ' ' << x;
    }
};

// The host lets go of its handle on a model.
struct DropHandle : Step {
    int id;
    explicit DropHandle(const HostState& state) : id(pickModel(state)) {}
    explicit DropHandle(const Words& words) : id(std::stoi(words.at(1))) {}

    // The model drawn may already have lost its handle, and shrinking can remove the command that
    // made it. The null test comes first, and apply relies on this check when it uses find without
    // testing the result.
    void checkPreconditions(const HostState& state) const override {
        RC_PRE(static_cast<bool>(state.find(id) != nullptr && state.find(id)->hostHolds));
    }
    void apply(HostState& state) const override {
        // The entry disappears only if the manager has let go too, through Clear or DestroyModel.
        // Otherwise the real model must survive the loss of the handle.
        state.find(id)->hostHolds = false;
        state.forgetUnheld();
    }
    void act(const HostState&, HostSystem& sut) const override { sut.held.erase(id); }
    void show(std::ostream& out) const override { out << "DropHandle " << id; }
};

// The manager takes a model out of itself and out of the worlds; handles still held see it empty.
struct DestroyModel : Step {
    int id;
    explicit DestroyModel(const HostState& state) : id(pickModel(state)) {}
    explicit DestroyModel(const Words& words) : id(std::stoi(words.at(1))) {}

    void checkPreconditions(const HostState& state) const override {
        RC_PRE(static_cast<bool>(state.find(id) != nullptr && state.find(id)->managerHolds));
    }
    // entry refers into the vector, so its name is used before forgetUnheld may erase it. Clearing
    // the components makes check expect an empty model behind a handle that is still held, and
    // destroyed stops AddComponent from filling it again.
    void apply(HostState& state) const override {
        HostState::ModelEntry& entry = *state.find(id);
        entry.managerHolds = false;
        entry.destroyed = true;
        entry.components.clear();
        state.managerNames.erase(entry.name);
        state.forgetUnheld();
    }
    void act(const HostState& s0, HostSystem& sut) const override {
        RC_ASSERT(sut.manager->destroyModel(s0.find(id)->name));
        // operator[] gives 0 when the id has no entry, which happens after RemoveComponent or
        // ToggleWorld erased it. With 4 nodes noted for the model the expected total falls by 4;
        // with no entry it stays as it is.
        sut.nodesMade -= sut.nodesMadeBy[id];
        sut.actorsLeftToWorld -= sut.actorsLeftBy[id];
        sut.nodesMadeBy.erase(id);
        sut.actorsLeftBy.erase(id);
    }
    void show(std::ostream& out) const override { out << "DestroyModel " << id; }
};

// The manager lets go of every model.
struct Clear : Step {
    explicit Clear(const HostState&) {}
    explicit Clear(const Words&) {}

    // Unlike DestroyModel, this leaves components in place: a model the host still holds must keep
    // its objects and can be extended further. Nodes of models that die here stay in nodesMade and
    // are expected to remain in the world.
    void apply(HostState& state) const override {
        for (HostState::ModelEntry& entry : state.models) entry.managerHolds = false;
        state.managerNames.clear();
        state.forgetUnheld();
    }
    void act(const HostState&, HostSystem& sut) const override { sut.manager->clear(); }
    void show(std::ostream& out) const override { out << "Clear"; }
};

struct RemoveComponent : Step {
    int id;
    std::string tag;
    // Members are initialized in the order they are declared, so id must stay declared before tag:
    // pickTag reads it.
    explicit RemoveComponent(const HostState& state) : id(pickModel(state)), tag(pickTag(state, id)) {}
    explicit RemoveComponent(const Words& words) : id(std::stoi(words.at(1))), tag(words.at(2)) {}

    void checkPreconditions(const HostState& state) const override {
        const HostState::ModelEntry* entry = state.find(id);
        // The host's handle is required because act reaches the model through held. The manager
        // may have let go of it already.
        RC_PRE(static_cast<bool>(entry != nullptr && entry->hostHolds && entry->components.count(tag) == 1u));
    }
    void apply(HostState& state) const override { state.find(id)->components.erase(tag); }
    void act(const HostState&, HostSystem& sut) const override {
        model::Model& model = *sut.held.at(id);
        model.removeComponent(model.getComponentByTag(tag));
        // What the component's file left to the world stays there: destroyModel no longer reaches it.
        if (tag == "physics") sut.actorsLeftBy.erase(id);
        // nodesMade itself is not lowered. Only the model's share is forgotten, so a later
        // DestroyModel subtracts 0 for it. The "extra" components need no such step, because their
        // nodes were never entered in nodesMadeBy.
        if (tag == "visual") sut.nodesMadeBy.erase(id);
    }
    void show(std::ostream& out) const override { out << "RemoveComponent " << id << ' ' << tag; }
};

// The host adds a component of its own making: a Graphical with one new node, or a Physical with
// one new actor and an affector.
struct AddComponent : Step {
    int id;
    char world;
    explicit AddComponent(const HostState& state) : id(pickModel(state)), world((*rc::gen::inRange(0, 2) == 0 ? 'g' : 'p')) {}
    explicit AddComponent(const Words& words) : id(std::stoi(words.at(1))), world(words.at(2).at(0)) {}

    void checkPreconditions(const HostState& state) const override {
        const HostState::ModelEntry* entry = state.find(id);
        // A destroyed model is refused even while a handle remains. The world is required as well,
        // since act creates the object through its pointer.
        RC_PRE(static_cast<bool>(entry != nullptr && entry->hostHolds && !entry->destroyed));
        const bool worldExists = world == 'g' ? state.graphicsWorld : state.physicsWorld;
        RC_PRE(static_cast<bool>(worldExists));
    }
    void apply(HostState& state) const override {
        // The number makes the tag unique across models, and RecordTwice advances the same
        // counter. With nextTag 3 the tag is extra3 here and in act, which builds it from the
        // state before this increment.
        state.find(id)->components["extra" + std::to_string(state.nextTag++)] = {world, true};
    }
    void act(const HostState& s0, HostSystem& sut) const override {
        const std::string tag = "extra" + std::to_string(s0.nextTag);
        model::Model& model = *sut.held.at(id);
        if (world == 'g') {
            auto* graphical = new Graphical();
            graphical->setWorld(sut.graphicsWorld.get());
            graphical->addSceneNode(sut.graphicsWorld->createSceneNode(tag), tag, true);
            // Counted in the total but not in nodesMadeBy, so after DestroyModel this node is
            // still expected in the world. The actor in the other branch needs no counter: its
            // Physical records it, and recordedActors finds it there.
            ++sut.nodesMade;
            model.addComponent(graphical, tag);
        } else {
            // Applies nothing, so stepping the world is not affected. It is there to give the
            // component an affector with a target.
            struct Push : physics::IBodyAffector {
                void applyTo(const physics::BodyGroup&, float) override {}
            };
            auto* physical = new Physical();
            physics::IActor* actor = sut.physicsWorld->createActor(physics::ActorType::Dynamic);
            physical->addActor(actor, tag);
            physical->addAffector(new Push(), "push");
            physical->addAffectorTargetActor(physical->getAffector("push"), tag);
            model.addComponent(physical, tag);
        }
    }
    void show(std::ostream& out) const override { out << "AddComponent " << id << ' ' << world; }
};

// Links the first movable of one component to that of another, in one of the ways a host can:
// 0 made by the model, 1 made in world space, 2 from the registry and shared with the model,
// 3 from the registry, given to the model by plain pointer. 2 and 3 stay held by the host.
struct CreateLink : Step {
    int id;
    std::string source;
    std::string target;
    int how;
    // Source and target are drawn independently and may be the same tag, which links an object to
    // itself.
    explicit CreateLink(const HostState& state)
        : id(pickModel(state)), source(pickTag(state, id)), target(pickTag(state, id)), how(*rc::gen::inRange(0, 4)) {}
    explicit CreateLink(const Words& words)
        : id(std::stoi(words.at(1))), source(words.at(2)), target(words.at(3)), how(std::stoi(words.at(4))) {}

    // Used by both apply and act, so that the expected number of host links and the real list
    // change for the same values of how.
    bool heldByHost() const { return how >= 2; }
    void checkPreconditions(const HostState& state) const override {
        const HostState::ModelEntry* entry = state.find(id);
        RC_PRE(static_cast<bool>(entry != nullptr && entry->hostHolds));
        // A component keeps its tag after its world is destroyed but has no object to link, so
        // finding the tag is not enough.
        RC_PRE(static_cast<bool>(hasObjects(state, id, source) && hasObjects(state, id, target)));
    }
    void apply(HostState& state) const override {
        if (heldByHost()) ++state.hostLinks;
    }
    void act(const HostState&, HostSystem& sut) const override {
        model::Model& model = *sut.held.at(id);
        Movable* from = firstMovable(model, source);
        Movable* to = firstMovable(model, target);
        RC_ASSERT(from && to);
        if (!heldByHost()) {
            ModelMovableLink* link = how == 0 ? model.createDirectLink(from, to) : model.createWorldSpaceLink(from, to);
            RC_ASSERT(static_cast<bool>(link));
            // With no controller the link is still made but not subscribed, and a controller made
            // later does not pick it up here.
            if (sut.controller) RC_ASSERT(model.subscribeLinkToGraphicsUpdate(link, *sut.controller));
            return;
        }
        SharedPtr<ModelLink> link = templates::create<ModelLink>("ovra.movable");
        auto* movable = dynamic_cast<ModelMovableLink*>(link.get());
        movable->setSource(from);
        movable->subscribeToPositionChanged(to);
        movable->subscribeToOrientationChanged(to);
        if (how == 2) {
            model.addLink(link);
            if (sut.controller) RC_ASSERT(model.subscribeLinkToGraphicsUpdate(movable, *sut.controller));
        } else {
            // No subscription to the controller is made in this case. The link is moved by Frame,
            // which updates the links in hostLinks, for as long as the host holds it.
            model.addLink(link.get());
        }
        sut.hostLinks.push_back(link);
    }
    void show(std::ostream& out) const override {
        out << "CreateLink " << id << ' ' << source << ' ' << target << ' ' << how;
    }
};

// The host drops one of the links it holds.
struct DropHostLink : Step {
    std::size_t index;
    // With no links the range would be empty, so the index is set to 0 without a draw; the
    // precondition then refuses it, as 0 is not below 0.
    explicit DropHostLink(const HostState& state)
        : index(state.hostLinks == 0 ? 0 : *rc::gen::inRange<std::size_t>(0, state.hostLinks)) {}
    explicit DropHostLink(const Words& words) : index(std::stoul(words.at(1))) {}

    void checkPreconditions(const HostState& state) const override { RC_PRE(index < state.hostLinks); }
    // The one place where the expected count falls. Destroying a model or a world leaves host
    // links in the list, so they can outlive what they linked.
    void apply(HostState& state) const override { --state.hostLinks; }
    void act(const HostState&, HostSystem& sut) const override {
        sut.hostLinks.erase(sut.hostLinks.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void show(std::ostream& out) const override { out << "DropHostLink " << index; }
};

// A frame: the host updates its own links, steps physics and triggers both controller signals.
struct Frame : Step {
    explicit Frame(const HostState&) {}
    explicit Frame(const Words&) {}
    // There is no apply, so the expected state is unchanged and the check confirms that a frame
    // creates and removes nothing. Host links are updated even when their model or world is gone,
    // and missing worlds or a missing controller are skipped.
    void act(const HostState&, HostSystem& sut) const override {
        for (const SharedPtr<ModelLink>& link : sut.hostLinks) {
            if (auto* movable = dynamic_cast<ModelMovableLink*>(link.get())) movable->update(0, 0.0f);
        }
        if (sut.physicsWorld) sut.physicsWorld->step(1.0f / 60.0f);
        if (!sut.controller) return;
        sut.controller->triggerPhysicsUpdateSignal(1.0f / 60.0f);
        sut.controller->triggerGraphicsUpdateSignal(0, 1.0f / 60.0f);
    }
    void show(std::ostream& out) const override { out << "Frame"; }
};

// Destroys the controller, or makes a new one; the manager is pointed at what there is.
struct ToggleController : Step {
    explicit ToggleController(const HostState&) {}
    explicit ToggleController(const Words&) {}
    void apply(HostState& state) const override { state.controller = !state.controller; }
    // Links subscribed to the old controller live on without it, and later frames and drops
    // exercise them. The manager's pointer is set in both cases, since get() returns null after
    // the reset and the old address must not be used for new models.
    void act(const HostState&, HostSystem& sut) const override {
        if (sut.controller) {
            sut.controller.reset();
        } else {
            sut.controller = std::make_unique<model::CentralControllerBase>();
        }
        sut.manager->setCreationContext_CentralController(sut.controller.get());
    }
    void show(std::ostream& out) const override { out << "ToggleController"; }
};

// Destroys a world while models still use it, or makes a new one.
struct ToggleWorld : Step {
    char world;
    explicit ToggleWorld(const HostState&) : world((*rc::gen::inRange(0, 2) == 0 ? 'g' : 'p')) {}
    explicit ToggleWorld(const Words& words) : world(words.at(1).at(0)) {}

    void apply(HostState& state) const override {
        // A reference, so the flip at the end changes the right flag. Objects are marked as gone
        // only when the world is destroyed; making a new world does not bring them back. A
        // "visual" that lost its nodes stays empty, while a model created afterwards has a filled
        // one.
        bool& exists = world == 'g' ? state.graphicsWorld : state.physicsWorld;
        if (exists) {
            for (HostState::ModelEntry& entry : state.models) {
                for (auto& component : entry.components) {
                    if (component.second.world == world) component.second.hasObjects = false;
                }
            }
        }
        exists = !exists;
    }
    void act(const HostState&, HostSystem& sut) const override {
        if (world == 'g') {
            if (sut.graphicsWorld) {
                sut.graphicsWorld.reset();
            } else {
                sut.graphicsWorld = std::make_unique<graphics::scenegraph::World>();
            }
            // Correct in both directions, since a missing world and a new one both hold no nodes.
            // The shares per model must go as well: otherwise a later DestroyModel would subtract
            // nodes of the old world from the count for the new one and the unsigned total could
            // wrap.
            sut.nodesMade = 0;
            sut.nodesMadeBy.clear();
            sut.manager->setCreationContext_GraphicalWorld(sut.graphicsWorld.get());
        } else {
            if (sut.physicsWorld) {
                sut.physicsWorld.reset();
            } else {
                sut.physicsWorld = std::make_unique<physics::ode::World>();
            }
            // The same reset for actors left to the world. Recorded actors need none, because they
            // are counted afresh from the live components at each check.
            sut.actorsLeftToWorld = 0;
            sut.actorsLeftBy.clear();
            sut.manager->setCreationContext_PhysicalWorld(sut.physicsWorld.get());
        }
    }
    void show(std::ostream& out) const override { out << "ToggleWorld " << world; }
};

// Records a component's first object again under a second name, and for a Physical also an
// affector twice under the same name and once under another.
struct RecordTwice : Step {
    int id;
    std::string tag;
    explicit RecordTwice(const HostState& state) : id(pickModel(state)), tag(pickTag(state, id)) {}
    explicit RecordTwice(const Words& words) : id(std::stoi(words.at(1))), tag(words.at(2)) {}

    void checkPreconditions(const HostState& state) const override {
        const HostState::ModelEntry* entry = state.find(id);
        // hasObjects is required because act records an existing object again; a component emptied
        // by ToggleWorld has none to offer.
        RC_PRE(static_cast<bool>(entry != nullptr && entry->hostHolds && hasObjects(state, id, tag)));
    }
    // A name of its own each time: an affector under a name taken by another is deleted at once.
    void apply(HostState& state) const override { ++state.nextTag; }
    // Apart from nextTag the expected state does not change, so a second name for the same node or
    // actor must not alter the number of objects in the worlds.
    void act(const HostState& s0, HostSystem& sut) const override {
        const std::string again = "again" + std::to_string(s0.nextTag);
        model::Model& model = *sut.held.at(id);
        Movable* object = firstMovable(model, tag);
        RC_ASSERT(static_cast<bool>(object));
        if (auto* graphical = dynamic_cast<Graphical*>(model.getComponentByTag(tag))) {
            graphical->addSceneNode(dynamic_cast<graphics::ISceneNode*>(object), again, false);
        }
        if (auto* physical = dynamic_cast<Physical*>(model.getComponentByTag(tag))) {
            struct Drag : physics::IBodyAffector {
                void applyTo(const physics::BodyGroup&, float) override {}
            };
            physical->addActor(dynamic_cast<physics::IActor*>(object), again);
            // One affector is handed over three times under two names, for example again5 twice
            // and again5b once. check looks at movables and not at affectors, so deleting it more
            // than once would show as a crash or a sanitizer report, not as a failed assertion.
            auto* drag = new Drag();
            physical->addAffector(drag, again);
            physical->addAffector(drag, again);
            physical->addAffector(drag, again + "b");
        }
    }
    void show(std::ostream& out) const override { out << "RecordTwice " << id << ' ' << tag; }
};

// Clears the manager's file cache (0), switches it off (1) or on (2): models made later are the
// same either way.
struct TouchFileCache : Step {
    int how;
    explicit TouchFileCache(const HostState&) : how(*rc::gen::inRange(0, 3)) {}
    explicit TouchFileCache(const Words& words) : how(std::stoi(words.at(1))) {}
    // The expected state has no notion of the cache, so CreateModel keeps the same expectations
    // whatever was done here. Switching to the setting already in force is allowed.
    void act(const HostState&, HostSystem& sut) const override {
        if (how == 0) {
            sut.manager->clearFileCache();
            RC_ASSERT(sut.manager->getFileCacheSize() == 0u);
        } else {
            sut.manager->setFileCacheEnabled(how == 2);
            RC_ASSERT(sut.manager->isFileCacheEnabled() == (how == 2));
        }
    }
    void show(std::ostream& out) const override { out << "TouchFileCache " << how; }
};

// Builds a command from a split line. The first word is the command's name, so arguments start at
// index 1. A line with too few words makes at() throw, and a word that is not a number makes
// std::stoi or std::stoul throw.
template <class Command>
HostCommandPtr read(const Words& words) {
    return std::make_shared<const Command>(words);
}

}  // namespace

rc::Gen<HostCommandPtr> nextCommand(const HostState& state) {
    using rc::state::gen::execOneOfWithArgs;
    // With no models, commands that need one would be refused by their preconditions, so they are
    // left out. A type listed twice is drawn twice as often: CreateModel has 2 chances in 7 here,
    // while Frame and CreateLink have 2 in 15 each in the list below.
    if (state.models.empty()) {
        return execOneOfWithArgs<CreateModel, CreateModel, Clear, Frame, ToggleController, ToggleWorld,
                                 TouchFileCache>()(state);
    }
    return execOneOfWithArgs<CreateModel, DropHandle, DestroyModel, Clear, RemoveComponent, AddComponent, CreateLink, CreateLink,
                             DropHostLink, Frame, Frame, ToggleController, ToggleWorld, RecordTwice,
                             TouchFileCache>()(state);
}

// Gives null for a blank line, a line starting with '#' and an unknown command name. The replay
// test skips null results, so a kept file may carry comments.
HostCommandPtr parseCommand(const std::string& line) {
    std::istringstream in(line);
    const Words words{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
    // The test for no words must come first, as front() needs an element. Words read from the
    // stream are not empty, so looking at the first character is valid.
    if (words.empty() || words.front().front() == '#') return nullptr;
    // The keys must equal the first word each show prints, or a written sequence cannot be
    // replayed. A new command needs an entry here as well as in nextCommand.
    static const std::map<std::string, std::function<HostCommandPtr(const Words&)>> readers{
        {"CreateModel", read<CreateModel>},   {"DropHandle", read<DropHandle>},
        {"DestroyModel", read<DestroyModel>},
        {"Clear", read<Clear>},               {"RemoveComponent", read<RemoveComponent>},
        {"AddComponent", read<AddComponent>}, {"CreateLink", read<CreateLink>},
        {"DropHostLink", read<DropHostLink>}, {"Frame", read<Frame>},
        {"ToggleController", read<ToggleController>}, {"ToggleWorld", read<ToggleWorld>},
        {"RecordTwice", read<RecordTwice>},   {"TouchFileCache", read<TouchFileCache>},
    };
    const auto reader = readers.find(words.front());
    return reader == readers.end() ? nullptr : reader->second(words);
}

// Prints one command per line in the form parseCommand reads, such as "CreateLink 0 visual physics
// 2", so a failing sequence can be stored and replayed without editing.
std::string showSequence(const std::vector<HostCommandPtr>& commands) {
    std::ostringstream out;
    for (const HostCommandPtr& command : commands) {
        command->show(out);
        out << '\n';
    }
    return out.str();
}

}  // namespace test
}  // namespace ovra
