#pragma once
// Collects the model templates of one dotModel file while DotModelParser reads it. The listener
// owns what it collected until ModelManager takes the templates over after a complete read, so a
// read that fails or throws leaves nothing behind.
#include <ovra/data/parser/dotmodel/DotModelParser.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelTemplate.h>
#include <ovra/model/ovra_model_export.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace detail {

struct OVRA_MODEL_EXPORT DotModelListener {
    using ModelDesc = data::parser::dotmodel::DotModelParser::ModelDesc;

    DotModelListener();
    ~DotModelListener();
    DotModelListener(const DotModelListener&) = delete;
    DotModelListener& operator=(const DotModelListener&) = delete;

    // Starts a new template under the model's name. A name already collected keeps its first
    // template; the new one is filled all the same and dropped with the listener.
    void onModel(const ModelDesc& model);
    // Appends the description to the template being filled; ignored outside a model.
    void onModelComponent(const ModelComponent::Desc& component);
    // The same, with the element the description was read from (null: no place), kept in the
    // template's locations.
    void onModelComponent(const ModelComponent::Desc& component, const data::dom::INode* element);
    // Ends the template being filled.
    void onModelFinished(const ModelDesc& model);

    // The templates found, by (lower-cased) name.
    std::map<std::string, std::unique_ptr<ModelTemplate>> collected;
    // The template being filled; null outside a model element.
    ModelTemplate* current = nullptr;
    // Later definitions of a name already collected.
    std::vector<std::unique_ptr<ModelTemplate>> repeated;
};

}  // namespace detail
}  // namespace model
}  // namespace ovra
