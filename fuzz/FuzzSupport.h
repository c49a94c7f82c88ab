#pragma once
// What the fuzz targets share: logging that builds every line but prints none and aborts on an
// unlocated error of the readers, a document read from the fuzzer's bytes, and an exhaustive,
// iterative walk of a document tree.
#include <ovra/base/Logger.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/data/dom/AttributeValue.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/XmlSerializer.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ovra {
namespace fuzz {

// Aborts with a message: libFuzzer then saves the input as a crash.
[[noreturn]] inline void fail(const std::string& what, const std::string& detail) {
    std::fprintf(stderr, "fuzz: %s: %s\n", what.c_str(), detail.c_str());
    std::abort();
}

// True when `text` starts with "<sourceName>:<digit>", the location prefix of a located line.
inline bool isLocated(const std::string& text, const std::string& sourceName) {
    const std::size_t colon = sourceName.size();
    return text.size() > colon + 1 && text.compare(0, colon, sourceName) == 0 && text[colon] == ':' &&
           std::isdigit(static_cast<unsigned char>(text[colon + 1])) != 0;
}

// Installs, once per process, a sink that accepts every line, so that the text of each message is
// built (and so fuzzed) while nothing reaches standard error; OVRA_FUZZ_LOG=<level> prints the
// lines up to that level, to see what an input does. Errors and warnings of the XML reader and of
// the scene parsers must name the document: an unlocated one aborts.
inline void installLogging(const std::string& sourceName) {
    static const bool installed = [&sourceName] {
        logging::logger& log = logging::logger::instance();
        const char* threshold = std::getenv("OVRA_FUZZ_LOG");
        log.setStderrLevel(threshold != nullptr ? std::atoi(threshold) : -1);
        log.addSink([sourceName](int level, const std::string& domain, const std::string& text) {
            const bool reader = domain == "data" || domain == "loader.dotscene" || domain == "loader.xode";
            if (reader && level <= 4 && !isLocated(text, sourceName)) fail("unlocated " + domain + " line", text);
        });
        return true;
    }();
    (void)installed;
}

// A document read from memory; the serializer keeps it alive with the root node.
struct Document {
    Document(const std::uint8_t* data, std::size_t size, const std::string& sourceName) {
        serializer.parseString(std::string(reinterpret_cast<const char*>(data), size), sourceName);
        root = serializer.getDocumentNode();
    }

    data::dom::xml::XmlSerializer serializer;
    SharedPtr<data::dom::INode> root;  // empty when the bytes are not XML
};

// Reads an attribute through every accessor and checks that they agree.
inline void touchAttribute(const data::dom::INode& node, const std::string& name, const std::string& sourceName) {
    const bool present = node.hasAttribute(name);
    const char* found = node.findAttribute(name.c_str());
    const std::string text = node.getAttribute(name, "\x01");
    data::dom::AttributeValue value = node.getAttributeValue(name);
    if (value.hasText() != present || (found != nullptr) != present) fail("attribute accessors disagree", name);
    if (present) {
        if (value.text() != text || text != found) fail("attribute texts disagree", name);
        return;
    }
    if (text != "\x01") fail("getAttribute ignored its fallback", name);
    try {
        boost::get<std::string>(std::move(value));
    } catch (const boost::bad_get& error) {
        // The located error of a missing attribute: it must name the document.
        if (!isLocated(error.what(), sourceName)) fail("unlocated missing-attribute error", error.what());
        return;
    }
    fail("a missing attribute read as text", name);
}

// Reads every attribute of the element (through getAttributes, then one by one by name), and
// the names the readers ask for whether the element has them or not.
inline void touchAttributes(const data::dom::INode& node, const std::string& sourceName) {
    static const char* const kAsked[] = {"name", "type", "value", "file", "id", "x", "y", "z", "w", ""};
    std::vector<data::dom::INode::AttributeView> views(4);
    std::size_t count = node.getAttributes(views.data(), views.size());
    if (count > views.size()) {
        views.resize(count);
        if (node.getAttributes(views.data(), views.size()) != count) fail("getAttributes changed its count", "");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (views[i].name == nullptr || views[i].value == nullptr) fail("getAttributes gave null", "");
        const std::string name = views[i].name;
        touchAttribute(node, name, sourceName);
        // Look-ups by name find the first attribute of that name.
        std::size_t first = 0;
        while (name != views[first].name) ++first;
        if (node.getAttribute(name, "") != views[first].value) fail("getAttributes and getAttribute disagree", name);
    }
    for (const char* name : kAsked) touchAttribute(node, name, sourceName);
}

// Visits every element below and including `root` without recursion (the input decides the
// depth), reading its name, text, position, attributes and children through each accessor.
inline void walk(const SharedPtr<data::dom::INode>& root, const std::string& sourceName) {
    constexpr std::size_t kLookedUpChildren = 8;
    std::vector<SharedPtr<data::dom::INode>> pending{root};
    while (!pending.empty()) {
        const SharedPtr<data::dom::INode> node = std::move(pending.back());
        pending.pop_back();
        if (!node) continue;
        const std::string name = node->getName();
        if (node->getNameView() != name) fail("getNameView and getName disagree", name);
        (void)node->getText();
        if (node->getFile() != sourceName) fail("node names another file", node->getFile());
        if (node->getLine() == 0) fail("node without a line", name);
        (void)node->getColumn();
        touchAttributes(*node, sourceName);
        touchAttribute(*node, name, sourceName);

        const data::dom::INode::NodeList& children = node->getNodes();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const SharedPtr<data::dom::INode>& child = children[i];
            if (!child) continue;
            // A look-up per child would make wide elements quadratic; the first few show the point.
            if (i < kLookedUpChildren) {
                const SharedPtr<data::dom::INode> first = node->getNodeByName(child->getName());
                if (!first || first->getName() != child->getName())
                    fail("getNodeByName lost a child", child->getName());
            }
            pending.push_back(child);
        }
    }
}

}  // namespace fuzz
}  // namespace ovra
