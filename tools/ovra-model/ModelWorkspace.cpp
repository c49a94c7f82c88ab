/*
 * Wires a model manager to its own worlds and controller and drives them in a fixed order: physics
 * step, physics update, graphics update. advance() does all three; a host with its own frame rate
 * calls step() as often as due, then draw().
 */
#include "ModelWorkspace.h"

namespace ovra {
namespace tool {

ModelWorkspace::ModelWorkspace() {
    manager_.setCreationContext_GraphicalWorld(&graphics_);
    manager_.setCreationContext_PhysicalWorld(&physics_);
    manager_.setCreationContext_CentralController(&controller_);
}

ModelWorkspace::~ModelWorkspace() { manager_.clear(); }

void ModelWorkspace::advance(unsigned int frame, float dt) {
    physics_.step(dt);
    controller_.triggerPhysicsUpdateSignal(dt);
    controller_.triggerGraphicsUpdateSignal(frame, dt);
}

void ModelWorkspace::step(float dt) {
    physics_.step(dt);
    controller_.triggerPhysicsUpdateSignal(dt);
}

void ModelWorkspace::draw(unsigned int frame, float frameTime, float stepFraction) {
    // Set before the signal, so that the graphics update runs with this frame's fraction.
    controller_.setStepFraction(stepFraction);
    controller_.triggerGraphicsUpdateSignal(frame, frameTime);
}

}  // namespace tool
}  // namespace ovra
