// The library's creators and link types, registered once when the library is loaded, in this
// order. Keeping them in one translation unit fixes the order across the whole library.
#include <ovra/model/CreatorRegistration.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>
#include <ovra/model/graphics/GraphicalEmptyCreator.h>
#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>
#include <ovra/model/physics/PhysicalEmptyCreator.h>
#include <ovra/model/physics/PhysicalFromXODECreator.h>

namespace ovra {
namespace model {
namespace {

// 1. "graphics/dotScene"  2. "graphics/empty"  3. "model/dotLink"
// 4. "ovra.movable"       5. "ovra.movable_world"
// 6. "physics/dotXODE"    7. "physics/empty"

const ComponentCreatorRegistration<GraphicalFromDotSceneCreator> registration1("graphics/dotScene");
const ComponentCreatorRegistration<GraphicalEmptyCreator> registration2("graphics/empty");
const ComponentCreatorRegistration<LinkFromDotLinkCreator> registration3("model/dotLink");
const LinkTypeRegistration<ModelMovableDirectLink> registration4;
const LinkTypeRegistration<ModelMovableWorldLink> registration5;
const ComponentCreatorRegistration<PhysicalFromXODECreator> registration6("physics/dotXODE");
const ComponentCreatorRegistration<PhysicalEmptyCreator> registration7("physics/empty");

}  // namespace
}  // namespace model
}  // namespace ovra
