#pragma once
// One game object: a named set of components and of links between them. The model owns its
// components, the links it makes and those given to it by shared pointer, and the subscriptions of
// its links to controllers: destroying it first ends those subscriptions and the links that use
// objects of its components, then destroys the components (last added first), then releases the
// other links. A link given by plain pointer stays the
// caller's. A link that reads or writes an object of a component ends before that object can go:
// when the component is removed, or when the component's world announces its end.
#include <ovra/base/SharedPtr.h>
#include <ovra/model/ModelComponentContainer.h>
#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {

class Movable;

namespace physics {
class IWorld;
}

namespace model {

class CentralControllerBase;
struct ModelComponent;
struct ModelLink;
struct ModelMovableLink;

class OVRA_MODEL_EXPORT Model {
public:
    // Draws the model's unique id from uniqueName::create("ovra.model_", "").
    Model();
    // Ends the links' subscriptions and the links that use the components' objects, destroys the
    // components (last added first), then releases the other links.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void setName(const std::string& name);
    const std::string& getName() const;
    const std::string& getUniqueId() const;

    // Takes ownership of the component; a component already held is not added again.
    void addComponent(ModelComponent* component);
    // Takes ownership of the component and tags it.
    void addComponent(ModelComponent* component, const std::string& tag);
    // The component tagged `tag`, or null.
    ModelComponent* getComponentByTag(const std::string& tag) const;
    unsigned int numComponents() const;
    // Ends the links that read or write objects of the component (one level-4 line says how many),
    // then removes and destroys it; returns the argument.
    ModelComponent* removeComponent(ModelComponent* component);
    // Index access and tags: the container itself.
    const ModelComponentContainer& getComponents() const;

    // Records the link without taking ownership: it stays the caller's, who keeps it alive while
    // the model holds it (a link owned by a shared pointer is forgotten when that owner lets it
    // go). Such a link cannot be subscribed through the model. Null and a link held are ignored.
    void addLink(ModelLink* link);
    // Shares ownership of the link, e.g. one made through the link registry; null is ignored, and
    // a link the model holds is shared from then on.
    void addLink(const SharedPtr<ModelLink>& link);
    // Ends the link's subscriptions and drops the model's share of it (destroying a link the model
    // owned alone); links of other models are ignored.
    void removeLink(ModelLink* link);
    // The model's links and their subscriptions.
    const ModelLinkContainer& getLinks() const;

    // Makes a link, owned by this model, that makes `target` follow `source` in local space; the
    // target takes the source's local pose at once. The type id is not consulted. With
    // `interpolateOver`, the link is interpolated over that physics world's steps: the target shows
    // the source between its poses at the start of the last step and now, by the step fraction of
    // the controller that updates it (CentralControllerBase::setStepFraction). Null when `source` or
    // `target` is null.
    ModelMovableLink* createLink(Movable* source, Movable* target, const std::string& typeId,
                                 physics::IWorld* interpolateOver = nullptr);
    // The same: a ModelMovableDirectLink.
    ModelMovableLink* createDirectLink(Movable* source, Movable* target, physics::IWorld* interpolateOver = nullptr);
    // The same with a ModelMovableWorldLink: the target follows the source's world-space pose.
    ModelMovableLink* createWorldSpaceLink(Movable* source, Movable* target,
                                           physics::IWorld* interpolateOver = nullptr);
    // The same with the kind the link registry makes under `typeId` ("ovra.movable_world" gives a
    // world link, a host's own movable link type its own class). Null when `source` or `target`
    // is null, or when `typeId` names no registered movable link type.
    ModelMovableLink* createLinkOfType(Movable* source, Movable* target, const std::string& typeId,
                                       physics::IWorld* interpolateOver = nullptr);

    // Updates `link`, one of this model's links, on every graphics update of `controller`, after
    // the model's links subscribed to it before. All of the model's links on one controller share
    // one subscription, which ends when the model is destroyed. False when the model neither owns
    // nor shares the link.
    bool subscribeLinkToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller);
    // Makes room for `count` more links subscribed to `controller` (once one link is): a reader that
    // knows how many it makes saves moving and rehashing the model's tables.
    void reserveLinks(std::size_t count, const CentralControllerBase& controller);

    // Ends and releases every link, has every component (last added first) take the objects made
    // for it out of their worlds (ModelComponent::destroyWorldObjects()), then destroys the
    // components. The model is left empty, with its name and id, to be used or dropped as any other.
    void destroyContents();

private:
    friend struct ModelComponent;  // tells the model of a component's loss (componentLosingObjects)
    // Ends the links that use objects of any component (they forget them and leave the model).
    void endLinksOfAllComponents();
    // Listens for the component losing its objects, unless it is null or held already.
    void watchComponent(ModelComponent* component);
    // Ends the links that use objects of `component`; the number ended.
    std::size_t endLinksOf(const ModelComponent& component);
    // The component's world is going away: its links end, with one level-3 line.
    void componentLosingObjects(const ModelComponent& component);
    ModelMovableLink* adoptLink(const SharedPtr<ModelMovableLink>& link, Movable* source, Movable* target,
                                physics::IWorld* interpolateOver);

    std::string name_;
    std::string uniqueId_;
    ModelLinkContainer links_;
    ModelComponentContainer components_;
};

}  // namespace model
}  // namespace ovra
