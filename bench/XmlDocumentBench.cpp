// Reading a 10,000-node dotScene file through the document layer against pugixml alone.
// "Parse" reads the file; "Walk" also visits every element as a scene reader does: element
// names, children, and for each element a presence test and a read of the usual attributes, the
// same calls on both sides. "Tree" makes every node once, the fixed cost of the node tree.
// Prints our times as multiples of pugixml's. DotSceneLoadBench measures the whole stack.
#include <ovra/data/dom/XmlSerializer.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kNodes = 10000;

// A scene of kNodes nodes, every tenth with four children, each with a transform and an entity.
std::string writeScene() {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("ovra-bench-" + std::to_string(::getpid()) + ".scene")).string();
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene formatVersion=\"1.0.0\">\n  <nodes>\n";
    for (int i = 0; i < kNodes; ++i) {
        const bool parent = i % 10 == 0;
        const bool child = !parent && i % 10 <= 4;
        const char* indent = child ? "      " : "    ";
        out << indent << "<node name=\"node" << i << "\" id=\"" << i << "\">\n"
            << indent << "  <position x=\"" << i * 0.5 << "\" y=\"1.250000\" z=\"-3.500000\"/>\n"
            << indent << "  <rotation qw=\"1.000000\" qx=\"0.000000\" qy=\"0.000000\" qz=\"0.000000\"/>\n"
            << indent << "  <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
            << indent << "  <entity name=\"entity" << i << "\" meshFile=\"crate.mesh\" castShadows=\"true\"/>\n";
        if (!parent) out << indent << "</node>\n";
        if (i % 10 == 4 || (parent && i + 1 >= kNodes)) out << "    </node>\n";
    }
    out << "  </nodes>\n</scene>\n";
    return path;
}

const std::string& scenePath() {
    static const std::string path = writeScene();
    return path;
}

const char* const kAttributes[] = {"name", "id", "x", "y", "z", "qw", "qx", "qy", "qz", "meshFile", "castShadows"};

std::size_t walkPugi(const pugi::xml_node& element) {
    std::size_t seen = std::string(element.name()).size();
    // The same calls as walkNodes: a presence test, then the value.
    for (const char* name : kAttributes) {
        if (element.attribute(name)) seen += std::string(element.attribute(name).as_string("")).size();
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) seen += walkPugi(child);
    }
    return seen;
}

std::size_t walkNodes(const ovra::data::dom::INode& node) {
    std::size_t seen = node.getName().size();
    for (const char* name : kAttributes) {
        if (node.hasAttribute(name)) seen += node.getAttribute(name, std::string()).size();
    }
    for (const ovra::SharedPtr<ovra::data::dom::INode>& child : node.getNodes()) seen += walkNodes(*child);
    return seen;
}

std::size_t countNodes(const ovra::data::dom::INode& node) {
    std::size_t count = 1;
    for (const ovra::SharedPtr<ovra::data::dom::INode>& child : node.getNodes()) count += countNodes(*child);
    return count;
}

void PugixmlParse(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(scenePath().c_str()));
    }
}

void SerializerParse(benchmark::State& state) {
    for (auto _ : state) {
        ovra::data::dom::xml::XmlSerializer serializer;
        benchmark::DoNotOptimize(serializer.parse(scenePath(), false));
    }
}

// The fixed cost of the node tree: every node made once.
void SerializerTree(benchmark::State& state) {
    for (auto _ : state) {
        ovra::data::dom::xml::XmlSerializer serializer;
        serializer.parse(scenePath(), false);
        benchmark::DoNotOptimize(countNodes(*serializer.getDocumentNode()));
    }
}

void PugixmlWalk(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_file(scenePath().c_str());
        benchmark::DoNotOptimize(walkPugi(document.document_element()));
    }
}

void SerializerWalk(benchmark::State& state) {
    for (auto _ : state) {
        ovra::data::dom::xml::XmlSerializer serializer;
        serializer.parse(scenePath(), false);
        benchmark::DoNotOptimize(walkNodes(*serializer.getDocumentNode()));
    }
}

// Keeps the real time per iteration of every run, by name, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerParse)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerTree)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* ours, const char* base) {
        const auto o = reporter.times.find(ours);
        const auto b = reporter.times.find(base);
        if (o == reporter.times.end() || b == reporter.times.end() || b->second <= 0.0) return;
        std::printf("%-16s %5.2fx %s (%d dotScene nodes)\n", ours, o->second / b->second, base, kNodes);
    };
    ratio("SerializerParse", "PugixmlParse");
    ratio("SerializerTree", "PugixmlParse");
    ratio("SerializerWalk", "PugixmlWalk");
    ratio("SerializerWalk", "PugixmlParse");
    std::remove(scenePath().c_str());
    benchmark::Shutdown();
    return 0;
}
