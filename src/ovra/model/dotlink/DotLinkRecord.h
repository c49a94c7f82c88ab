#pragma once
// What a dotLink file says, as data: every child of the document is a link with a type, its first
// "link_source" child is the source and its children called "link_target" (any case) are the
// targets. The dotLink reader makes links from these records; a tool can read and check them
// without making anything. resolveDotLinkEndpoint() is the one rule that finds the movable an
// endpoint names.
#include <ovra/model/ovra_model_export.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovra {

class Movable;

namespace data {
namespace dom {
class INode;
}
}  // namespace data

namespace model {

class Model;
struct ModelComponent;

// One end of a link.
struct OVRA_MODEL_EXPORT DotLinkEndpoint {
    std::string type;         // "graphical" or "physical", lower-cased as read
    std::string submodel;     // the component's tag in the model
    std::string elementType;  // lower-cased: "physics.actor" or "physics.complex" for actors
    std::string element;      // the scene node's or actor's name
    std::string file;         // where the element is written
    unsigned int line = 0;
    unsigned int column = 0;
    bool complete = false;  // all four attributes are written

    // "submodel/element".
    std::string label() const { return submodel + "/" + element; }
};

// One link element.
struct OVRA_MODEL_EXPORT DotLinkRecord {
    std::string type;  // the link type, lower-cased
    std::string file;
    unsigned int line = 0;
    unsigned int column = 0;
    std::optional<DotLinkEndpoint> source;  // empty when the link has no <link_source>
    std::vector<DotLinkEndpoint> targets;
};

// The endpoint written by `element` (a link_source or link_target element).
OVRA_MODEL_EXPORT DotLinkEndpoint readDotLinkEndpoint(const data::dom::INode& element);
// The record of one link element.
OVRA_MODEL_EXPORT DotLinkRecord readDotLinkRecord(const data::dom::INode& link);
// The records of every link of a document, in file order.
OVRA_MODEL_EXPORT std::vector<DotLinkRecord> readDotLinkRecords(const data::dom::INode& document);
// The records of a dotLink file (looked up as every file is: docs/resources.md); empty when the
// file cannot be read (the XML reader has reported why).
OVRA_MODEL_EXPORT std::optional<std::vector<DotLinkRecord>> readDotLinkFile(const std::string& fileName);

// The movable `endpoint` names in the model: a scene node of a Graphical for "graphical", an
// actor of a Physical for "physical" with element type "physics.actor" or "physics.complex".
// Null when it names nothing; `why`, when given, then says why.
OVRA_MODEL_EXPORT Movable* resolveDotLinkEndpoint(const Model& model, const DotLinkEndpoint& endpoint,
                                                  std::string* why = nullptr);
// The same for the four attribute texts as written (type and element type in any case).
OVRA_MODEL_EXPORT Movable* resolveDotLinkEndpoint(const Model& model, std::string_view type, std::string_view submodel,
                                                  std::string_view elementType, std::string_view element,
                                                  std::string* why = nullptr);
// The same within `component`, the model's component tagged `submodel` (null when the model has
// none): for readers that resolve many endpoints of the same component and look it up once.
OVRA_MODEL_EXPORT Movable* resolveDotLinkEndpointIn(const ModelComponent* component, std::string_view type,
                                                    std::string_view submodel, std::string_view elementType,
                                                    std::string_view element, std::string* why = nullptr);

}  // namespace model
}  // namespace ovra
