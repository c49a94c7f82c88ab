#include <ovra/base/Logger.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/detail/ComponentNotMade.h>
#include <ovra/model/detail/FileRecordCache.h>
#include <ovra/model/dotlink/DotLinkLoader.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

namespace ovra {
namespace model {
namespace {

// The named creation parameter "dotLink.stderr": false (a bool, or the text "false", "off", "no"
// or "0") silences the reader's two standard-error lines per link; anything else keeps them.
bool stderrLinesWanted(const ComponentCreationContext& context) {
    const boost::any* const value = context.findParamValue(LinkFromDotLinkCreator::kStderrParameter);
    if (value == nullptr) return true;
    if (const bool* flag = boost::any_cast<bool>(value)) return *flag;
    if (const std::string* text = boost::any_cast<std::string>(value)) {
        return !(*text == "false" || *text == "off" || *text == "no" || *text == "0");
    }
    return true;
}

// The component parameter "types": "file" makes each link of the kind its type names, "direct"
// (the default) makes every link an "ovra.movable" link; another value warns and keeps the default.
bool linkTypesFromFile(const ComponentCreator::Params& params, const std::string& file) {
    const auto types = params.find("types");
    if (types == params.end() || types->second == "direct") return false;
    if (types->second == "file") return true;
    logging::report(logging::kWarning, "model", "LinkFromDotLinkCreator::create",
                    "unknown value '" + types->second + "' of the parameter 'types' (expected 'direct' or 'file'); " +
                        "every link is made as 'ovra.movable'",
                    file);
    return false;
}

// What the cache keeps of a dotLink file: the document read (the reader makes links from its
// elements, which are its records), the document's element table, so that no load lays the
// elements out again, and what reading it reported.
struct DotLinkTape {
    std::vector<detail::LoggedEvent> readEvents;
    SharedPtr<data::dom::INode> document;
    data::dom::ElementTable table;  // points into `document`, which the tape keeps alive
};

// The file's document and its element table: a kept tape, or a fresh read (kept when there is
// a cache and the file could be read). The document is null when the file cannot be read (the
// XML reader has reported why, and nothing is kept).
std::shared_ptr<const DotLinkTape> readDocument(const ComponentCreationContext& context, const std::string& path) {
    detail::FileRecordCache* const cache = context.getFileCache();
    data::dom::xml::XmlSerializer serializer;
    if (cache == nullptr) {
        auto recording = std::make_shared<DotLinkTape>();
        serializer.parseRelativeTo(path, context.getSourceFolder());
        recording->document = serializer.getDocumentNode();
        if (recording->document) recording->table = data::dom::ElementTable(recording->document->getElement());
        return recording;
    }
    const std::int64_t readAt = detail::FileRecordCache::now();
    data::dom::FileStamp stamp;
    const std::string resolved = cache->resolve(path, context.getSourceFolder(), stamp);
    if (auto tape = cache->find<DotLinkTape>(detail::FileRecordCache::Format::DotLink, resolved, stamp)) {
        detail::replayEvents(tape->readEvents);
        return tape;
    }
    auto recording = std::make_shared<DotLinkTape>();
    {
        const detail::EventRecording reading(&recording->readEvents);
        if (resolved.empty()) {
            serializer.parseRelativeTo(path, context.getSourceFolder());
        } else {
            serializer.parseResolved(resolved);
        }
    }
    recording->document = serializer.getDocumentNode();
    if (recording->document) {
        recording->table = data::dom::ElementTable(recording->document->getElement());
        cache->keep(detail::FileRecordCache::Format::DotLink, resolved, stamp, readAt, recording);
    }
    return recording;
}

}  // namespace

const char* const LinkFromDotLinkCreator::kStderrParameter = "dotLink.stderr";

LinkFromDotLinkCreator::LinkFromDotLinkCreator() = default;
LinkFromDotLinkCreator::~LinkFromDotLinkCreator() = default;

void LinkFromDotLinkCreator::create(const ComponentCreationContext& context, const Params& params) {
    const auto file = params.find("file");
    // Without a file the component stands for nothing: the model is built without links, quietly
    // (a collector hears of it).
    if (file == params.end()) {
        detail::noteComponentNotMade("LinkFromDotLinkCreator::create", context,
                                     "has no 'file' parameter; no link is made");
        return;
    }
    const std::shared_ptr<const DotLinkTape> read = readDocument(context, file->second);
    const SharedPtr<data::dom::INode>& document = read->document;
    if (!document) return;

    CentralControllerBase* const controller = context.getCentralController();
    if (!controller) {
        logging::report(logging::kWarning, "model", "LinkFromDotLinkCreator::create",
                        "no central controller to update links with; no link made", document->getFile(),
                        document->getLine(), document->getColumn());
        return;
    }
    DotLinkLoader loader;
    loader.setStderrLines(stderrLinesWanted(context));
    loader.setLinkTypesFromFile(linkTypesFromFile(params, document->getFile()));
    loader.setPhysicalWorld(context.getPhysicalWorld());
    loader.load(*document, read->table, context.getModel(), *controller);
}

}  // namespace model
}  // namespace ovra
