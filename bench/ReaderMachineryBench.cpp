// Whether the readers' hand-written machinery pays against the plain standard way, on what
// exporters write:
//  - numbers: the readers' parseFloat (a fast path for plain decimals, std::from_chars otherwise)
//    and parseFloatText (the same for an attribute's NUL-terminated text, the plain decimal read
//    inline) against std::from_chars alone, on 100,000 attribute texts;
//  - attribute look-ups: AttributeSet (all attributes of an element fetched at once, then
//    scanned) and ElementReader::findEach (one pass over them for all the names) against
//    INode::findAttribute per name, looking up six names (four absent, as the readers do) on
//    10,000 elements of eight attributes.
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/detail/AttributeSet.h>
#include <ovra/data/parser/detail/ElementReader.h>
#include <ovra/data/parser/detail/ValueParsing.h>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Built on the first call and then shared, so that the three number benchmarks parse the same
// texts.
const std::vector<std::string>& numberTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        char buffer[32];
        for (int i = 0; i < 100000; ++i) {
            // Gives plain decimals with six places and no exponent: i = 1 makes "-0.731000", and i
            // = 976 makes "713.456000", the largest magnitude, so the buffer has room to spare. As
            // 977 is odd, each magnitude turns up with both signs.
            std::snprintf(buffer, sizeof buffer, "%.6f", (i % 2 ? -1.0 : 1.0) * (i % 977) * 0.731);
            made.emplace_back(buffer);
        }
        return made;
    }();
    return texts;
}

void ParseFloat_Readers(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::string& text : numberTexts()) {
            float value = 0.0f;
            ovra::data::parser::detail::parseFloat(text, value);
            // Summing makes every parsed value count, so that together with DoNotOptimize the
            // compiler cannot drop the parsing.
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void ParseFloatText_Readers(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::string& text : numberTexts()) {
            float value = 0.0f;
            // No length is passed here: the end of the text is marked only by the NUL that c_str()
            // guarantees.
            ovra::data::parser::detail::parseFloatText(text.c_str(), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void ParseFloat_FromChars(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::string& text : numberTexts()) {
            float value = 0.0f;
            // The result is ignored because each text is one whole number; on a failure value
            // would stay 0 and add nothing to the sum.
            std::from_chars(text.data(), text.data() + text.size(), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

const ovra::SharedPtr<ovra::data::dom::INode>& elements() {
    // Declared before root and so destroyed after it: the serializer that parsed the document
    // outlives the node kept from it.
    static ovra::data::dom::xml::XmlSerializer serializer;
    // The benchmarks walk getNodes() of this node as the 10,000 lights, so it has to be the nodes
    // element itself.
    static const ovra::SharedPtr<ovra::data::dom::INode> root = [] {
        std::ostringstream text;
        text << "<nodes>";
        for (int i = 0; i < 10000; ++i) {
            // Three of the eight attributes (powerScale, exporter and layer) are never asked for;
            // they are there to be passed over, as in a real file.
            text << "<light name=\"l" << i << "\" type=\"spot\" castShadows=\"true\" visible=\"true\" powerScale=\"1\""
                 << " id=\"" << i << "\" exporter=\"b2o\" layer=\"2\"/>";
        }
        text << "</nodes>";
        serializer.parseString(text.str(), "bench.scene");
        return serializer.getDocumentNode();
    }();
    return root;
}

// Five of these names are on every light and only "shadow" is absent, so one pass over the 10,000
// elements finds 50,000.
const char* const kNames[] = {"name", "id", "type", "shadow", "castShadows", "visible"};

void Attributes_AttributeSet(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& element : elements()->getNodes()) {
            // Built inside the timed loop because fetching all the attributes is the price of the
            // look-ups that follow; moved out, the comparison with findAttribute would leave that
            // cost out.
            const ovra::data::parser::detail::AttributeSet attributes(*element);
            for (const char* name : kNames) found += attributes.find(name) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
}

void Attributes_FindEach(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& element : elements()->getNodes()) {
            const ovra::data::parser::detail::AttributeSet attributes(*element);
            // One slot per entry of kNames, left uninitialised: findEach has to fill all six, with
            // null for an absent name, since the loop below reads each of them. A seventh name
            // needs a seventh slot.
            const char* texts[6];
            ovra::data::parser::detail::ElementReader::findEach(attributes, kNames, texts);
            for (const char* text : texts) found += text != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
}

void Attributes_FindAttribute(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& element : elements()->getNodes()) {
            // Each name goes back to the element by itself: 60,000 calls in one pass.
            for (const char* name : kNames) found += element->findAttribute(name) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

// The ratios in main refer to these benchmarks by their function names as strings, so a renamed
// function must be renamed there too.
BENCHMARK(ParseFloat_Readers)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseFloatText_Readers)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseFloat_FromChars)->Unit(benchmark::kMicrosecond);
BENCHMARK(Attributes_AttributeSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(Attributes_FindEach)->Unit(benchmark::kMicrosecond);
BENCHMARK(Attributes_FindAttribute)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    std::vector<char*> args = bench::withInterleavingDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    // Initialize takes the flags it knows out of args and lowers count to match.
    benchmark::Initialize(&count, args.data());
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Below 1: the hand-written side pays.
    bench::printRatio(reporter, "ParseFloat_Readers", "ParseFloat_FromChars", 1.0);
    bench::printRatio(reporter, "ParseFloatText_Readers", "ParseFloat_FromChars", 1.0);
    // Both attribute variants are held against the same findAttribute run; 400 us against 500 us,
    // for example, is a ratio of 0.8.
    bench::printRatio(reporter, "Attributes_AttributeSet", "Attributes_FindAttribute", 1.0);
    bench::printRatio(reporter, "Attributes_FindEach", "Attributes_FindAttribute", 1.0);
    benchmark::Shutdown();
    return 0;
}
