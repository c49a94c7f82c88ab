#pragma once
// Makes one kind of component and adds it to the model being built.
// Creators are registered by type id in a process-wide registry when the library loads.
#include <ovra/base/AssocVector.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/templates/ovraManager>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace model {

class ComponentCreationContext;

struct OVRA_MODEL_EXPORT ComponentCreator {
    using Params = AssocVector<std::string, std::string>;

    using RegistryConfig = templates::RegistryConfigOf<ComponentCreator>;
    using Registry = templates::Registry<RegistryConfig>;

    ComponentCreator() = default;
    ComponentCreator(const ComponentCreator&) = default;
    ComponentCreator& operator=(const ComponentCreator&) = default;
    virtual ~ComponentCreator();

    // Makes one component from `params` and adds it to context.getModel().
    virtual void create(const ComponentCreationContext& context, const Params& params) = 0;

    // The process-wide component creator registry; made on first use, never destroyed.
    static Registry& getRegistry();
};

}  // namespace model
}  // namespace ovra
