/*
 * Gathers what a dotScene parser fires into plain vectors, so a test can load a document first and
 * look at the records afterwards. RecordCollector subscribes in its constructor and must therefore
 * be built before the load. The load helpers turn inline XML or a fixture file into a document
 * tree and run the parser on it, and sceneWithNode() wraps a fragment into a small whole scene.
 */
#pragma once
// Collects the records a dotScene parser fires, in order, for the parser tests.
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/dotscene/DotSceneParserV1.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace test {

using data::parser::dotscene::DotSceneParser;

struct RecordCollector {
    explicit RecordCollector(DotSceneParser& parser) {
        connections.emplace_back(parser.subscribeToNodeSignal([this](DotSceneParser::NodeDesc d) {
            order.push_back("node " + d.name + " < " + d.parentNodeName);
            nodes.push_back(d);
        }));
        connections.emplace_back(parser.subscribeToEntitySignal([this](DotSceneParser::EntityDesc d) {
            order.push_back("entity " + d.name + " < " + d.parentNodeName);
            entities.push_back(d);
        }));
        connections.emplace_back(parser.subscribeToCameraSignal([this](DotSceneParser::CameraDesc d) {
            order.push_back("camera " + d.name + " < " + d.parentNodeName);
            cameras.push_back(d);
        }));
        connections.emplace_back(parser.subscribeToLightSignal([this](DotSceneParser::LightDesc d) {
            order.push_back("light " + d.name + " < " + d.parentNodeName);
            lights.push_back(d);
        }));
        connections.emplace_back(parser.subscribeToSceneSignal([this](const DotSceneParser::SceneDesc& d) {
            scenes.push_back(d);
            // Adds up instead of assigning. One load of three records followed by the scene gives
            // 3; `order` is not cleared between loads, so a second such load adds 6 and makes it
            // 9.
            recordsBeforeScene += order.size();
        }));
    }

    const DotSceneParser::NodeDesc* node(const std::string& name) const { return find(nodes, name); }
    const DotSceneParser::EntityDesc* entity(const std::string& name) const { return find(entities, name); }
    const DotSceneParser::CameraDesc* camera(const std::string& name) const { return find(cameras, name); }
    const DotSceneParser::LightDesc* light(const std::string& name) const { return find(lights, name); }

    template <class T>
    static const T* find(const std::vector<T>& records, const std::string& name) {
        // Names need not be unique: the first match in firing order wins, and an unknown name
        // gives nullptr. The pointer may go stale once another record of that kind is stored, as
        // the vector can then move its contents.
        for (const T& record : records) {
            if (record.name == name) return &record;
        }
        return nullptr;
    }

    std::vector<ScopedConnection> connections;
    std::vector<std::string> order;  // "<kind> <name> < <parent>"
    std::vector<DotSceneParser::NodeDesc> nodes;
    std::vector<DotSceneParser::EntityDesc> entities;
    std::vector<DotSceneParser::CameraDesc> cameras;
    std::vector<DotSceneParser::LightDesc> lights;
    std::vector<DotSceneParser::SceneDesc> scenes;  // not in `order`
    std::size_t recordsBeforeScene = 0;
};

// Parses `xml` (named `name` in messages) and runs the parser on it.
inline bool loadText(DotSceneParser& parser, const std::string& xml, const std::string& name = "test.scene") {
    data::dom::xml::XmlSerializer serializer;
    // Bad XML marks the test as failed but does not stop it, so load() still runs.
    EXPECT_TRUE(serializer.parseString(xml, name)) << xml;
    return parser.load(serializer.getDocumentNode());
}

inline bool loadFixture(DotSceneParser& parser, const std::string& file) {
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(std::string(OVRA_TEST_DATA_DIR) + "/dotscene/" + file, false);
    return parser.load(serializer.getDocumentNode());
}

// A one-node scene whose node holds `inner`.
inline std::string sceneWithNode(const std::string& inner, const std::string& sceneAttributes = "") {
    // The extra attributes are put straight after a closing quote, so a non-empty string must
    // start with a space.
    return "<scene formatVersion=\"1.1\"" + sceneAttributes + "><nodes><node name=\"n\">" + inner +
           "</node></nodes></scene>";
}

}  // namespace test
}  // namespace ovra
