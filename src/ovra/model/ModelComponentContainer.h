#pragma once
// The components of a model in order of addition, some also reachable by a string tag.
// The container is the sole owner of every component added to it.
#include <ovra/model/ovra_model_export.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace ovra {
namespace model {

struct ModelComponent;

class OVRA_MODEL_EXPORT ModelComponentContainer {
public:
    ModelComponentContainer();
    // Destroys the components, last added first.
    ~ModelComponentContainer();
    ModelComponentContainer(const ModelComponentContainer&) = delete;
    ModelComponentContainer& operator=(const ModelComponentContainer&) = delete;

    // Takes ownership and appends; a null pointer is stored as an empty entry. A component already
    // held is not added again (it keeps its place and its one owner).
    void addComponent(ModelComponent* component);
    // As above, and makes `tag` name this component (a tag in use moves to it).
    void addComponent(ModelComponent* component, const std::string& tag);
    // The component tagged `tag` (exact match), or null.
    ModelComponent* getComponentByTag(const std::string& tag) const;
    // The component at `index` (0 = oldest); null when the index is out of range.
    ModelComponent* getComponentByIndex(unsigned int index) const;
    unsigned int numComponents() const;
    bool empty() const;
    // Destroys every component, last added first, and forgets every tag.
    void clear();
    // Removes and destroys the component and its tags; returns the argument (null for null).
    ModelComponent* removeComponent(ModelComponent* component);
    // True when the component is held here (null never is).
    bool contains(const ModelComponent* component) const;
    // The first tag (in tag order) naming the component; empty when it has none.
    std::string getTagOf(const ModelComponent* component) const;

private:
    // Up to this many components, membership is told by a look along components_; beyond it,
    // by held_.
    static constexpr std::size_t kScanLimit = 16;
    void index(const ModelComponent* component);

    std::vector<std::unique_ptr<ModelComponent>> components_;
    std::unordered_set<const ModelComponent*> held_;  // the components_, once there are more than kScanLimit
    bool indexed_ = false;                            // whether held_ is in use
    // A tree, not a sorted array: a model of 200,000 tagged components is made in linear-log time.
    std::map<std::string, ModelComponent*> tags_;
};

}  // namespace model
}  // namespace ovra
