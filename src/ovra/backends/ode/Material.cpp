/*
 * Guards the surface properties that contact making reads: each unusable number is swapped for the
 * default of IMaterial::Desc and reported, so a material changed through setDesc() holds only
 * values the friction and bounce formulas can work with.
 */
#include <ovra/backends/ode/Material.h>
#include <ovra/base/Logger.h>

#include <cmath>

namespace ovra {
namespace physics {
namespace ode {

IMaterial::Desc checkedMaterialDesc(const IMaterial::Desc& desc, const char* reporter, const std::string& subject) {
    const auto replaced = [&](const char* what) {
        logging::report(logging::kError, "physics.ode", reporter, subject + ": " + what);
    };
    const IMaterial::Desc defaults;
    IMaterial::Desc checked = desc;
    // NaN compares false with everything, so `< 0` alone would let it through; isfinite() catches
    // it here and in the checks below.
    if (!std::isfinite(checked.friction) || checked.friction < 0.0f) {
        replaced("friction must be a finite number >= 0; using 1");
        checked.friction = defaults.friction;
    }
    if (!std::isfinite(checked.bounce) || checked.bounce < 0.0f || checked.bounce > 1.0f) {
        replaced("bounce must lie in [0, 1]; using 0");
        checked.bounce = defaults.bounce;
    }
    if (!std::isfinite(checked.bounceVelocity) || checked.bounceVelocity < 0.0f) {
        replaced("bounce velocity must be >= 0; using 0.1");
        checked.bounceVelocity = defaults.bounceVelocity;
    }
    return checked;
}

void Material::setDesc(const Desc& desc) {
    desc_ = checkedMaterialDesc(desc, "ode::Material::setDesc", "material '" + name_ + "'");
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
