#pragma once
// The graphics objects of one model, recorded by name: scene nodes, entities and lights.
// Records plain pointers and owns none of the objects: they belong to their graphics world and
// stay in it when the component is destroyed.
#include <ovra/base/Vector3.h>
#include <ovra/engine/graphics/IEntity.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/engine/graphics/ISceneNode.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/graphics/NameTable.h>
#include <ovra/model/ovra_model_export.h>

#include <string>
#include <utility>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT Graphical : public ModelComponent {
    // Name -> (object, topLevel), iterated in name order. topLevel is stored as given and read by
    // nobody here.
    template <class T>
    using Table = NameTable<std::pair<T*, bool>>;

    Graphical();
    ~Graphical() override;

    // Logs "Graphical::addSceneNode(<name>)" and records the node; a name already taken keeps its
    // first node.
    void addSceneNode(graphics::ISceneNode* node, const std::string& name, bool topLevel);
    // Logs "Graphical::addEntity(<name>)" and records the entity; a taken name keeps its first entity.
    void addEntity(graphics::IEntity* entity, const std::string& name, bool topLevel);
    // Logs "Graphical::addLight(<name>)" and records the light; a taken name keeps its first light.
    void addLight(graphics::ILight* light, const std::string& name, bool topLevel);

    // The node recorded under `name` (exact), or null.
    graphics::ISceneNode* getSceneNode(const std::string& name) const;
    // The entity recorded under `name` (exact), or null.
    graphics::IEntity* getEntity(const std::string& name) const;
    // The light recorded under `name` (exact), or null.
    graphics::ILight* getLight(const std::string& name) const;

    // Moves every recorded node that has no parent at the time of the call by `offset`, in parent
    // space; the rest follow their parents.
    void translate(const Vector3& offset);

    Table<graphics::ISceneNode> sceneNodes;
    Table<graphics::IEntity> entities;
    Table<graphics::ILight> lights;
};

}  // namespace model
}  // namespace ovra
