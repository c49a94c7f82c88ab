#include <ovra/model/ModelLink.h>

namespace ovra {
namespace model {

ModelLink::~ModelLink() = default;

ModelLink::Registry& ModelLink::getRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace model
}  // namespace ovra
