// Fuzzes the XML document layer and the dotModel reader: the bytes are read as an XML document,
// every element is walked through each INode accessor, then DotModelParserV1 reads the document
// into model templates. A missing attribute ends the read with a located boost::bad_get, which is
// expected; anything else that escapes, or a crash, leak or undefined behaviour, is a finding.
#include <ovra/base/StringUtil.h>
#include <ovra/data/parser/dotmodel/DotModelParserV1.h>
#include <ovra/model/detail/DotModelListener.h>

#include "FuzzSupport.h"

#include <boost/variant/get.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using ovra::data::parser::dotmodel::DotModelParser;

const std::string kSource = "fuzz.model";

// Counts the signals of one read, to check that they pair up.
struct SignalCounts {
    std::size_t models = 0;
    std::size_t finished = 0;
    std::size_t parseEnded = 0;
};

void readAsDotModel(const ovra::SharedPtr<ovra::data::dom::INode>& root) {
    ovra::data::parser::dotmodel::DotModelParserV1 parser;
    ovra::model::detail::DotModelListener listener;
    SignalCounts counts;
    parser.subscribeToModelSignal([&](const DotModelParser::ModelDesc& model) {
        if (model.name != ovra::StringUtil::toLowerCase(model.name))
            ovra::fuzz::fail("model name not lower-cased", model.name);
        ++counts.models;
        listener.onModel(model);
    });
    parser.subscribeToModelComponentSignal(
        [&](const ovra::model::ModelComponent::Desc& component) { listener.onModelComponent(component); });
    parser.subscribeToModelFinishedSignal([&](const DotModelParser::ModelDesc& model) {
        ++counts.finished;
        listener.onModelFinished(model);
    });
    parser.subscribeToParseEndedSignal([&] { ++counts.parseEnded; });

    try {
        if (!parser.load(root)) ovra::fuzz::fail("dotModel load refused a document", root->getName());
    } catch (const boost::bad_get& error) {
        if (!ovra::fuzz::isLocated(error.what(), kSource)) ovra::fuzz::fail("unlocated bad_get", error.what());
        return;
    }
    if (counts.models != counts.finished || counts.parseEnded != 1) {
        ovra::fuzz::fail("unpaired dotModel signals", std::to_string(counts.models) + " models, " +
                                                          std::to_string(counts.finished) + " finished, " +
                                                          std::to_string(counts.parseEnded) + " parse ended");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovra::fuzz::installLogging(kSource);
    ovra::fuzz::Document document(data, size, kSource);
    if (!document.root) return 0;
    ovra::fuzz::walk(document.root, kSource);
    readAsDotModel(document.root);
    return 0;
}
