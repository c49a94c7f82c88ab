#pragma once
// Something that acts on bodies once per physics step (a thruster, a wind field, a spring).
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/physics/BodyGroup.h>

namespace ovra {
namespace physics {

class OVRA_ENGINE_API IBodyAffector {
public:
    virtual ~IBodyAffector() = default;
    // Applies the effect to every body of the group; `value` is the step's time value.
    virtual void applyTo(const BodyGroup& bodies, float value) = 0;
};

}  // namespace physics
}  // namespace ovra
