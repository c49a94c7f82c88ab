#pragma once
// "graphics/dotScene": reads the dotScene file named by the parameter "file" and adds a Graphical
// holding its scene nodes, entities and lights to the model. Uses the context's dotScene parser,
// or its own when the context has none. Does nothing without a graphics world or a "file".
#include <ovra/base/SharedPtr.h>
#include <ovra/data/parser/dotscene/DotSceneParserV1.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT GraphicalFromDotSceneCreator : public ComponentCreator {
    GraphicalFromDotSceneCreator();
    ~GraphicalFromDotSceneCreator() override;

    // Fires the pre-initialisation signal for the new component, loads the file into it and, when
    // the load succeeds, warns (level 4, "model") about every camera whose track target was not
    // declared after it, fires the post-initialisation signal and adds it under the component name.
    // When the load fails the component is destroyed (the objects made so far stay in the world)
    // and the model gets an empty entry under the name; no post-initialisation signal fires.
    void create(const ComponentCreationContext& context, const Params& params) override;

    // Used when the context supplies no parser.
    SharedPtr<data::parser::dotscene::DotSceneParserV1> parser;
};

}  // namespace model
}  // namespace ovra
