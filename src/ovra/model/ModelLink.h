#pragma once
// Base of every link between parts of a model, and the process-wide registry of link types.
#include <ovra/base/SharedPtr.h>
#include <ovra/base/templates/ovraManager>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT ModelLink {
    using RegistryConfig = templates::RegistryConfigOf<ModelLink>;
    using Registry = templates::Registry<RegistryConfig>;

    ModelLink() = default;
    ModelLink(const ModelLink&) = default;
    ModelLink& operator=(const ModelLink&) = default;
    virtual ~ModelLink();

    // The process-wide link registry; made on first use, never destroyed.
    static Registry& getRegistry();
};

}  // namespace model
}  // namespace ovra
