#pragma once
// An object updated with two arguments, such as the graphics-update signal's frame and time.
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

// Exported so that its type information is one per process, whichever library implements it.
template <class A1, class A2>
struct OVRA_MODEL_EXPORT Updatable2 {
    Updatable2() = default;
    Updatable2(const Updatable2&) = default;
    Updatable2& operator=(const Updatable2&) = default;
    virtual ~Updatable2() = default;
    virtual void update(A1 first, A2 second) = 0;
};

}  // namespace model
}  // namespace ovra
