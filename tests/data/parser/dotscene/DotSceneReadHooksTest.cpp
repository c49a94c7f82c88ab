// The two walks of DotSceneParserV1: over the parsed tree directly (the class itself), and through
// the document's nodes (any subclass, since it may override a read hook). Both must read every file
// the same way, and an overridden hook must be called wherever the class would call its own.
#include "RecordCollector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

using data::parser::dotscene::DotSceneParserV1;

// Overrides nothing: walks through the nodes, with the class's own reading in every hook.
class ThroughNodes : public DotSceneParserV1 {};

// Every field of every record, in firing order.
struct Fingerprint {
    // The slots capture this and write into `out`, so a Fingerprint must stay where it was built
    // and outlive the load. It has to be built before load(), since the records go out while
    // load() runs.
    explicit Fingerprint(DotSceneParser& parser) {
        connections.emplace_back(parser.subscribeToSceneSignal([this](const DotSceneParser::SceneDesc& d) {
            out << "scene " << d.ambientColour.has_value() << d.backgroundColour.has_value() << d.fog.has_value()
                << " externals " << d.externals.size();
            for (const auto& e : d.externals) out << ' ' << e.type << '=' << e.file;
            userData(d.userData);
            // Fog is optional, so its fields may be read only behind this check. The mode is an
            // enumeration and is written as its integer value.
            if (d.fog)
                out << " fog " << int(d.fog->mode) << ' ' << d.fog->density << ' ' << d.fog->start << ' ' << d.fog->end;
            out << '\n';
        }));
        connections.emplace_back(parser.subscribeToNodeSignal([this](const DotSceneParser::NodeDesc& d) {
            object("node", d);
            // Floats go out with the stream's default six significant digits, so the two walks
            // count as equal when they agree to that precision.
            out << ' ' << d.position.x << ',' << d.position.y << ',' << d.position.z << ' ' << d.orientation.w << ','
                << d.orientation.x << ',' << d.orientation.y << ',' << d.orientation.z << ' ' << d.scale.x << ','
                << d.scale.y << ',' << d.scale.z << " look " << d.lookTarget.given << d.lookTarget.nodeName << ' '
                << d.lookTarget.line << ':' << d.lookTarget.column << ' ' << int(d.lookTarget.relativeTo);
            vector(d.lookTarget.position);
            vector(d.lookTarget.localDirection);
            out << '\n';
        }));
        connections.emplace_back(parser.subscribeToEntitySignal([this](const DotSceneParser::EntityDesc& d) {
            object("entity", d);
            out << ' ' << d.meshName << ' ' << d.materialName << ' ' << d.castShadows << d.visible;
            for (const auto& sub : d.subEntities) out << ' ' << sub.index << '=' << sub.materialName;
            out << '\n';
        }));
        connections.emplace_back(parser.subscribeToCameraSignal([this](const DotSceneParser::CameraDesc& d) {
            object("camera", d);
            out << ' ' << d.fov << ' ' << d.aspectRatio << ' ' << d.projectionType << ' ' << d.trackTarget << ' '
                << d.nearClipDistance << ' ' << d.farClipDistance;
            vector(d.trackOffset);
            out << '\n';
        }));
        connections.emplace_back(parser.subscribeToLightSignal([this](const DotSceneParser::LightDesc& d) {
            object("light", d);
            out << ' ' << d.type << d.visible << d.castShadows;
            colour(d.diffuseColour);
            colour(d.specularColour);
            vector(d.direction);
            out << ' ' << d.spotInnerAngle << ' ' << d.spotOuterAngle << ' ' << d.spotFalloff << ' ' << d.attenuationRange
                << ' ' << d.attenuationConstant << ' ' << d.attenuationLinear << ' ' << d.attenuationQuadratic << '\n';
        }));
    }

