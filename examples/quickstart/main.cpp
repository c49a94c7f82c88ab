// The smallest useful host of the model library: it registers a component type of its own, builds
// a model from a packed component list, then (given a dotModel file) models from its templates, and
// prints every creation signal it sees and what each model holds.
//
//   quickstart [file.model]
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include <boost/any.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

using ovra::model::ComponentCreationContext;
using ovra::model::ComponentCreator;
using ovra::model::Model;
using ovra::model::ModelComponent;
using ovra::model::ModelCreationContext;
using ovra::model::ModelManager;

// The host's own component: a score, started from the "points" parameter plus a bonus that the host
// hands every creator as the named parameter "quickstart.bonus".
struct Score : ModelComponent {
    long points = 0;
};

struct ScoreCreator : ComponentCreator {
    void create(const ComponentCreationContext& context, const Params& params) override {
        auto score = std::make_unique<Score>();
        context.sigPreInit(context, *score);
        const auto points = params.find("points");
        if (points != params.end()) score->points = std::strtol(points->second.c_str(), nullptr, 10);
        boost::any bonus;
        if (context.getParamValue("quickstart.bonus", bonus) && bonus.type() == typeid(int)) {
            score->points += boost::any_cast<int>(bonus);
        }
        context.sigPostInit(context, *score);
        context.getModel().addComponent(score.release(), context.getName());
    }
};

std::string describe(const ModelComponent* component) {
    if (const auto* score = dynamic_cast<const Score*>(component)) {
        return "score, " + std::to_string(score->points) + " points";
    }
    if (dynamic_cast<const ovra::model::Graphical*>(component)) return "graphical component";
    if (dynamic_cast<const ovra::model::Physical*>(component)) return "physical component";
    return "component";
}

void printModel(const Model& model) {
    std::cout << "model '" << model.getName() << "': " << model.numComponents() << " component(s)\n";
    for (unsigned int i = 0; i < model.numComponents(); ++i) {
        std::cout << "  " << i << ": " << describe(model.getComponents().getComponentByIndex(i)) << '\n';
    }
}

// Prints each of the manager's six creation signals as it fires.
void traceSignals(ModelManager& manager) {
    manager.subscribeToModelCreatedSignal([](Model& model, const ModelCreationContext&) {
        std::cout << "[signal] model created: " << model.getName() << '\n';
    });
    manager.subscribeToPreCreateComponent([](Model&, const ComponentCreationContext& context, const std::string& type) {
        std::cout << "[signal]   pre-create " << context.getName() << " (" << type << ")\n";
    });
    manager.subscribeToPreInitializeComponentSignal([](const ComponentCreationContext& context, ModelComponent&) {
        std::cout << "[signal]     pre-initialize " << context.getName() << '\n';
    });
    manager.subscribeToPostInitializeComponentSignal([](const ComponentCreationContext& context, ModelComponent&) {
        std::cout << "[signal]     post-initialize " << context.getName() << '\n';
    });
    manager.subscribeToPostCreateComponent(
        [](Model&, const ComponentCreationContext& context, const std::string& type) {
            std::cout << "[signal]   post-create " << context.getName() << " (" << type << ")\n";
        });
    manager.subscribeToModelInitializedSignal([](Model& model, const ModelCreationContext&) {
        std::cout << "[signal] model initialized: " << model.getName() << '\n';
    });
}

// Builds one model per template of the dotModel file; false when the file cannot be read.
bool buildFromTemplates(ModelManager& manager, const std::string& fileName) {
    if (!manager.loadTemplatesFromDotModel(fileName)) {
        std::cerr << "quickstart: cannot read templates from " << fileName << '\n';
        return false;
    }
    for (const std::string& templateName : manager.getTemplateNames()) {
        std::cout << "\nfrom template '" << templateName << "':\n";
        const auto model = manager.createModelFromTemplate(templateName + "-1", templateName);
        if (model) printModel(*model);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A host registers its component types before it asks for models; the library's own are
    // registered when it is loaded.
    ComponentCreator::getRegistry().registerCreator(
        "quickstart/score", std::make_shared<ComponentCreator::RegistryConfig::ConcreteCreator<ScoreCreator>>());

    ModelManager manager;
    manager.setCreationContext_NamedParameter("quickstart.bonus", boost::any(5));
    traceSignals(manager);

    const auto player = manager.createModel("player",
                                            "quickstart/score:name=score;points=10|"
                                            "quickstart/score:name=lives;points=3");
    if (!player) return EXIT_FAILURE;
    printModel(*player);

    if (argc > 1 && !buildFromTemplates(manager, argv[1])) return EXIT_FAILURE;
    return EXIT_SUCCESS;
}
