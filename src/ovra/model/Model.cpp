/*
 * Holds a model's components and the links that move their objects, and keeps the two consistent.
 * Links are made by the create functions, which all end in adoptLink(), or handed in through
 * addLink(). Whenever objects are about to go, through removal of a component, loss of its world,
 * destroyContents() or the destructor, the links using them are ended first, so that no link is
 * left with a pointer to a dead object.
 */
#include <ovra/base/Logger.h>
#include <ovra/base/UniqueName.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace ovra {
namespace model {

Model::Model() : uniqueId_(uniqueName::create("ovra.model_", "")) {}

Model::~Model() {
    // Nothing may update a link while the components whose objects it moves are destroyed, and a
    // link that outlives the model (the host's, or shared) must not keep objects that go with them.
    links_.unsubscribeAll();
    // Has to run in the destructor body, while both containers are still whole; members are
    // destroyed only after it.
    endLinksOfAllComponents();
}

void Model::endLinksOfAllComponents() {
    // Gathering every object costs as much as the model is large: only worth it when links remain.
    if (links_.numModelLinks() == 0) return;
    std::vector<const Movable*> objects;
    for (unsigned int i = 0; i < components_.numComponents(); ++i) {
        const ModelComponent* component = components_.getComponentByIndex(i);
        if (component == nullptr) continue;
        const std::vector<const Movable*> movables = component->getMovables();
        objects.insert(objects.end(), movables.begin(), movables.end());
    }
    // Appending one component's list after another leaves no overall order, so the sort gives
    // endLinksUsing() a single list in ascending address order.
    std::sort(objects.begin(), objects.end());
    links_.endLinksUsing(objects);
}

void Model::setName(const std::string& name) { name_ = name; }
const std::string& Model::getName() const { return name_; }
const std::string& Model::getUniqueId() const { return uniqueId_; }

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// "1 link" / "2 links"
std::string countOfLinks(std::size_t count) { return std::to_string(count) + (count == 1 ? " link" : " links"); }

}  // namespace

void Model::addComponent(ModelComponent* component) {
    watchComponent(component);
    components_.addComponent(component);
}

void Model::addComponent(ModelComponent* component, const std::string& tag) {
    watchComponent(component);
    components_.addComponent(component, tag);
}

// Has to run before the container takes the component: afterwards contains() would be true and the
// watch would be skipped. The same test keeps a component added twice from being watched twice.
void Model::watchComponent(ModelComponent* component) {
    if (component == nullptr || components_.contains(component)) return;
    component->watchedBy(this);
}

ModelComponent* Model::getComponentByTag(const std::string& tag) const { return components_.getComponentByTag(tag); }
unsigned int Model::numComponents() const { return components_.numComponents(); }
// A null or unknown component goes straight to the container, and no link is ended for it. For a
// held one, the tag is read and the links are ended before the removal, while the container still
// knows the component.
ModelComponent* Model::removeComponent(ModelComponent* component) {
    if (component == nullptr || !components_.contains(component)) return components_.removeComponent(component);
    const std::string tag = components_.getTagOf(component);
    const std::size_t ended = endLinksOf(*component);
    logging::logger& log = logging::logger::instance();
    // Tested before the message is built, so a muted level costs no string work; a removal that
    // ended no links logs nothing.
    if (ended > 0 && log.accepts(4)) {
        log.log(4, "model",
                "Model::removeComponent(): model " + quoted(name_) + " ended " + countOfLinks(ended) +
                    " that read or wrote objects of component " + quoted(tag));
    }
    return components_.removeComponent(component);
}

// Returns how many links ended. With no links in the model the component is not asked for its
// objects at all.
std::size_t Model::endLinksOf(const ModelComponent& component) {
    if (links_.numModelLinks() == 0) return 0;
    return links_.endLinksUsing(component.getMovables());
}