    // Shared by nodes, entities, cameras and lights. Line and column are part of the text, so a
    // walk that reads the right values but places a record elsewhere in the file fails the
    // comparison too.
    void object(const char* kind, const DotSceneParser::ObjectDesc& d) {
        out << kind << ' ' << d.name << " id " << d.id << " < " << d.parentNodeName << " as " << d.graphicalName
            << " at " << d.line << ':' << d.column;
        userData(d.userData);
    }
    void vector(const Vector3& v) { out << ' ' << v.x << ',' << v.y << ',' << v.z; }
    void colour(const Color& c) { out << ' ' << c.r << ',' << c.g << ',' << c.b << ',' << c.a; }
    void userData(const DotSceneParser::UserData& data) {
        for (const auto& p : data) out << " [" << p.name << ' ' << p.type << ' ' << p.value << ']';
    }

    std::vector<ScopedConnection> connections;
    std::ostringstream out;
};

// What one parser makes of a file: the result, the records and the log.
std::string readWith(DotSceneParser& parser, const std::string& path) {
    // Built before the XML is read, so what the reader logs is compared along with what the parser
    // logs.
    LogCapture log;
    Fingerprint records(parser);
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(path, false);
    const bool ok = parser.load(serializer.getDocumentNode());
    std::ostringstream out;
    out << "loaded " << ok << '\n' << records.out.str();
    // A log line holds level, domain and text. Level and text go into the result, so both walks
    // must give the same messages in the same order, not just the same records.
    for (const LogLine& line : log.lines()) out << std::get<0>(line) << ' ' << std::get<2>(line) << '\n';
    return out.str();
}

TEST(DotSceneReadHooks, BothWalksReadEveryFixtureAlike) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(OVRA_TEST_DATA_DIR)) {
        if (entry.path().extension() == ".scene") files.push_back(entry.path().string());
    }
    // Without this a wrong or empty data directory would give no files, and the loop below would
    // pass without comparing anything.
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // New parsers for each file keep anything remembered from one load out of the next
        // comparison.
        DotSceneParserV1 direct;
        ThroughNodes throughNodes;
        EXPECT_EQ(readWith(direct, file), readWith(throughNodes, file));
    }
}

// Moves every position by +100 in x and counts the hooks called.
class Overriding : public DotSceneParserV1 {
public:
    int entities = 0;
    int colours = 0;
    int vectors = 0;

protected:
    bool readPosition(const NodePtr& position, Vector3& value) override {
        EXPECT_EQ("position", position->getName());
        const bool ok = DotSceneParserV1::readPosition(position, value);
        // The shift has to follow the class's reading, which fills `value`: x = 1 becomes 101,
        // while y and z stay as read.
        value.x += 100.0f;
        return ok;
    }
    bool readEntity(const NodePtr& entity, EntityDesc& desc) override {
        ++entities;
        return DotSceneParserV1::readEntity(entity, desc);
    }
    bool readColour(const NodePtr& element, Color& colour) override {
        ++colours;
        return DotSceneParserV1::readColour(element, colour);
    }
    bool readVector(const NodePtr& element, Vector3& value) override {
        ++vectors;
        return DotSceneParserV1::readVector(element, value);
    }
};

TEST(DotSceneReadHooks, AnOverriddenHookIsCalledWhereverTheClassReadsThatPart) {
    LogCapture log;
    Overriding parser;
    RecordCollector records(parser);
    // Node b lies inside node a, so the overrides must be reached at both nesting levels and not
    // just for the top node. The light gives readColour one element to read, and the entity gives
    // readEntity one.
    ASSERT_TRUE(loadText(parser,
                         "<scene><nodes>"
                         "<node name='a'><position x='1' y='2' z='3'/><entity name='e' meshFile='m.mesh'/>"
                         "<node name='b'><position x='-1'/><light name='l'><colourDiffuse r='1'/></light></node>"
                         "</node></nodes></scene>"));
    ASSERT_EQ(2u, records.nodes.size());
    EXPECT_FLOAT_EQ(101.0f, records.node("a")->position.x);
    EXPECT_FLOAT_EQ(2.0f, records.node("a")->position.y);
    // Node b has x = -1, which the override makes 99. The record keeps the node's own position;
    // with a's 101 added it would be 200.
    EXPECT_FLOAT_EQ(99.0f, records.node("b")->position.x);
    EXPECT_EQ(1, parser.entities);
    EXPECT_EQ(1, parser.colours);
    // readPosition reads through readVector, the class's own or the override.
    EXPECT_EQ(2, parser.vectors);
}

}  // namespace
}  // namespace test
}  // namespace ovra
