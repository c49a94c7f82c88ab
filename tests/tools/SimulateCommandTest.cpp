// ovra-model simulate: instances side by side, stepped physics and graphics, the summary, and the
// CSV and SVG files.
#include <ovra/data/dom/XmlSerializer.h>

#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ovra {
namespace test {
namespace {

// The numbers of the summary row that starts with `object` (x, y, z, moved[, speed]).
std::vector<double> summaryRow(const std::string& out, const std::string& object) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != object) continue;
        std::string kind;
        words >> kind;
        std::vector<double> numbers;
        double value = 0;
        while (words >> value) numbers.push_back(value);
        return numbers;
    }
    return {};
}

std::size_t countLines(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += c == '\n';
    return count;
}

TEST(ToolSimulate, TwoShipsFallSideBySideAndComeToRestOnTheGround) {
    const std::string dir = makeScratchDirectory("simulate-ship");
    const ToolRun run = runTool({"simulate", examplePath("ship.model"), "ship", "--scenery", "harbour", "--count", "2",
                                 "--seconds", "3", "--csv", dir + "/ship.csv", "--svg", dir + "/ship.svg"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");  // no progress bar: standard error is no terminal here
    EXPECT_TRUE(hasLineStartingWith(run.out, "simulated 2 instances of 'ship' for 3.000 s: 180 steps of 0.016667 s"))
        << run.out;

    const std::vector<double> actor1 = summaryRow(run.out, "ship_1/physics/hull");
    const std::vector<double> node1 = summaryRow(run.out, "ship_1/visual/hull");
    const std::vector<double> actor2 = summaryRow(run.out, "ship_2/physics/hull");
    ASSERT_EQ(actor1.size(), 5u) << run.out;
    ASSERT_EQ(node1.size(), 4u) << run.out;
    ASSERT_EQ(actor2.size(), 5u) << run.out;
    EXPECT_NEAR(actor1[1], 0.5, 0.02);                                  // a 1 m high box resting on the plane y = 0
    EXPECT_NEAR(actor1[4], 0.0, 0.01);                                  // at rest
    EXPECT_NEAR(actor2[0] - actor1[0], 6.0, 0.05);                      // placed 6 m apart, and moved alike
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(node1[i], actor1[i]);  // the linked node is where its actor is
    EXPECT_TRUE(hasLineStartingWith(run.out, "  ship_1/physics/hull  ship_1/visual/hull  ovra.movable    0.000  0.000"))
        << run.out;

    const std::string csv = readFile(dir + "/ship.csv");
    EXPECT_EQ(csv.rfind("time,model,component,kind,name,x,y,z,qw,qx,qy,qz\n", 0), 0u);
    EXPECT_EQ(countLines(csv), 1u + 181 * 4);  // frame 0 and 180 steps, for two actors and two nodes
    EXPECT_NE(csv.find("\n3,ship_2,visual,node,hull,"), std::string::npos);

    data::dom::xml::XmlSerializer svg;
    ASSERT_TRUE(svg.parse(dir + "/ship.svg"));
    EXPECT_EQ(svg.getDocumentNode()->getName(), "svg");
}

// One CSV row: the time and the pose (x, y, z, qw, qx, qy, qz) of one object.
struct PoseRow {
    double time;
    std::string kind;
    std::vector<double> pose;
};

std::vector<PoseRow> readPoseRows(const std::string& csv) {
    std::vector<PoseRow> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        if (fields.size() != 12) continue;
        PoseRow row{std::stod(fields[0]), fields[3], {}};
        for (std::size_t i = 5; i < 12; ++i) row.pose.push_back(std::stod(fields[i]));
        rows.push_back(row);
    }
    return rows;
}

bool between(double value, double a, double b) {
    const double slack = 2e-4;  // the CSV keeps six significant digits
    return value >= std::min(a, b) - slack && value <= std::max(a, b) + slack;
}

// 144 frames per second over 60 Hz physics: the interpolated node is always between the ball's
// physics state before the last step and after it, and never in the same place on two frames once
// the ball falls.
TEST(ToolSimulate, InterpolatedNodeMovesOnEveryFrameBetweenPhysicsStates) {
    const std::string dir = makeScratchDirectory("simulate-falling");
    const ToolRun run = runTool({"simulate", fixturePath("falling.model"), "falling", "--seconds", "1", "--fps", "144",
                                 "--csv", dir + "/falling.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLineStartingWith(run.out,
                                    "simulated 1 instance of 'falling' for 1.000 s: 60 steps of 0.016667 s, "
                                    "144 frames at 144.0 per second"))
        << run.out;

    std::vector<PoseRow> actor;
    std::vector<PoseRow> node;
    for (const PoseRow& row : readPoseRows(readFile(dir + "/falling.csv")))
        (row.kind == "actor" ? actor : node).push_back(row);
    ASSERT_EQ(actor.size(), 145u);  // frame 0 and 144 frames
    ASSERT_EQ(node.size(), 145u);

    std::vector<double> before = actor[0].pose;  // the physics state before the last step
    bool falling = false;
    std::size_t framesFalling = 0;
    for (std::size_t frame = 1; frame < actor.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (actor[frame].pose != actor[frame - 1].pose) before = actor[frame - 1].pose;  // a step was taken
        const std::vector<double>& after = actor[frame].pose;
        for (std::size_t i = 0; i < 7; ++i) EXPECT_TRUE(between(node[frame].pose[i], before[i], after[i])) << i;
        if (falling) {
            EXPECT_NE(node[frame].pose, node[frame - 1].pose);
            ++framesFalling;
        }
        falling = falling || after[1] < actor[0].pose[1];
    }
    EXPECT_GT(framesFalling, 130u);
    EXPECT_LT(actor.back().pose[1], 96.0);  // about 4.9 m in a second
}

TEST(ToolSimulate, WithoutLinksFollowsActorsAndTopLevelNodes) {
    const ToolRun run = runTool({"simulate", fixturePath("unlinked.model"), "hulk", "--seconds", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(summaryRow(run.out, "hulk_1/physics/hull").size(), 5u) << run.out;
    const std::vector<double> node = summaryRow(run.out, "hulk_1/visual/hull");
    ASSERT_EQ(node.size(), 4u) << run.out;
    EXPECT_DOUBLE_EQ(node[1], 3.0);                                  // nothing moves the scene node
    EXPECT_TRUE(summaryRow(run.out, "hulk_1/visual/mast").empty());  // not top-level
    EXPECT_NE(run.out.find("no links:"), std::string::npos);
}

TEST(ToolSimulate, AFileThatCannotBeWrittenFails) {
    const ToolRun run = runTool(
        {"simulate", examplePath("ship.model"), "ship", "--seconds", "0.1", "--csv", "/no/such/folder/ship.csv"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ovra-model: error: cannot write /no/such/folder/ship.csv"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace test
}  // namespace ovra
