#include <ovra/base/Logger.h>
#include <ovra/model/ComponentCreatorManager.h>

namespace ovra {
namespace model {

ComponentCreatorManager::ComponentCreatorManager() = default;
ComponentCreatorManager::~ComponentCreatorManager() = default;

void ComponentCreatorManager::create(const std::string& type, const ComponentCreationContext& context,
                                     const ComponentCreator::Params& params) {
    if (type.empty()) return;
    auto found = creators_.find(type);
    if (found == creators_.end()) {
        SharedPtr<ComponentCreator> creator;
        try {
            creator = templates::create<ComponentCreator>(type);
        } catch (...) {
            logging::logger::instance().log(3, "model", "Unregistered ComponentCreator type!");
            return;
        }
        if (!creator) return;
        found = creators_.emplace(type, std::move(creator)).first;
    }
    // Hold a reference: a creator may outlive a re-entrant change of the cache.
    const SharedPtr<ComponentCreator> creator = found->second;
    creator->create(context, params);
}

}  // namespace model
}  // namespace ovra
