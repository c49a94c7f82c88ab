/*
 * Turns the callbacks of a parser run into plain data that a test can check afterwards. The
 * collector subscribes in its constructor, so it must exist before load() is called; each handler
 * then stores a copy of the record and adds a line to the shared order list. The two load helpers
 * feed a parser from a fixture file or from a string and return what its load() returns.
 */
#pragma once
// Collects the records an XODE parser fires, with the order of every signal as text
// ("body crate", "geom crate-shape", "mass", "joint pivot", "material wood", "ended").
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/xode/XODEParserV1.h>

#include <string>
#include <vector>

namespace ovra {
namespace test {

using data::parser::xode::XODEParser;

struct XODERecordCollector {
    explicit XODERecordCollector(XODEParser& parser) {
        connections.push_back(parser.subscribeToBodySignal([this](const XODEParser::BodyDesc& d) {
            bodies.push_back(d);
            order.push_back("body " + d.name);
        }));
        connections.push_back(parser.subscribeToGeomSignal([this](const XODEParser::GeomDesc& d) {
            geoms.push_back(d);
            order.push_back("geom " + d.name);
        }));
        connections.push_back(parser.subscribeToMassSignal([this](const XODEParser::MassDesc& d) {
            masses.push_back(d);
            // Uses the parent's name: a mass whose parentName is "crate" gives "mass crate".
            order.push_back("mass " + d.parentName);
        }));
        connections.push_back(parser.subscribeToJointSignal([this](const XODEParser::JointDesc& d) {
            joints.push_back(d);
            order.push_back("joint " + d.name);
        }));
        connections.push_back(parser.subscribeToMaterialSignal([this](const XODEParser::MaterialDesc& d) {
            materials.push_back(d);
            order.push_back("material " + d.name);
        }));
        connections.push_back(parser.subscribeToParseEndedSignal([this]() { order.push_back("ended"); }));
    }
    ~XODERecordCollector() {
        // The handlers hold this object's address, so they must be gone before its vectors are.
        for (auto& c : connections) c.disconnect();
    }
    // A copy would share the connections while the handlers still filled the original.
    XODERecordCollector(const XODERecordCollector&) = delete;
    XODERecordCollector& operator=(const XODERecordCollector&) = delete;

    // The first match wins when names repeat, and null means none. The pointer leads into the
    // vector, so a body recorded later may invalidate it.
    const XODEParser::BodyDesc* body(const std::string& name) const {
        for (const auto& b : bodies) {
            if (b.name == name) return &b;
        }
        return nullptr;
    }
    const XODEParser::JointDesc* joint(const std::string& name) const {
        for (const auto& j : joints) {
            if (j.name == name) return &j;
        }
        return nullptr;
    }

    std::vector<XODEParser::BodyDesc> bodies;
    std::vector<XODEParser::GeomDesc> geoms;
    std::vector<XODEParser::MassDesc> masses;
    std::vector<XODEParser::JointDesc> joints;
    std::vector<XODEParser::MaterialDesc> materials;
    // One list for all kinds, since the separate vectors can't show whether a geom came before a
    // joint.
    std::vector<std::string> order;
    std::vector<Connection> connections;
};

inline std::string xodeFixture(const std::string& file) {
    // The std::string makes + a concatenation; "a.xode" gives the data folder followed by
    // "/xode/a.xode".
    return std::string(OVRA_TEST_DATA_DIR) + "/xode/" + file;
}

// Reads the fixture and runs the parser on it.
inline bool loadXodeFixture(XODEParser& parser, const std::string& file) {
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(xodeFixture(file), false);
    return parser.load(serializer.getDocumentNode());
}

// Reads the text (named `source` in messages) and runs the parser on it.
inline bool loadXodeText(XODEParser& parser, const std::string& text, const std::string& source = "inline.xode") {
    data::dom::xml::XmlSerializer serializer;
    serializer.parseString(text, source);
    return parser.load(serializer.getDocumentNode());
}

}  // namespace test
}  // namespace ovra
