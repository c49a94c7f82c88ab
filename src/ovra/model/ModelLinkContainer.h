#pragma once
// The links of a model.
#include <ovra/model/ovra_model_export.h>

#include <deque>

namespace ovra {
namespace model {

struct ModelLink;

class OVRA_MODEL_EXPORT ModelLinkContainer {
public:
    ModelLinkContainer();
    virtual ~ModelLinkContainer();
    ModelLinkContainer(const ModelLinkContainer&) = delete;
    ModelLinkContainer& operator=(const ModelLinkContainer&) = delete;

    void addModelLink(ModelLink* link);
    void removeModelLink(ModelLink* link);
    void destroyAllModelLinks();

private:
    std::deque<ModelLink*> links_;
};

}  // namespace model
}  // namespace ovra
