// A host built against the installed package: it registers a component type of its own and makes
// a model with it. Exits non-zero when anything is missing.
#include <ovra/ovra.h>

#include <iostream>
#include <memory>

namespace {

// Adds no members; having its own type is enough for main() to recognise it by dynamic_cast.
struct Beacon : ovra::model::ModelComponent {};

struct BeaconCreator : ovra::model::ComponentCreator {
    void create(const ovra::model::ComponentCreationContext& context, const Params&) override {
        // Passes on the name from the context, by which main() later looks the component up.
        context.getModel().addComponent(new Beacon(), context.getName());
    }
};

// Returns the exit code, so that main() can report and leave in one statement.
int fail(const char* what) {
    std::cerr << "ovra_install_host: " << what << '\n';
    return 1;
}

}  // namespace

int main() {
    using ovra::model::ComponentCreator;
    // Must come before createModel(), whose text below refers to the type by this key.
    ComponentCreator::getRegistry().registerCreator(
        "host/beacon", std::make_shared<ComponentCreator::RegistryConfig::ConcreteCreator<BeaconCreator>>());

    ovra::model::ModelManager manager;
    int created = 0;
    // Subscribed before the model is made, or the count would stay 0.
    manager.subscribeToPostCreateComponent([&created](ovra::model::Model&, const ovra::model::ComponentCreationContext&,
                                                      const std::string&) { ++created; });
    // Two entries split by '|', each a type with its name parameter, so both counts below must be
    // 2.
    const auto model = manager.createModel("lighthouse", "host/beacon:name=top|host/beacon:name=base");
    if (!model) return fail("no model");
    if (model->numComponents() != 2 || created != 2) return fail("wrong number of components");
    if (dynamic_cast<Beacon*>(model->getComponentByTag("top")) == nullptr) return fail("component not found");
    // This host registers no link type itself, so the entry has to come from the library.
    if (!ovra::model::ModelLink::getRegistry().isRegistered("ovra.movable")) return fail("link types not registered");
    std::cout << "ovra_install_host: model '" << model->getName() << "' with " << model->numComponents()
              << " components\n";
    return 0;
}
