#include <ovra/data/dom/INode.h>

namespace ovra {
namespace data {
namespace dom {

INode::~INode() = default;

}  // namespace dom
}  // namespace data
}  // namespace ovra
