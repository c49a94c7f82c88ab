#pragma once
// A material of the ODE world: a name and surface properties, read when contacts are made.
#include <ovra/engine/physics/IMaterial.h>

#include <string>

namespace ovra {
namespace physics {
namespace ode {

class Material final : public IMaterial {
public:
    Material(const Desc& desc, const std::string& name) : desc_(desc), name_(name) {}

    const std::string& getName() const override { return name_; }
    const Desc& getDesc() const override { return desc_; }
    void setDesc(const Desc& desc) override { desc_ = desc; }

private:
    Desc desc_;
    std::string name_;
};

}  // namespace ode
}  // namespace physics
}  // namespace ovra
