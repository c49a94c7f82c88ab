#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/INode.h>

namespace ovra {
namespace data {
namespace dom {

INode::~INode() = default;

Element INode::getElement() const { return Element(); }

}  // namespace dom
}  // namespace data
}  // namespace ovra
