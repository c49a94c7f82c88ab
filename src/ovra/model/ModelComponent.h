#pragma once
// Base of every model component; a component is always destroyed through its most derived type.
// A component that records engine objects tells which of them are movable (links may read or write
// those) and announces when it is about to lose them because their world goes away.
#include <ovra/base/AssocVector.h>
#include <ovra/base/Signals.h>
#include <ovra/model/ovra_model_export.h>

#include <memory>
#include <string>
#include <vector>

namespace ovra {

class Movable;

namespace model {

class Model;

struct OVRA_MODEL_EXPORT ModelComponent {
    // The description of one component before it is made: name, type id and string parameters.
    struct Desc {
        std::string name;
        std::string type;
        AssocVector<std::string, std::string> params;
    };
    // Fired with the component just before it forgets objects whose world is going away; the
    // objects still exist while the slots run.
    using ObjectsLostSignal = Signal<void(ModelComponent&)>;

    ModelComponent();
    virtual ~ModelComponent();
    // A copy has its own signal, without slots, and no model: subscriptions belong to the original.
    ModelComponent(const ModelComponent& other);
    ModelComponent& operator=(const ModelComponent& other);

    // The movable objects the component records, each once; none unless the type says so.
    virtual std::vector<const Movable*> getMovables() const;
    // Takes out of their worlds the objects made for this component (Model::destroyContents()
    // calls it just before it destroys the component). The default has nothing to take out.
    virtual void destroyWorldObjects();
    // Connects a slot called just before the component forgets objects whose world is going away.
    Connection subscribeToObjectsLostSignal(const ObjectsLostSignal::slot_type& slot);

protected:
    // Tells the model holding the component, then fires the objects-lost signal; false when
    // neither a model nor a slot heard it.
    bool announceObjectsLost();

private:
    friend class Model;
    // The model holding the component hears of a loss before the slots connected after it, without
    // a slot of its own. A component already heard by slots or another model is watched through
    // the signal, so that everyone hears in the order they came.
    void watchedBy(Model* model);
    Model* watcher_ = nullptr;
    std::unique_ptr<ObjectsLostSignal> objectsLost_;  // made at the first subscription
};

}  // namespace model
}  // namespace ovra
