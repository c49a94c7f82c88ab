#include <ovra/model/ModelLinkContainer.h>

namespace ovra {
namespace model {

ModelLinkContainer::ModelLinkContainer() = default;
ModelLinkContainer::~ModelLinkContainer() = default;

void ModelLinkContainer::addModelLink(ModelLink*) {}
void ModelLinkContainer::removeModelLink(ModelLink*) {}
void ModelLinkContainer::destroyAllModelLinks() {}

}  // namespace model
}  // namespace ovra
