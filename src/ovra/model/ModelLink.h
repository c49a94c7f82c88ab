#pragma once
// Base of every link between parts of a model, and the process-wide registry of link types.
#include <ovra/base/SharedPtr.h>
#include <ovra/base/templates/ovraManager>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT ModelLink {
    struct RegistryConfig {
        using Base = ModelLink;
        using Id = std::string;
        struct ICreator {
            virtual SharedPtr<ModelLink> create() = 0;

        protected:
            ~ICreator() = default;  // held by SharedPtr made from the concrete type
        };
        template <class T>
        struct ConcreteCreator final : ICreator {
            SharedPtr<ModelLink> create() override { return SharedPtr<ModelLink>(new T()); }
        };
    };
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
