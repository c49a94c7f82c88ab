#pragma once
// Once-only registration of a creator at library load. Each registration keeps a counter of its
// own, so a registration object constructed again (another translation unit, a reload) is a no-op.
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ModelLink.h>

#include <memory>
#include <string>

namespace ovra {
namespace model {

// Registers ConcreteCreator<Creator> under `id` in the component creator registry, once.
template <class Creator>
struct ComponentCreatorRegistration {
    explicit ComponentCreatorRegistration(const std::string& id) {
        static int counter = 0;
        if (counter++ != 0) return;
        ComponentCreator::getRegistry().registerCreator(
            id, std::make_shared<ComponentCreator::RegistryConfig::ConcreteCreator<Creator>>());
    }
};

// Runs Link::Register() once.
template <class Link>
struct LinkTypeRegistration {
    LinkTypeRegistration() {
        static int counter = 0;
        if (counter++ != 0) return;
        Link::Register();
    }
};

}  // namespace model
}  // namespace ovra
