#include <ovra/base/UniqueName.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>

#include <memory>

namespace ovra {
namespace model {

Model::Model() : uniqueId_(uniqueName::create("ovra.model_", "")) {}

Model::~Model() {
    // Nothing may update a link while the components whose objects it moves are destroyed.
    links_.unsubscribeAll();
}

void Model::setName(const std::string& name) { name_ = name; }
const std::string& Model::getName() const { return name_; }
const std::string& Model::getUniqueId() const { return uniqueId_; }

void Model::addComponent(ModelComponent* component) { components_.addComponent(component); }
void Model::addComponent(ModelComponent* component, const std::string& tag) {
    components_.addComponent(component, tag);
}
ModelComponent* Model::getComponentByTag(const std::string& tag) const { return components_.getComponentByTag(tag); }
unsigned int Model::numComponents() const { return components_.numComponents(); }
ModelComponent* Model::removeComponent(ModelComponent* component) { return components_.removeComponent(component); }
const ModelComponentContainer& Model::getComponents() const { return components_; }

void Model::addLink(ModelLink* link) { links_.addModelLink(link); }
void Model::addLink(const SharedPtr<ModelLink>& link) { links_.addModelLink(link); }
void Model::removeLink(ModelLink* link) { links_.removeModelLink(link); }
const ModelLinkContainer& Model::getLinks() const { return links_; }

ModelMovableLink* Model::createLink(Movable* source, Movable* target, const std::string&) {
    return createDirectLink(source, target);
}

ModelMovableLink* Model::createDirectLink(Movable* source, Movable* target) {
    if (!source || !target) return nullptr;
    return adoptLink(std::make_shared<ModelMovableDirectLink>(), source, target);
}

ModelMovableLink* Model::createWorldSpaceLink(Movable* source, Movable* target) {
    if (!source || !target) return nullptr;
    return adoptLink(std::make_shared<ModelMovableWorldLink>(), source, target);
}

ModelMovableLink* Model::createLinkOfType(Movable* source, Movable* target, const std::string& typeId) {
    if (!source || !target || !ModelLink::getRegistry().isRegistered(typeId)) return nullptr;
    const SharedPtr<ModelLink> made = ModelLink::getRegistry().getCreator(typeId)->create();
    const SharedPtr<ModelMovableLink> link = std::dynamic_pointer_cast<ModelMovableLink>(made);
    return link ? adoptLink(link, source, target) : nullptr;
}

ModelMovableLink* Model::adoptLink(const SharedPtr<ModelMovableLink>& link, Movable* source, Movable* target) {
    links_.addModelLink(SharedPtr<ModelLink>(link));
    link->setSource(source);
    link->subscribeToPositionChanged(target);
    link->subscribeToOrientationChanged(target);
    return link.get();
}

bool Model::subscribeLinkToGraphicsUpdate(ModelMovableLink* link, CentralControllerBase& controller) {
    return links_.subscribeToGraphicsUpdate(link, controller);
}

}  // namespace model
}  // namespace ovra
