#pragma once
// Components and component creators of the model-core tests, registered under "test/..." ids.
// They write what happens to them into a journal that the tests read.
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovra {
namespace test {

// What the test components and creators did, in order; tests clear it first.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A component that records its destruction as "~<name>".
struct RecordingComponent : model::ModelComponent {
    explicit RecordingComponent(std::string name_, model::ComponentCreator::Params params_ = {})
        : name(std::move(name_)), params(std::move(params_)) {}
    ~RecordingComponent() override { journal().push_back("~" + name); }

    std::string name;
    model::ComponentCreator::Params params;
};

// "test/record": adds a RecordingComponent tagged with the context's name and records
// "create <name> in <model>". With the parameter "staged" it announces the component through
// sigPreInit/sigPostInit first, as the file creators do.
struct RecordingCreator : model::ComponentCreator {
    void create(const model::ComponentCreationContext& context, const Params& params) override {
        journal().push_back("create " + context.getName() + " in " + context.getModel().getName());
        auto component = std::make_unique<RecordingComponent>(context.getName(), params);
        if (params.count("staged") != 0) {
            context.sigPreInit(context, *component);
            context.sigPostInit(context, *component);
        }
        context.getModel().addComponent(component.release(), context.getName());
    }
};

// "test/throw": fails before it adds anything.
struct ThrowingCreator : model::ComponentCreator {
    void create(const model::ComponentCreationContext& context, const Params&) override {
        throw std::runtime_error("creator of " + context.getName() + " failed");
    }
};

// "test/counted": counts its instances; throws when given the parameter "fail", else adds a
// RecordingComponent.
struct CountedCreator : model::ComponentCreator {
    CountedCreator() {
        ++made();
        ++alive();
    }
    ~CountedCreator() override { --alive(); }
    static int& made() {
        static int count = 0;
        return count;
    }
    static int& alive() {
        static int count = 0;
        return count;
    }
    void create(const model::ComponentCreationContext& context, const Params& params) override {
        if (params.count("fail") != 0) throw std::runtime_error("asked to fail");
        context.getModel().addComponent(new RecordingComponent(context.getName()), context.getName());
    }
};

template <class Creator>
void registerTestCreator(const std::string& id) {
    model::ComponentCreator::getRegistry().registerCreator(
        id, std::make_shared<model::ComponentCreator::RegistryConfig::ConcreteCreator<Creator>>());
}

// Registers the creators above; registering again changes nothing.
inline void registerTestCreators() {
    registerTestCreator<RecordingCreator>("test/record");
    registerTestCreator<ThrowingCreator>("test/throw");
    registerTestCreator<CountedCreator>("test/counted");
}

}  // namespace test
}  // namespace ovra
