/*
 * Gives a creator its view of the model creation context. Lookups and signals go through the held
 * reference; only the component name is stored here, so a copy refers to the same model context.
 */
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/detail/FileRecordCache.h>

namespace ovra {
namespace model {

ComponentCreationContext::ComponentCreationContext(ModelCreationContext& modelContext, const std::string& name)
    : modelContext_(modelContext), name_(name) {}

ComponentCreationContext::ComponentCreationContext(const ComponentCreationContext& other) = default;
ComponentCreationContext::~ComponentCreationContext() = default;

// A cache that is switched off comes back as null, so callers need one test only.
detail::FileRecordCache* ComponentCreationContext::getFileCache() const {
    detail::FileRecordCache* cache = modelContext_.fileCache;
    return cache != nullptr && cache->isEnabled() ? cache : nullptr;
}

// Copies the boost::any with its contents; findParamValue() gives the same entry without that
// cost.
bool ComponentCreationContext::getParamValue(const std::string& name, boost::any& value) const {
    const boost::any* const found = findParamValue(name);
    if (found == nullptr) return false;
    value = *found;
    return true;
}

const boost::any* ComponentCreationContext::findParamValue(const std::string& name) const {
    const auto found = modelContext_.namedParams.find(name);
    return found == modelContext_.namedParams.end() ? nullptr : &found->second;
}

// Slots receive the context passed in; this object only supplies the signal.
void ComponentCreationContext::sigPreInit(const ComponentCreationContext& context, ModelComponent& component) const {
    emitIfConnected(modelContext_.preInitializeComponentSignal, context, component);
}

void ComponentCreationContext::sigPostInit(const ComponentCreationContext& context, ModelComponent& component) const {
    emitIfConnected(modelContext_.postInitializeComponentSignal, context, component);
}

}  // namespace model
}  // namespace ovra
