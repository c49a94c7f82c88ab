#pragma once
// Base of every link between parts of a model, and the process-wide registry of link types.
// A link tells which objects it reads and writes, so that its model can end it before any of them
// goes (a component removed, a world destroyed).
#include <ovra/base/SharedPtr.h>
#include <ovra/base/templates/ovraManager>
#include <ovra/model/ovra_model_export.h>

#include <memory>
#include <vector>

namespace ovra {

class Movable;

namespace model {

// Deriving from enable_shared_from_this lets a model given a plain pointer tell whether a shared
// pointer owns the link, and notice when that owner lets it go.
struct OVRA_MODEL_EXPORT ModelLink : std::enable_shared_from_this<ModelLink> {
    using RegistryConfig = templates::RegistryConfigOf<ModelLink>;
    using Registry = templates::Registry<RegistryConfig>;

    ModelLink() = default;
    ModelLink(const ModelLink&) = default;
    ModelLink& operator=(const ModelLink&) = default;
    virtual ~ModelLink();

    // The objects the link reads and writes, each once; none unless the link type says so.
    virtual std::vector<const Movable*> getObjects() const;
    // Forgets every object it reads and writes, so that no later update touches any of them.
    // Does nothing unless the link type says so.
    virtual void releaseObjects();

    // The process-wide link registry; made on first use, never destroyed.
    static Registry& getRegistry();
};

}  // namespace model
}  // namespace ovra
