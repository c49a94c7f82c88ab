#pragma once
// The fog of a graphics world: how it thickens with distance, its colour and its parameters.
#include <ovra/base/Color.h>

namespace ovra {
namespace graphics {

struct Fog {
    enum class Mode { None, Exponential, ExponentialSquared, Linear };

    // "none", "exp", "exp2" or "linear"; "unknown" for a value outside the enumeration.
    static const char* modeName(Mode mode) {
        switch (mode) {
            case Mode::None: return "none";
            case Mode::Exponential: return "exp";
            case Mode::ExponentialSquared: return "exp2";
            case Mode::Linear: return "linear";
        }
        return "unknown";
    }

    Mode mode = Mode::None;
    Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    float density = 0.001f;  // the exponential modes
    float start = 0.0f;      // linear: where the fog begins and where it is full, in world units
    float end = 1.0f;
};

}  // namespace graphics
}  // namespace ovra
