/*
 * Keeps the registry behind a function-local static, so registrations during static initialisation
 * find it built.
 */
#include <ovra/model/ComponentCreator.h>

namespace ovra {
namespace model {

ComponentCreator::~ComponentCreator() = default;

ComponentCreator::Registry& ComponentCreator::getRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace model
}  // namespace ovra
