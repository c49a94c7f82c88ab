// The SVG plot and the CSV file that simulate writes.
#include <ovra/data/dom/XmlSerializer.h>

#include "SvgPlot.h"
#include "Trajectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace ovra {
namespace tool {
namespace {

// A movable that stays where it is put.
struct Fixed : Movable {
    Vector3 position;
    void setPosition(const Vector3& p) override { position = p; }
    void setOrientation(const Quaternion&) override {}
    Vector3 getPosition() const override { return position; }
    Quaternion getOrientation() const override { return Quaternion::kIdentity; }
    Vector3 getDerivedPosition() const override { return position; }
    Quaternion getDerivedOrientation() const override { return Quaternion::kIdentity; }
};

Trajectory track(const std::string& name, const std::string& kind, Fixed& movable) {
    Trajectory t;
    t.model = "ship_1";
    t.component = kind == "actor" ? "physics" : "visual";
    t.kind = kind;
    t.name = name;
    t.movable = &movable;
    for (int i = 0; i <= 4; ++i) {
        movable.position = Vector3(float(i), 3.0f - float(i) * 0.5f, 0.25f * float(i));
        t.record(i * 0.5);
    }
    return t;
}

std::size_t countElements(const data::dom::INode& node, const std::string& name) {
    std::size_t count = node.getName() == name ? 1 : 0;
    for (const auto& child : node.getNodes()) count += countElements(*child, name);
    return count;
}

TEST(SvgPlot, IsAWellFormedDocumentWithTwoPathsPerTrajectory) {
    Fixed a, b;
    const std::vector<Trajectory> tracks{track("hull", "actor", a), track("hull <&> \"x\"", "node", b)};
    std::ostringstream svg;
    writeSvgPlot(svg, tracks, "ship & co");

    data::dom::xml::XmlSerializer reader;
    ASSERT_TRUE(reader.parseString(svg.str(), "plot.svg"));
    const SharedPtr<data::dom::INode> root = reader.getDocumentNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "svg");
    EXPECT_EQ(countElements(*root, "polyline"), 4u);
    EXPECT_NE(svg.str().find("Height over time"), std::string::npos);
    EXPECT_NE(svg.str().find("Top view"), std::string::npos);
    EXPECT_NE(svg.str().find("stroke-dasharray"), std::string::npos);  // the scene node is dashed
}

TEST(SvgPlot, EmptyAndMotionlessInputStillDraws) {
    Fixed still;
    Trajectory resting;
    resting.model = "m";
    resting.component = "p";
    resting.kind = "actor";
    resting.name = "a";
    resting.movable = &still;
    resting.record(0.0);
    for (const std::vector<Trajectory>& tracks : {std::vector<Trajectory>{}, std::vector<Trajectory>{resting}}) {
        std::ostringstream svg;
        writeSvgPlot(svg, tracks, "t");
        EXPECT_EQ(svg.str().find("nan"), std::string::npos);
        EXPECT_EQ(svg.str().find("inf"), std::string::npos);
        data::dom::xml::XmlSerializer reader;
        EXPECT_TRUE(reader.parseString(svg.str(), "plot.svg"));
    }
}

TEST(SvgPlot, TicksAreRoundNumbersCoveringTheRange) {
    EXPECT_EQ(niceTicks(0.0, 5.0, 5), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    const std::vector<double> ticks = niceTicks(-0.3, 0.9, 6);
    ASSERT_EQ(ticks.size(), 6u);  // a step of 0.2 from -0.2 to 0.8
    EXPECT_NEAR(ticks.front(), -0.2, 1e-9);
    EXPECT_NEAR(ticks.back(), 0.8, 1e-9);
    EXPECT_EQ(niceTicks(2.0, 2.0, 5), std::vector<double>{2.0});
}

TEST(SvgPlot, EscapesMarkup) { EXPECT_EQ(escapeXml("a<b & \"c\">'"), "a&lt;b &amp; &quot;c&quot;&gt;&apos;"); }

TEST(TrajectoryCsv, WritesOneRowPerSampleTimeMajorAndQuotesNames) {
    Fixed a, b;
    const std::vector<Trajectory> tracks{track("hull", "actor", a), track("mast, top", "node", b)};
    std::ostringstream csv;
    writeTrajectoryCsv(csv, tracks);
    std::istringstream lines(csv.str());
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 1u + 2 * 5);
    EXPECT_EQ(rows[0], "time,model,component,kind,name,x,y,z,qw,qx,qy,qz");
    EXPECT_EQ(rows[1], "0,ship_1,physics,actor,hull,0,3,0,1,0,0,0");
    EXPECT_EQ(rows[2], "0,ship_1,visual,node,\"mast, top\",0,3,0,1,0,0,0");
    EXPECT_EQ(rows[10], "2,ship_1,visual,node,\"mast, top\",4,1,1,1,0,0,0");
}

}  // namespace
}  // namespace tool
}  // namespace ovra
