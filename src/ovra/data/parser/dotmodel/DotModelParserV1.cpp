#include <ovra/data/parser/dotmodel/DotModelParserV1.h>

namespace ovra {
namespace data {
namespace parser {
namespace dotmodel {

DotModelParserV1::DotModelParserV1() = default;

DotModelParserV1::~DotModelParserV1() = default;

Version DotModelParserV1::getVersion() const { return Version(1, 0, 0); }

}  // namespace dotmodel
}  // namespace parser
}  // namespace data
}  // namespace ovra
