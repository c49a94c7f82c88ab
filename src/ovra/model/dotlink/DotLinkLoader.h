#pragma once
// Reads a dotLink file: each child of the document names a link type, a "link_source" and any
// number of "link_target" elements. For every target whose movable and source movable are found
// among the model's Graphical (scene nodes) and Physical (actors) components, it makes a link in
// the model and puts it on the controller's graphics update. The links belong to the model; the
// loader keeps nothing of them and owns neither the model nor the controller.
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {

class Movable;

namespace data {
namespace dom {
class INode;
}
}  // namespace data

namespace model {

class CentralControllerBase;
class Model;

class OVRA_MODEL_EXPORT DotLinkLoader {
public:
    DotLinkLoader();
    ~DotLinkLoader();
    DotLinkLoader(const DotLinkLoader&) = default;
    DotLinkLoader& operator=(const DotLinkLoader&) = default;

    // Reads `file` and makes its links; false when the file yields no document (the XML reader has
    // logged why). A missing attribute throws a boost::bad_get naming file, line and element.
    bool load(const std::string& file, Model& model, CentralControllerBase& controller);
    // Makes the links of a document node's children; always true. Throws as above.
    bool load(const data::dom::INode& document, Model& model, CentralControllerBase& controller);

private:
    void parseLink(const data::dom::INode& link);
    // The movable an endpoint element names in the model, or null.
    Movable* findMovable(const data::dom::INode& endpoint) const;

    Model* model_ = nullptr;
    CentralControllerBase* controller_ = nullptr;
};

}  // namespace model
}  // namespace ovra
