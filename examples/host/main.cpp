// A minimal host of ovra_model: it owns the worlds and the clock, gives them to a model manager,
// makes a model from a template of the example assets, and drives the clock from its loop.
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/graphics/Graphical.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : OVRA_EXAMPLE_ASSETS;
    // The file names inside the model files are relative to their folder.
    ovra::data::dom::ResourceLocator::addDirectory(assets);

    // The host owns the worlds and the controller; declared first, they outlive the models.
    ovra::graphics::scenegraph::World graphics;
    ovra::physics::ode::World physics;
    ovra::model::CentralControllerBase controller;

    ovra::model::ModelManager manager;
    manager.setCreationContext_GraphicalWorld(&graphics);
    manager.setCreationContext_PhysicalWorld(&physics);
    manager.setCreationContext_CentralController(&controller);

    if (!manager.loadTemplatesFromDotModel(assets + "/ship.model")) return 1;
    // The harbour's ground is shared scenery, a template of its own: spawned once, before the ships.
    if (!manager.createModelFromTemplate("harbour", "harbour")) return 1;
    // Template names are lower case; the model name is the host's choice and must be unique.
    const ovra::SharedPtr<ovra::model::Model> ship = manager.createModelFromTemplate("ship_1", "ship");
    if (!ship) return 1;

    // The hull node follows the hull actor through the link of ship.link.
    const auto* visual = dynamic_cast<ovra::model::Graphical*>(ship->getComponentByTag("visual"));
    const ovra::graphics::ISceneNode* hull = visual ? visual->getSceneNode("hull") : nullptr;
    if (hull == nullptr) return 1;

    const float dt = 1.0f / 60.0f;
    for (unsigned int frame = 1; frame <= 180; ++frame) {
        physics.step(dt);                                   // moves the actors
        controller.triggerPhysicsUpdateSignal(dt);          // the host's own per-step work
        controller.triggerGraphicsUpdateSignal(frame, dt);  // links move the scene nodes
        if (frame % 30 == 0) {
            const ovra::Vector3 p = hull->getDerivedPosition();
            std::printf("t=%.2f s  hull at (%.3f, %.3f, %.3f)\n", frame * dt, p.x, p.y, p.z);
        }
    }
    // Leaving main releases the model and then the manager, whose share was the last: the model
    // ends its links' subscriptions and destroys its components while the controller and the
    // worlds, declared before, still exist.
    return 0;
}
