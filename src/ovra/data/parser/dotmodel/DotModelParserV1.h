#pragma once
// The dotModel reader of format version 1.0.0.
#include <ovra/data/parser/dotmodel/DotModelParser.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace data {
namespace parser {
namespace dotmodel {

class OVRA_MODEL_EXPORT DotModelParserV1 : public DotModelParser {
public:
    DotModelParserV1();
    ~DotModelParserV1() override;

    // 1.0.0.
    Version getVersion() const override;
};

}  // namespace dotmodel
}  // namespace parser
}  // namespace data
}  // namespace ovra
