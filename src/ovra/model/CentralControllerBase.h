#pragma once
// The library's clock: the host triggers one signal per physics step and one per graphics frame.
// Destroying the controller disconnects every slot of both signals.
#include <ovra/base/Signals.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

class OVRA_MODEL_EXPORT CentralControllerBase {
public:
    using PhysicsUpdateSignal = Signal<void(float)>;
    using GraphicsUpdateSignal = Signal<void(unsigned int, float)>;

    CentralControllerBase();
    virtual ~CentralControllerBase();
    CentralControllerBase(const CentralControllerBase&) = delete;
    CentralControllerBase& operator=(const CentralControllerBase&) = delete;

    // Connects a slot at the back of the physics-update signal.
    Connection subscribeToPhysicsUpdate(const PhysicsUpdateSignal::slot_type& slot);
    // Connects a slot at the back of the graphics-update signal.
    Connection subscribeToGraphicsUpdate(const GraphicsUpdateSignal::slot_type& slot);
    // Calls every physics-update slot in connection order.
    void triggerPhysicsUpdateSignal(float value);
    // Calls every graphics-update slot in connection order.
    void triggerGraphicsUpdateSignal(unsigned int frame, float value);

    // How far the frame about to be drawn has got into the physics step after the last one taken,
    // from 0 (the state of the step before) to 1 (the state of the last step): interpolated links
    // show their source that far between its last two physics states. A host with a fixed physics
    // step sets it to (the time not yet stepped) / (the step) before each graphics update. Values
    // outside [0, 1] are clamped; a NaN counts as 1. Starts at 1, where interpolated links show the
    // latest state, as the other links do.
    void setStepFraction(float fraction);
    float getStepFraction() const { return stepFraction_; }

private:
    PhysicsUpdateSignal physicsUpdate_;
    GraphicsUpdateSignal graphicsUpdate_;
    float stepFraction_ = 1.0f;
};

}  // namespace model
}  // namespace ovra
