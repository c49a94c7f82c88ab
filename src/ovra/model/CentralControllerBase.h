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

private:
    PhysicsUpdateSignal physicsUpdate_;
    GraphicsUpdateSignal graphicsUpdate_;
};

}  // namespace model
}  // namespace ovra
