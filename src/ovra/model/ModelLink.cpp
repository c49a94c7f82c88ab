/*
 * Gives links empty defaults and hands out the shared registry of link types.
 */
#include <ovra/model/ModelLink.h>

namespace ovra {
namespace model {

ModelLink::~ModelLink() = default;

std::vector<const Movable*> ModelLink::getObjects() const { return {}; }

void ModelLink::releaseObjects() {}

ModelLink::Registry& ModelLink::getRegistry() {
    // Static destructors may still use it at exit.
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace model
}  // namespace ovra
