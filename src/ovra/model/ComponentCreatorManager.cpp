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
            // The line keeps its fixed text; the diagnostic names the type, and the place of the
            // description when it has one (a template's component element).
            logging::Diagnostic diagnostic;
            diagnostic.domain = "model";
            diagnostic.reporter = "ComponentCreatorManager::create";
            diagnostic.message = "no component creator is registered for type '" + type + "'";
            logging::logger::instance().report(std::move(diagnostic), "Unregistered ComponentCreator type!");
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
