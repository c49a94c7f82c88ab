#pragma once
// Base of every model component; a component is always destroyed through its most derived type.
#include <ovra/base/AssocVector.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT ModelComponent {
    // The description of one component before it is made: name, type id and string parameters.
    struct Desc {
        std::string name;
        std::string type;
        AssocVector<std::string, std::string> params;
    };

    ModelComponent() = default;
    virtual ~ModelComponent();
};

}  // namespace model
}  // namespace ovra
