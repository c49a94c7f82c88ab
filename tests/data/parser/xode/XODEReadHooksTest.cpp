// The two walks of XODEParserV1: over the parsed tree directly (the class itself), and through the
// document's nodes (any subclass, since it may override a read hook). Both must read every file the
// same way, and an overridden hook must be called wherever the class would call its own.
#include "XODERecordCollector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

using data::parser::xode::XODEParser;
using data::parser::xode::XODEParserV1;

// Overrides nothing: walks through the nodes, with the class's own reading in every hook.
class ThroughNodes : public XODEParserV1 {};

// Writes the fields that all record kinds share, with no newline, so each handler can add its own
// fields to the same line. The source line and column are included, so two walks that agree on
// values but report different positions still compare unequal.
void common(std::ostream& out, const char* kind, const XODEParser::CommonDesc& d) {
    const XODEParser::Transform& t = d.transform;
    out << kind << ' ' << d.name << " < " << d.parentName << " at " << d.line << ':' << d.column << ' ' << t.position.x
        << ',' << t.position.y << ',' << t.position.z << ' ' << t.orientation.w << ',' << t.orientation.x << ','
        << t.orientation.y << ',' << t.orientation.z << ' ' << t.scale;
}

// The records in firing order (their common part, and what each kind names), then the log.
std::string readWith(XODEParser& parser, const std::string& path) {
    // Created before the parse and the load, so that messages from either can be in the text built
    // below.
    LogCapture log;
    std::ostringstream out;
    std::vector<Connection> connections;
    // The handlers hold a reference to the local stream, while the parser belongs to the caller
    // and outlives this call. The connections are kept so they can be cut before the stream is
    // destroyed.
    connections.push_back(parser.subscribeToBodySignal([&out](const XODEParser::BodyDesc& d) {
        common(out, "body", d);
        out << ' ' << d.enabled << d.gravityMode << ' ' << d.linearVelocity.x << ' ' << d.finiteRotation << '\n';
    }));
    // A missing shape is written as -1, which avoids a null dereference and still shows up as a
    // difference if only one walk produced a shape.
    connections.push_back(parser.subscribeToGeomSignal([&out](const XODEParser::GeomDesc& d) {
        common(out, "geom", d);
        out << ' ' << d.spaceName << ' ' << (d.shapeDesc ? int(d.shapeDesc->getKind()) : -1) << '\n';
    }));
    connections.push_back(parser.subscribeToMassSignal([&out](const XODEParser::MassDesc& d) {
        common(out, "mass", d);
        out << ' ' << (d.massDesc ? int(d.massDesc->getKind()) : -1) << ' '
            << (d.massDesc ? d.massDesc->parts.size() : 0u) << ' ' << (d.massDesc ? d.massDesc->adjustTotal : 0.0f)
            << '\n';
    }));
    connections.push_back(parser.subscribeToJointSignal([&out](const XODEParser::JointDesc& d) {
        common(out, "joint", d);
        out << ' ' << d.actor0Name << '-' << d.actor1Name << ' ' << d.groupName << '\n';
    }));
    connections.push_back(parser.subscribeToMaterialSignal([&out](const XODEParser::MaterialDesc& d) {
        common(out, "material", d);
        out << '\n';
    }));
    // The end marker goes into the same stream as the records, so its place after or between them
    // is compared too.
    connections.push_back(parser.subscribeToParseEndedSignal([&out] { out << "ended\n"; }));
    data::dom::xml::XmlSerializer serializer;
    serializer.parse(path, false);
    // The left side of << is evaluated first, so "loaded " is written before load() runs. Records
    // fired during the load follow that word, and the returned value comes after them.
    out << "loaded " << parser.load(serializer.getDocumentNode()) << '\n';
    // Only elements 0 and 2 of a log line are compared; element 1 is left out of the text.
    for (const LogLine& line : log.lines()) out << std::get<0>(line) << ' ' << std::get<2>(line) << '\n';
    for (Connection& connection : connections) connection.disconnect();
    return out.str();
}

TEST(XODEReadHooks, BothWalksReadEveryFixtureAlike) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(OVRA_TEST_DATA_DIR)) {
        if (entry.path().extension() == ".xode") files.push_back(entry.path().string());
    }
    // Without a minimum count, an empty or wrong data directory would let the loop below pass
    // without comparing anything.
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Both parsers are new for each file, so nothing left from one fixture can affect the
        // next.
        XODEParserV1 direct;
        ThroughNodes throughNodes;
        EXPECT_EQ(readWith(direct, file), readWith(throughNodes, file));
    }
}

// Renames every body and counts the hooks called.
class Overriding : public XODEParserV1 {
public:
    int shapes = 0;
    int axes = 0;

protected:
    bool readBody(const NodePtr& body, const Scope& scope) override {
        EXPECT_EQ("body", body->getName());
        return XODEParserV1::readBody(body, scope);
    }
    bool readShape(const NodePtr& shape, SharedPtr<physics::IShape::Desc>& desc) override {
        ++shapes;
        return XODEParserV1::readShape(shape, desc);
    }
    bool readAxis(const NodePtr& axis, physics::IJoint::Axis& result) override {
        ++axes;
        return XODEParserV1::readAxis(axis, result);
    }
    // The base class reads first and the shift is added to its result, so an x of 1 becomes 101.
    // The shift is applied whatever the base returns, and that return value is passed on
    // unchanged.
    bool readTransform(const NodePtr& transform, Transform& local, bool& absolute) override {
        const bool ok = XODEParserV1::readTransform(transform, local, absolute);
        local.position.x += 100.0f;
        return ok;
    }
};

TEST(XODEReadHooks, AnOverriddenHookIsCalledWhereverTheClassReadsThatPart) {
    LogCapture log;
    Overriding parser;
    XODERecordCollector records(parser);
    ASSERT_TRUE(loadXodeText(parser,
                             "<xode><world><space>"
                             "<body name='a'><transform><position x='1' y='2' z='3'/></transform>"
                             "<geom><box sizex='1' sizey='1' sizez='1'/></geom></body>"
                             "<body name='b'/>"
                             "<joint><link1 body='a'/><link2 body='b'/>"
                             "<hinge><anchor x='0' y='0' z='0'/><axis x='0' y='0' z='1'/></hinge></joint>"
                             "</space></world></xode>"));
    // Stops the test here on a wrong count, since the next check indexes the first body.
    ASSERT_EQ(2u, records.bodies.size());
    // The file gives x='1' and the override adds 100; a walk that skipped the hook would leave 1.
    EXPECT_FLOAT_EQ(101.0f, records.bodies[0].transform.position.x);
    // The text holds one box and one axis, so an exact count catches a hook called twice as well
    // as one never called.
    EXPECT_EQ(1, parser.shapes);
    EXPECT_EQ(1, parser.axes);
}

}  // namespace
}  // namespace test
}  // namespace ovra
