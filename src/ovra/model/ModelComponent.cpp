#include <ovra/model/ModelComponent.h>

namespace ovra {
namespace model {

ModelComponent::~ModelComponent() = default;

}  // namespace model
}  // namespace ovra
