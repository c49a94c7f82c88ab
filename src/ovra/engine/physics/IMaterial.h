#pragma once
// Surface properties used when two shapes touch. Materials belong to their world.
#include <ovra/engine/EngineApi.h>

#include <string>

namespace ovra {
namespace physics {

class OVRA_ENGINE_API IMaterial {
public:
    // What a material is made from; plain values with defaults.
    struct Desc {
        float friction = 1.0f;         // Coulomb friction coefficient, >= 0
        float bounce = 0.0f;           // restitution, 0 (none) to 1 (elastic)
        float bounceVelocity = 0.1f;   // smallest approach speed that bounces
    };

    virtual ~IMaterial() = default;

    // The name given at creation (names need not be unique).
    virtual const std::string& getName() const = 0;
    // The properties given at creation, or the last ones set.
    virtual const Desc& getDesc() const = 0;
    // Replaces the properties; contacts made from the next step on use them.
    virtual void setDesc(const Desc& desc) = 0;
};

}  // namespace physics
}  // namespace ovra
