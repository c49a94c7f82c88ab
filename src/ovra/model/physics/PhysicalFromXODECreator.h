#pragma once
// "physics/dotXODE": reads the XODE file named by the parameter "file" into a Physical through an
// XODEListener and puts the component's affectors on the physics world's step signal.
// Owns a parser of its own, used when the creation context supplies none.
#include <ovra/base/SharedPtr.h>
#include <ovra/data/parser/xode/XODEParserV1.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT PhysicalFromXODECreator : public ComponentCreator {
    PhysicalFromXODECreator();
    ~PhysicalFromXODECreator() override;

    // Without a physics world or a "file" parameter does nothing. Otherwise adds the filled
    // Physical to context.getModel(), or, when the parser refuses the file, an entry without a
    // component under the component name (the post-init signal is then not raised).
    void create(const ComponentCreationContext& context, const Params& params) override;

    // The parser used when the context has none.
    data::parser::xode::XODEParserV1& getOwnParser() const { return *parser_; }

private:
    SharedPtr<data::parser::xode::XODEParserV1> parser_;
};

}  // namespace model
}  // namespace ovra
