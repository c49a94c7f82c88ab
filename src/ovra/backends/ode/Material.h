#pragma once
// A material of the ODE world: a name and surface properties, read when contacts are made.
// Owned by the world.
#include <ovra/engine/physics/IMaterial.h>

#include <string>

namespace ovra {
namespace physics {
namespace ode {

// `desc` with every property that contacts cannot use (not finite, a negative friction or bounce
// velocity, a bounce outside [0, 1]) replaced by its default; each replacement is logged at level
// 3 as "<reporter>(): <subject>: <what>; using <default>".
IMaterial::Desc checkedMaterialDesc(const IMaterial::Desc& desc, const char* reporter, const std::string& subject);

class Material final : public IMaterial {
public:
    // Keeps `desc` as given; the world checks it first.
    Material(const Desc& desc, const std::string& name) : desc_(desc), name_(name) {}

    const std::string& getName() const override { return name_; }
    const Desc& getDesc() const override { return desc_; }
    // Replaces the properties; unusable values are replaced by their defaults (logged at level 3).
    void setDesc(const Desc& desc) override;

private:
    Desc desc_;
    std::string name_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
