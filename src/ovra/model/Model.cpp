#include <ovra/base/UniqueName.h>
#include <ovra/model/Model.h>

namespace ovra {
namespace model {

Model::Model() : uniqueId_(uniqueName::create("ovra.model_", "")) {}

Model::~Model() = default;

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

}  // namespace model
}  // namespace ovra
