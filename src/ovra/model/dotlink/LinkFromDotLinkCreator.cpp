#include <ovra/base/Logger.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/dotlink/DotLinkLoader.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>

#include <sstream>

namespace ovra {
namespace model {

LinkFromDotLinkCreator::LinkFromDotLinkCreator() = default;
LinkFromDotLinkCreator::~LinkFromDotLinkCreator() = default;

void LinkFromDotLinkCreator::create(const ComponentCreationContext& context, const Params& params) {
    logging::logger& log = logging::logger::instance();
    const auto file = params.find("file");
    // Without a file the component stands for nothing: the model is built without links, quietly.
    if (file == params.end()) return;
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(file->second, false);
    const SharedPtr<data::dom::INode> document = serializer.getDocumentNode();
    if (!document) return;

    CentralControllerBase* const controller = context.getCentralController();
    if (!controller) {
        if (log.accepts(4)) {
            std::ostringstream text;
            text << document->getFile() << ':' << document->getLine()
                 << ": LinkFromDotLinkCreator::create(): no central controller to update links with; no link made";
            log.log(4, "model", text.str());
        }
        return;
    }
    DotLinkLoader().load(*document, context.getModel(), *controller);
}

}  // namespace model
}  // namespace ovra
