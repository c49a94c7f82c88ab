/*
 * Sets up and tears down the context's signals and parameters, leaving pointed-to objects alone.
 */
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ModelCreationContext.h>

namespace ovra {
namespace model {

ModelCreationContext::ModelCreationContext() = default;
ModelCreationContext::~ModelCreationContext() = default;

}  // namespace model
}  // namespace ovra