// The links are ended before the log level is looked at, so a muted log changes only the message,
// not the clean-up.
void Model::componentLosingObjects(const ModelComponent& component) {
    const std::size_t ended = endLinksOf(component);
    logging::logger& log = logging::logger::instance();
    if (!log.accepts(3)) return;
    std::string text = "Model: the world of component " + quoted(components_.getTagOf(&component)) + " of model " +
                       quoted(name_) + " is going away before the model; the component forgets its objects";
    if (ended > 0) text += " and " + countOfLinks(ended) + " that used them ended";
    log.log(3, "model", text);
}
const ModelComponentContainer& Model::getComponents() const { return components_; }

void Model::addLink(ModelLink* link) { links_.addModelLink(link); }
void Model::addLink(const SharedPtr<ModelLink>& link) { links_.addModelLink(link); }
void Model::removeLink(ModelLink* link) { links_.removeModelLink(link); }
const ModelLinkContainer& Model::getLinks() const { return links_; }

// The unnamed string is ignored: the result is a direct link whatever it says. createLinkOfType()
// is the one that chooses by type id.
ModelMovableLink* Model::createLink(Movable* source, Movable* target, const std::string&,
                                    physics::IWorld* interpolateOver) {
    return createDirectLink(source, target, interpolateOver);
}

ModelMovableLink* Model::createDirectLink(Movable* source, Movable* target, physics::IWorld* interpolateOver) {
    if (!source || !target) return nullptr;
    return adoptLink(std::make_shared<ModelMovableDirectLink>(), source, target, interpolateOver);
}

ModelMovableLink* Model::createWorldSpaceLink(Movable* source, Movable* target, physics::IWorld* interpolateOver) {
    if (!source || !target) return nullptr;
    return adoptLink(std::make_shared<ModelMovableWorldLink>(), source, target, interpolateOver);
}

// An unregistered id returns null before the registry is asked for a creator. A registered type
// that is not a ModelMovableLink fails the cast and also gives null, and nothing is added to the
// model.
ModelMovableLink* Model::createLinkOfType(Movable* source, Movable* target, const std::string& typeId,
                                          physics::IWorld* interpolateOver) {
    if (!source || !target || !ModelLink::getRegistry().isRegistered(typeId)) return nullptr;
    const SharedPtr<ModelLink> made = ModelLink::getRegistry().getCreator(typeId)->create();
    const SharedPtr<ModelMovableLink> link = std::dynamic_pointer_cast<ModelMovableLink>(made);
    return link ? adoptLink(link, source, target, interpolateOver) : nullptr;
}

// The container gets its own shared reference first, so the raw pointer returned stays valid after
// the caller's reference goes, for as long as the container or another owner keeps the link.
ModelMovableLink* Model::adoptLink(const SharedPtr<ModelMovableLink>& link, Movable* source, Movable* target,
                                   physics::IWorld* interpolateOver) {
    links_.addModelLink(SharedPtr<ModelLink>(link));
    link->setSource(source);
    // A direct target: the model hands out no connection for it, so it needs no signal.
    link->addTarget(target);
    if (interpolateOver) link->setInterpolation(*interpolateOver);
    return link.get();
}

void Model::destroyContents() {
    // No link may move an object while the objects go, and a link the host keeps forgets them first.
    links_.unsubscribeAll();
    endLinksOfAllComponents();
    links_.destroyAllModelLinks();
    // Goes from the last component to the first: with three, i runs 3, 2, 1 and the indices are 2,
    // 1, 0. Using i - 1 lets the unsigned counter stop at 0 without wrapping round. The container
    // is cleared only afterwards, since the loop still reads from it.
    for (unsigned int i = components_.numComponents(); i > 0; --i) {
        if (ModelComponent* component = components_.getComponentByIndex(i - 1)) component->destroyWorldObjects();
    }
    components_.clear();
}

void Model::reserveLinks(std::size_t count, const CentralControllerBase& controller) {
    links_.reserve(count, controller);
}

bool Model::subscribeLinkToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller) {
    return links_.subscribeToGraphicsUpdate(link, controller);
}

}  // namespace model
}  // namespace ovra
