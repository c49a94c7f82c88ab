// The SVG plot and the CSV file that simulate writes.
#include <ovra/data/dom/XmlSerializer.h>

#include "SvgPlot.h"
#include "Trajectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <sstream>

namespace ovra {
namespace tool {
namespace {

// A movable that stays where it is put.
struct Fixed : Movable {
    // Backs both the local and the derived getter, so a test moves the object by writing this
    // field, whichever of the two is read.
    Vector3 position;
    void setPosition(const Vector3& p) override { position = p; }
    void setOrientation(const Quaternion&) override {}
    Vector3 getPosition() const override { return position; }
    Quaternion getOrientation() const override { return Quaternion::kIdentity; }
    Vector3 getDerivedPosition() const override { return position; }
    Quaternion getDerivedOrientation() const override { return Quaternion::kIdentity; }
};

// Samples a straight line at five times, 0 to 2 in steps of 0.5, running from (0, 3, 0) to (4, 1,
// 1). The component follows from the kind: "actor" gives "physics", anything else "visual". The
// result keeps the address of `movable`, which is left at the last point.
Trajectory track(const std::string& name, const std::string& kind, Fixed& movable) {
    Trajectory t;
    t.model = "ship_1";
    t.component = kind == "actor" ? "physics" : "visual";
    t.kind = kind;
    t.name = name;
    t.movable = &movable;
    for (int i = 0; i <= 4; ++i) {
        // The position has to be set before the call to record, because the sample takes the pose
        // the movable has at that moment.
        movable.position = Vector3(float(i), 3.0f - float(i) * 0.5f, 0.25f * float(i));
        t.record(i * 0.5);
    }
    return t;
}

// Counts `node` itself as well as its descendants, by adding up the results of the recursion.
std::size_t countElements(const data::dom::INode& node, const std::string& name) {
    std::size_t count = node.getName() == name ? 1 : 0;
    for (const auto& child : node.getNodes()) count += countElements(*child, name);
    return count;
}

TEST(SvgPlot, IsAWellFormedDocumentWithTwoPathsPerTrajectory) {
    Fixed a, b;
    // The second name holds markup characters and the title an ampersand; written raw, they would
    // make the parse below fail.
    const std::vector<Trajectory> tracks{track("hull", "actor", a), track("hull <&> \"x\"", "node", b)};
    std::ostringstream svg;
    writeSvgPlot(svg, tracks, "ship & co");

    data::dom::xml::XmlSerializer reader;
    ASSERT_TRUE(reader.parseString(svg.str(), "plot.svg"));
    const SharedPtr<data::dom::INode> root = reader.getDocumentNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "svg");
    // Two trajectories drawn in each of the two charts make 2 * 2 = 4 lines.
    EXPECT_EQ(countElements(*root, "polyline"), 4u);
    EXPECT_NE(svg.str().find("Height over time"), std::string::npos);
    EXPECT_NE(svg.str().find("Top view"), std::string::npos);
    EXPECT_NE(svg.str().find("stroke-dasharray"), std::string::npos);  // the scene node is dashed
}

// No trajectory at all and a single sample both leave the axes without an extent, where a scale
// computed by division could print nan or inf.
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

// The elements called `name` below `node`, depth first.
void collect(const SharedPtr<data::dom::INode>& node, const std::string& name, std::vector<SharedPtr<data::dom::INode>>& found) {
    // The start node is tested too, so a search for "g" inside a group also returns that group.
    if (node->getName() == name) found.push_back(node);
    for (const auto& child : node->getNodes()) collect(child, name, found);
}

std::vector<SharedPtr<data::dom::INode>> elements(const SharedPtr<data::dom::INode>& node, const std::string& name) {
    std::vector<SharedPtr<data::dom::INode>> found;
    collect(node, name, found);
    return found;
}

TEST(SvgPlot, EveryBodyOfEveryInstanceHasItsOwnColourAndEveryChartItsOwnLegend) {
    // Four instances of a ship with a hull (actor and linked scene node) and two more bodies:
    // twelve bodies, more than any fixed palette of ten.
    std::vector<Fixed> movables(4 * 4);
    std::vector<Trajectory> tracks;
    std::size_t next = 0;
    for (int instance = 1; instance <= 4; ++instance) {
        for (const auto& [name, kind] : std::vector<std::pair<std::string, std::string>>{
                 {"hull", "actor"}, {"hull", "node"}, {"mast", "actor"}, {"boom", "actor"}}) {
            // Each trajectory gets its own element of `movables`, which has its full size of 16
            // from the start, so the stored addresses stay valid.
            Trajectory t = track(name, kind, movables[next++]);
            t.model = "ship_" + std::to_string(instance);
            tracks.push_back(t);
        }
    }
    std::ostringstream svg;
    writeSvgPlot(svg, tracks, "fleet");
    data::dom::xml::XmlSerializer reader;
    ASSERT_TRUE(reader.parseString(svg.str(), "plot.svg"));

    std::vector<SharedPtr<data::dom::INode>> charts;
    for (const auto& group : elements(reader.getDocumentNode(), "g")) {
        if (group->getAttribute("class", "") == "chart") charts.push_back(group);
    }
    ASSERT_EQ(charts.size(), 2u);
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart->getAttribute("id", ""));
        // The chart's lines, by the label in their title.
        std::map<std::string, std::string> lineColour;
        for (const auto& line : elements(chart, "polyline")) {
            lineColour[elements(line, "title").at(0)->getText()] = line->getAttribute("stroke", "");
        }
        // Equal labels would overwrite one another in the map, so 16 entries also show that the
        // labels are unique.
        ASSERT_EQ(lineColour.size(), tracks.size());

