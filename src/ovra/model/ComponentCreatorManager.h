#pragma once
// Turns a component description into a component by running the creator of its type.
// Owns one creator instance per type id, made on first use.
#include <ovra/base/AssocVector.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace model {

class OVRA_MODEL_EXPORT ComponentCreatorManager {
public:
    ComponentCreatorManager();
    ~ComponentCreatorManager();
    ComponentCreatorManager(const ComponentCreatorManager&) = delete;
    ComponentCreatorManager& operator=(const ComponentCreatorManager&) = delete;

    // Runs the creator of `type`. An empty type does nothing; an unregistered one logs
    // "Unregistered ComponentCreator type!" at level 3. Exceptions of the creator pass through.
    void create(const std::string& type, const ComponentCreationContext& context,
                const ComponentCreator::Params& params);

private:
    AssocVector<std::string, SharedPtr<ComponentCreator>> creators_;
};

}  // namespace model
}  // namespace ovra
