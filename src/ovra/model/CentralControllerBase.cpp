/*
 * Passes the host's physics and graphics ticks on to the connected slots and keeps the step
 * fraction beside them. The triggers neither read nor change that fraction, so the host sets it
 * separately.
 */
#include <ovra/model/CentralControllerBase.h>

namespace ovra {
namespace model {

CentralControllerBase::CentralControllerBase() = default;
CentralControllerBase::~CentralControllerBase() = default;

Connection CentralControllerBase::subscribeToPhysicsUpdate(const PhysicsUpdateSignal::slot_type& slot) {
    return physicsUpdate_.connect(slot);
}

Connection CentralControllerBase::subscribeToGraphicsUpdate(const GraphicsUpdateSignal::slot_type& slot) {
    return graphicsUpdate_.connect(slot);
}

void CentralControllerBase::triggerPhysicsUpdateSignal(float value) { physicsUpdate_(value); }

void CentralControllerBase::triggerGraphicsUpdateSignal(unsigned int frame, float value) {
    graphicsUpdate_(frame, value);
}

// 1.5 gives 1; -0.2 fails the first test, passes the second and gives 0.
void CentralControllerBase::setStepFraction(float fraction) {
    // Written so that a NaN, which fails every comparison, ends up as 1.
    stepFraction_ = fraction >= 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : (fraction < 0.0f ? 0.0f : 1.0f);
}

}  // namespace model
}  // namespace ovra
