// A library that registers a creator and a link type of its own when it is loaded, through the
// same once-only scheme as the model library. Nothing here is called from outside.
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/CreatorRegistration.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelLink.h>

#include <memory>
#include <string>

namespace {

using namespace ovra::model;

struct ProbeComponent : ModelComponent {};

struct ProbeCreator : ComponentCreator {
    void create(const ComponentCreationContext& context, const Params&) override {
        context.getModel().addComponent(new ProbeComponent(), context.getName());
    }
};

struct ProbeLink : ModelLink {
    // Registers under a new id on every call, so a second run would show as "...#2".
    static void Register() {
        static int calls = 0;
        getRegistry().registerCreator("test.registration.link#" + std::to_string(++calls),
                                      std::make_shared<RegistryConfig::ConcreteCreator<ProbeLink>>());
    }
};

// The second object of each kind stands for a registration run again (another translation unit,
// a reload): the guard makes it a no-op.
const ComponentCreatorRegistration<ProbeCreator> registration1("test.registration/probe");
const ComponentCreatorRegistration<ProbeCreator> registration1Again("test.registration/probe-again");
const LinkTypeRegistration<ProbeLink> registration2;
const LinkTypeRegistration<ProbeLink> registration2Again;

}  // namespace