        std::vector<SharedPtr<data::dom::INode>> legends;
        for (const auto& group : elements(chart, "g")) {
            if (group->getAttribute("class", "") == "legend") legends.push_back(group);
        }
        ASSERT_EQ(legends.size(), 1u);
        std::size_t entries = 0;
        for (const auto& entry : elements(legends[0], "g")) {
            // The legend is itself a "g", so the search returns it along with its entries.
            if (entry->getAttribute("class", "") != "entry") continue;
            ++entries;
            const std::string text = elements(entry, "text").at(0)->getText();
            // Cuts off the kind: "ship_2/visual/hull (node)" becomes "ship_2/visual/hull".
            // Searching from the end keeps a name that contains " (" whole.
            const std::string label = text.substr(0, text.rfind(" ("));
            const auto sample = elements(entry, "line").at(0);
            // Stops here on an unknown label, since operator[] in the next check would quietly add
            // an empty colour for it.
            ASSERT_EQ(lineColour.count(label), 1u) << text;
            EXPECT_EQ(sample->getAttribute("stroke", ""), lineColour[label]) << text;
            EXPECT_EQ(sample->hasAttribute("stroke-dasharray"), text.find("(node)") != std::string::npos) << text;
        }
        EXPECT_EQ(entries, tracks.size());

        // An actor and the scene node of its name share a colour; every other body has its own.
        EXPECT_EQ(lineColour["ship_2/physics/hull"], lineColour["ship_2/visual/hull"]);
        // Leaves out the scene nodes, which share the colour of their actor. Four instances times
        // three actors give 12, and one repeated colour would bring the set down to 11.
        std::set<std::string> distinct;
        for (const auto& entry : lineColour) {
            if (entry.first.find("/visual/") == std::string::npos) distinct.insert(entry.second);
        }
        EXPECT_EQ(distinct.size(), 12u);
    }
}

TEST(SvgPlot, TicksAreRoundNumbersCoveringTheRange) {
    EXPECT_EQ(niceTicks(0.0, 5.0, 5), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    const std::vector<double> ticks = niceTicks(-0.3, 0.9, 6);
    ASSERT_EQ(ticks.size(), 6u);  // a step of 0.2 from -0.2 to 0.8
    // The next multiples of 0.2 on either side, -0.4 and 1, lie outside the range and get no tick.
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
    // The header, then five sample times with one row for each of the two trajectories.
    ASSERT_EQ(rows.size(), 1u + 2 * 5);
    EXPECT_EQ(rows[0], "time,model,component,kind,name,x,y,z,qw,qx,qy,qz");
    EXPECT_EQ(rows[1], "0,ship_1,physics,actor,hull,0,3,0,1,0,0,0");
    // The comma in the name forces the quotes; without them the row would have one field too many.
    EXPECT_EQ(rows[2], "0,ship_1,visual,node,\"mast, top\",0,3,0,1,0,0,0");
    // Both trajectories at one time come before the next time, so row 10 is the second one at its
    // fifth sample, time 2. The rotation is the identity, written with w first.
    EXPECT_EQ(rows[10], "2,ship_1,visual,node,\"mast, top\",4,1,1,1,0,0,0");
}

}  // namespace
}  // namespace tool
}  // namespace ovra
