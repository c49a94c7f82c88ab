#pragma once
// A complete, private set-up for building models: a scene-graph world, an ODE world, a central
// controller and a model manager wired to all three. The tool makes one per model it builds, so
// that each build starts from empty worlds. Models handed out must be released before the
// workspace is destroyed (the workspace clears the manager's share itself).
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ModelManager.h>

namespace ovra {
namespace tool {

class ModelWorkspace {
public:
    ModelWorkspace();
    // Drops the manager's models before the worlds go.
    ~ModelWorkspace();
    ModelWorkspace(const ModelWorkspace&) = delete;
    ModelWorkspace& operator=(const ModelWorkspace&) = delete;

    model::ModelManager& manager() { return manager_; }
    graphics::scenegraph::World& graphicsWorld() { return graphics_; }
    physics::ode::World& physicsWorld() { return physics_; }
    model::CentralControllerBase& controller() { return controller_; }

    // One frame of a host's main loop: steps the physics world by `dt`, then triggers the
    // controller's physics update and its graphics update (which moves the linked movables).
    void advance(unsigned int frame, float dt);
    // One physics step of a host whose frames come at a rate of their own: steps the physics
    // world by `dt`, then triggers the controller's physics update.
    void step(float dt);
    // One frame of such a host: sets the controller's step fraction (how far the frame has got into
    // the step after the last one taken), then triggers its graphics update.
    void draw(unsigned int frame, float frameTime, float stepFraction);

private:
    // Declared so that the manager (and with it every model) goes first, the worlds last.
    graphics::scenegraph::World graphics_;
    physics::ode::World physics_;
    model::CentralControllerBase controller_;
    model::ModelManager manager_;
};

}  // namespace tool
}  // namespace ovra
