#pragma once
// One game object: a named set of components (owned) and links between them.
#include <ovra/model/ModelComponentContainer.h>
#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace model {

struct ModelComponent;
struct ModelLink;

class OVRA_MODEL_EXPORT Model {
public:
    // Draws the model's unique id from uniqueName::create("ovra.model_", "").
    Model();
    // Destroys the components (last added first), then the links.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void setName(const std::string& name);
    const std::string& getName() const;
    const std::string& getUniqueId() const;

    // Takes ownership of the component.
    void addComponent(ModelComponent* component);
    // Takes ownership of the component and tags it.
    void addComponent(ModelComponent* component, const std::string& tag);
    // The component tagged `tag`, or null.
    ModelComponent* getComponentByTag(const std::string& tag) const;
    unsigned int numComponents() const;
    // Removes and destroys the component; returns the argument.
    ModelComponent* removeComponent(ModelComponent* component);
    // Index access and tags: the container itself.
    const ModelComponentContainer& getComponents() const;

    void addLink(ModelLink* link);

private:
    std::string name_;
    std::string uniqueId_;
    ModelLinkContainer links_;
    ModelComponentContainer components_;
};

}  // namespace model
}  // namespace ovra
