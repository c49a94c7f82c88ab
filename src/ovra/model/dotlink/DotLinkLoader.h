#pragma once
// Reads a dotLink file: each child of the document names a link type, a "link_source" and any
// number of "link_target" elements. For every target whose movable and source movable are found
// among the model's Graphical (scene nodes) and Physical (actors) components, it makes a link in
// the model and puts it on the controller's graphics update. The links belong to the model; the
// loader keeps nothing of them and owns neither the model nor the controller.
//
// For each link element it writes two progress lines to standard error ("Creating link of type
// '...'", "Found source for link... Searching for targets "), unless setStderrLines(false).
// Every link is an "ovra.movable" link, as Model::createLink makes it, whatever type the file
// names; the loader warns when that differs from what the file says, and setLinkTypesFromFile(true)
// makes the kind the file names instead. A link element with interpolate="true" makes interpolated
// links over the physics world's steps (setPhysicalWorld). A link from a movable to itself, and a
// link that closes a cycle of the file's links (a movable that ends up following itself), are
// made as the file says, with a warning at their element.
#include <ovra/model/dotlink/LinkCycleFinder.h>
#include <ovra/model/ovra_model_export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovra {

class Movable;

namespace data {
namespace dom {
class ElementTable;
class INode;
}  // namespace dom
namespace parser {
namespace detail {
class ElementView;
}
}  // namespace parser
}  // namespace data

namespace physics {
class IWorld;
}

namespace model {

class CentralControllerBase;
struct Graphical;
class Model;
struct ModelComponent;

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
    // The same, read from `table`, the element table of `document` (ElementTable of its
    // getElement(), both alive while this runs): a reader that keeps a document to load again
    // keeps its table too. An empty table walks the document node itself.
    bool load(const data::dom::INode& document, const data::dom::ElementTable& table, Model& model,
              CentralControllerBase& controller);

    // Whether the two standard-error lines per link are written (default true).
    void setStderrLines(bool write) { stderrLines_ = write; }
    bool getStderrLines() const { return stderrLines_; }
    // Whether each link is made of the kind its "type" names through the link registry (true), or
    // as an "ovra.movable" link whatever it names (false, the default).
    void setLinkTypesFromFile(bool fromFile) { typesFromFile_ = fromFile; }
    bool getLinkTypesFromFile() const { return typesFromFile_; }
    // The physics world over whose steps the links marked interpolate="true" are interpolated
    // (not owned; null: such links are made plain, with a warning).
    void setPhysicalWorld(physics::IWorld* world) { physicalWorld_ = world; }

private:
    using ElementView = data::parser::detail::ElementView;
    // An element of the load under way: the node itself, or its index in the table read from.
    struct ElementRef {
        const data::dom::INode* node = nullptr;
        std::uint32_t index = 0;
    };

    // Makes the links of `document`'s children.
    void loadChildren(const ElementView& document);
    void parseLink(const ElementView& link);
    // The movable an endpoint element names in the model, or null.
    Movable* findMovable(const ElementView& endpoint) const;
    // The model's component tagged `submodel`, or null.
    const ModelComponent* componentTagged(std::string_view submodel) const;
    // Warns where the link made for `type` differs from the kind the file names; returns whether
    // the link registry makes `type` when links follow the file's types.
    bool checkLinkType(const ElementView& link, const std::string& type) const;
    // The physics world to interpolate the link's targets over, or null for plain links.
    physics::IWorld* interpolationFor(const ElementView& link) const;
    ElementRef refTo(const ElementView& element) const;
    ElementView viewOf(const ElementRef& element) const;

    Model* model_ = nullptr;
    CentralControllerBase* controller_ = nullptr;
    bool stderrLines_ = true;
    bool logsProgress_ = false;                     // whether progress is logged, during the load under way
    const data::dom::ElementTable* table_ = nullptr;  // what the load under way reads, when a table
    bool typesFromFile_ = false;
    physics::IWorld* physicalWorld_ = nullptr;
    // The component last looked up, and the tag it was looked up by, during the load under way.
    mutable std::string lastSubmodel_;
    mutable const ModelComponent* lastComponent_ = nullptr;
    mutable const Graphical* lastGraphical_ = nullptr;  // lastComponent_ when it is a Graphical
    mutable bool lastComponentKnown_ = false;
    std::size_t linksToReserve_ = 0;  // link elements of the load under way, until room is made
    LinkCycleFinder cycles_;          // the links of the load under way
    // For each link in cycles_, its <link_source> and <link_target> elements (the document's, alive
    // while it loads), to say where a closing link is only when there is one.
    std::vector<std::pair<ElementRef, ElementRef>> cycleElements_;
};

}  // namespace model
}  // namespace ovra
