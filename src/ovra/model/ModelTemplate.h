#pragma once
// A named list of component descriptions read from a dotModel file.
#include <ovra/model/ModelComponent.h>

#include <deque>

namespace ovra {
namespace model {

struct ModelTemplate {
    std::deque<ModelComponent::Desc> components;
};

}  // namespace model
}  // namespace ovra
