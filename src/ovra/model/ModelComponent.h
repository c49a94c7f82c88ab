#pragma once
// Base of every model component; a component is always destroyed through its most derived type.
// A component that records engine objects tells which of them are movable (links may read or write
// those) and announces when it is about to lose them because their world goes away.
#include <ovra/base/AssocVector.h>
#include <ovra/base/Signals.h>
#include <ovra/model/ovra_model_export.h>

#include <string>
#include <vector>

namespace ovra {

class Movable;

namespace model {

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
    // A copy has its own signal, without slots: subscriptions belong to the original.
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
    // Fires the objects-lost signal; false when no slot heard it.
    bool announceObjectsLost();

private:
    ObjectsLostSignal objectsLost_;
};

}  // namespace model
}  // namespace ovra
