// ovra-model view: the page is one self-contained file whose data shows every instance, mark and
// recorded frame; names from the assets cannot break out of the page's script elements.
#include "ToolRunner.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

namespace ovra {
namespace test {
namespace {

using boost::property_tree::ptree;

// The opening tag exactly as the page writes it; pageData searches for this text, so a change in
// attribute order breaks the tests that read the data.
const std::string kDataStart = "<script type=\"application/json\" id=\"ovra-model\">";

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The page's model data, parsed.
ptree pageData(const std::string& page) {
    const std::size_t start = page.find(kDataStart);
    if (start == std::string::npos) throw std::runtime_error("the page has no model data");
    const std::size_t from = start + kDataStart.size();
    // The data ends at the first closing tag, as it does in a browser. A name holding an unescaped
    // "</script>" would cut the JSON short and make read_json throw.
    std::istringstream json(page.substr(from, page.find("</script>", from) - from));
    ptree data;
    boost::property_tree::read_json(json, data);
    return data;
}

// The entry of the array `list` whose "name" is `name`; throws when there is none.
const ptree& named(const ptree& data, const std::string& list, const std::string& name) {
    // In a property tree an array is a node whose children have empty keys, so the elements are
    // the `second` parts. The result refers into `data`, which must outlive it.
    for (const auto& item : data.get_child(list)) {
        if (item.second.get<std::string>("name") == name) return item.second;
    }
    throw std::runtime_error("no " + list + " entry '" + name + "'");
}

std::vector<double> numbers(const ptree& array) {
    std::vector<double> values;
    for (const auto& item : array) values.push_back(item.second.get_value<double>());
    return values;
}

// Finds the recorded poses of an object through its "track" field, an index into the page's
// "tracks" array. The list holds seven numbers a frame, the position first, so frame f starts at f
// * 7 and its height is at f * 7 + 1.
std::vector<double> track(const ptree& data, const ptree& object) {
    std::size_t index = object.get<std::size_t>("track");
    for (const auto& item : data.get_child("tracks")) {
        // A property tree has no access by index, so this counts down: index 2 passes two tracks
        // and returns the third.
        if (index-- == 0) return numbers(item.second);
    }
    throw std::runtime_error("no such track");
}

TEST(ToolView, ReplaysTwoShipsSideBySideInOneSelfContainedPage) {
    const std::string dir = makeScratchDirectory("view-ship");
    const ToolRun run = runTool(
        {"view", examplePath("ship.model"), "ship", "--scenery", "harbour", "--count", "2", "--seconds", "1", "--out",
         dir + "/ship.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // One second is 60 steps, and the starting pose makes 61 frames. The three actors are the
    // hulls of the two ships and the harbour's static one.
    EXPECT_TRUE(hasLineStartingWith(run.out, "wrote " + dir + "/ship.html: 2 instances of 'ship', 8 scene nodes, " +
                                                 "3 actors, 0 joints, 2 links; 61 frames over 1.000 s"))
        << run.out;

    const std::string page = readFile(dir + "/ship.html");
    EXPECT_NE(page.find("REVISION=\"111\""), std::string::npos);  // three.js itself
    EXPECT_NE(page.find("OrbitControls = function"), std::string::npos);
    for (const char* external : {"<script src", "<link ", "<img ", "<iframe"}) {  // nothing fetched
        EXPECT_EQ(page.find(external), std::string::npos) << external;
    }

    const ptree data = pageData(page);
    EXPECT_EQ(data.get_child("times").size(), 61u);
    const ptree& instances = data.get_child("instances");
    ASSERT_EQ(instances.size(), 3u);  // the harbour, built once, and the two ships
    EXPECT_NE(instances.front().second.get<std::string>("colour"), instances.back().second.get<std::string>("colour"));

    const ptree& hull = named(data, "actors", "ship_1/physics/hull");
    EXPECT_EQ(hull.get<std::string>("type"), "dynamic");
    EXPECT_EQ(hull.get_child("geoms").front().second.get<std::string>("kind"), "box");
    const std::vector<double> actorTrack = track(data, hull);
    ASSERT_EQ(actorTrack.size(), 61u * 7);
    // 61 * 7 - 6 = 421 = 60 * 7 + 1, the height in the last frame, against the height in the
    // first.
    EXPECT_LT(actorTrack[61 * 7 - 6], actorTrack[1]);                                     // it fell
    EXPECT_EQ(track(data, named(data, "actors", "harbour/(static actor 1)")).size(), 7u);  // the ground: one pose

    const ptree& node = named(data, "nodes", "ship_1/visual/hull");
    EXPECT_TRUE(node.get<bool>("linked"));
    EXPECT_EQ(node.get_child("entities").front().second.get<std::string>("mesh"), "hull.mesh");
    EXPECT_TRUE(node.get_child("entities").front().second.get<bool>("visible"));
    EXPECT_EQ(track(data, node), actorTrack);  // the linked node is where its actor is, every frame
    // The light hangs on its own node, mast_light, so the mast's list is there but empty.
    EXPECT_EQ(named(data, "nodes", "ship_2/visual/mast").get_child("lights").size(), 0u);
    EXPECT_EQ(
        named(data, "nodes", "ship_2/visual/mast_light").get_child("lights").front().second.get<std::string>("kind"),
        "spot");
    EXPECT_EQ(named(data, "cameras", "ship_2/visual/deck_camera").get<bool>("ortho"), false);

    const std::vector<double> secondHull = track(data, named(data, "actors", "ship_2/physics/hull"));
    EXPECT_NEAR(secondHull[0] - actorTrack[0], 6.0, 1e-3);  // placed 6 m apart
    EXPECT_EQ(data.get_child("links").size(), 2u);
    EXPECT_EQ(data.get_child("links").front().second.get<std::string>("target"), "ship_1/visual/hull");
}

TEST(ToolView, WithoutSecondsShowsTheInstancesAsBuiltInOneFrame) {
    const std::string dir = makeScratchDirectory("view-still");
    const ToolRun run = runTool({"view", examplePath("ship.model"), "Buoy", "--out", dir + "/buoy.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The summary says nothing of frames in this case, and each track below holds just one pose of
    // seven numbers.
    EXPECT_EQ(run.out.find("frames"), std::string::npos) << run.out;
    const ptree data = pageData(readFile(dir + "/buoy.html"));
    EXPECT_EQ(data.get_child("times").size(), 1u);
    for (const auto& item : data.get_child("tracks")) EXPECT_EQ(item.second.size(), 7u);
}

// One node of the fixture is named with a closing script tag and a <b> element; the page must show
// neither raw, yet the parsed data must give the name back unchanged.
TEST(ToolView, DrawsEveryKindOfMarkAndKeepsHostileNamesInsideTheData) {
    const std::string dir = makeScratchDirectory("view-marks");
    const ToolRun run =
        runTool({"view", fixturePath("view_marks.model"), "marks", "--seconds", "0.5", "--out", dir + "/marks.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = readFile(dir + "/marks.html");
    // Counted without the final `>`, because a browser also ends a script at "</script" followed
    // by a space or a slash.
    EXPECT_EQ(countOf(page, "</script"), 5u);  // the page's own five script elements, no more
    EXPECT_EQ(page.find("<b>"), std::string::npos);

    const ptree data = pageData(page);
    // The lookup uses the plain name, so the escapes in the page have to be ones that JSON parsing
    // undoes.
    const ptree& deck = named(data, "nodes", "marks_1/visual/</script><b>\"deck\" & co");
    EXPECT_EQ(numbers(deck.get_child("scale")), (std::vector<double>{2, 1, 1}));
    const ptree& entity = deck.get_child("entities").front().second;
    EXPECT_EQ(entity.get<std::string>("mesh"), "deck.mesh");
    EXPECT_EQ(entity.get<std::string>("material"), "Deck/Wood");
    EXPECT_FALSE(entity.get<bool>("visible"));
    const ptree& lamp = named(data, "nodes", "marks_1/visual/lamp").get_child("lights").front().second;
    EXPECT_EQ(lamp.get<std::string>("kind"), "point");
    EXPECT_EQ(numbers(lamp.get_child("colour")), (std::vector<double>{0.2, 0.4, 1}));
    EXPECT_EQ(named(data, "nodes", "marks_1/visual/sun").get_child("lights").front().second.get<std::string>("kind"),
              "directional");
    const ptree& camera = named(data, "cameras", "marks_1/visual/eye_camera");
    EXPECT_DOUBLE_EQ(camera.get<double>("fov"), 0.8);
    EXPECT_DOUBLE_EQ(camera.get<double>("far"), 40);

    const ptree& pendulum = named(data, "actors", "marks_1/physics/pendulum");
    const ptree& rod = pendulum.get_child("geoms").front().second;
    EXPECT_EQ(rod.get<std::string>("kind"), "capsule");
    EXPECT_DOUBLE_EQ(rod.get<double>("radius"), 0.2);
    EXPECT_DOUBLE_EQ(rod.get<double>("length"), 1);
    // Collects the types of the actors that own a plane. Equality with {"static"} asks for at
    // least one plane and for none on another type of actor.
    std::set<std::string> planes;
    for (const auto& actor : data.get_child("actors")) {
        for (const auto& geom : actor.second.get_child("geoms")) {
            if (geom.second.get<std::string>("kind") == "plane") planes.insert(actor.second.get<std::string>("type"));
        }
    }
    EXPECT_EQ(planes, std::set<std::string>{"static"});

    ASSERT_EQ(data.get_child("joints").size(), 1u);
    const ptree& hinge = data.get_child("joints").front().second;
    EXPECT_EQ(hinge.get<std::string>("shape.kind"), "hinge");
    const ptree& axis = hinge.get_child("shape.axes").front().second;
    EXPECT_EQ(numbers(axis.get_child("dir")), (std::vector<double>{0, 0, 1}));
    // A joint has a track like an actor. Half a second is 30 steps, so with the start there are 31
    // poses.
    const std::vector<double> anchor = track(data, hinge);
    ASSERT_EQ(anchor.size(), 31u * 7);
    EXPECT_NEAR(anchor[0], 0.0, 1e-4);  // the pivot stays where it was put
    EXPECT_NEAR(anchor[1], 3.0, 1e-4);
    // The rod swings about the pivot: it moves, and keeps its distance from it.
    const std::vector<double> rodTrack = track(data, pendulum);
    // The hinge turns about z, so the rod swings in the x-y plane and two coordinates are enough.
    // The distance is taken from the pivot's place in the first frame.
    const auto distance = [&](std::size_t frame) {
        const double dx = rodTrack[frame * 7] - anchor[0];
        const double dy = rodTrack[frame * 7 + 1] - anchor[1];
        return std::sqrt(dx * dx + dy * dy);
    };
    // A rod that hung still would pass the distance check alone, so it also has to move in x.
    EXPECT_GT(std::abs(rodTrack[30 * 7] - rodTrack[0]), 0.1);
    EXPECT_NEAR(distance(30), distance(0), 0.02);
}

// Both instances pin a body to the world. Had the second joint been made at the first instance's
// place, its pivot would coincide with the first one and fail the check for 6 m between them.
TEST(ToolView, EachInstanceIsMadeAtItsPlaceSoAJointPinnedToTheWorldHoldsItsOwnBody) {
    const std::string dir = makeScratchDirectory("view-pinned");
    const ToolRun run = runTool({"view", fixturePath("view_marks.model"), "marks", "--count", "2", "--seconds", "0.5",
                                 "--out", dir + "/marks.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ptree data = pageData(readFile(dir + "/marks.html"));
    ASSERT_EQ(data.get_child("joints").size(), 2u);
    const std::vector<double> pivot1 = track(data, data.get_child("joints").front().second);
    const std::vector<double> pivot2 = track(data, data.get_child("joints").back().second);
    const std::vector<double> rod2 = track(data, named(data, "actors", "marks_2/physics/pendulum"));
    ASSERT_EQ(pivot2.size(), 31u * 7);
    ASSERT_EQ(rod2.size(), 31u * 7);
    // Uses the pivot of the same frame, unlike the distance in the test above, so a small shift of
    // the pivot does not distort the result.
    const auto reach = [&](std::size_t frame) {
        const double dx = rod2[frame * 7] - pivot2[frame * 7];
        const double dy = rod2[frame * 7 + 1] - pivot2[frame * 7 + 1];
        return std::sqrt(dx * dx + dy * dy);
    };
    for (const std::size_t frame : {std::size_t(0), std::size_t(30)}) {
        EXPECT_NEAR(pivot2[frame * 7] - pivot1[frame * 7], 6.0, 0.01) << frame;  // the pivot moved with its instance
        EXPECT_NEAR(pivot2[frame * 7 + 1], pivot1[frame * 7 + 1], 0.01) << frame;
    }
    EXPECT_NEAR(reach(30), reach(0), 0.02);  // the rod swings about its own pivot, not the first one's
}

TEST(ToolView, AnyFileOfTheToolCanBeLookedAtWrappedInAOneComponentTemplate) {
    const std::string dir = makeScratchDirectory("view-vehicle");
    const ToolRun run = runTool({"view", fixturePath("vehicle_only.model"), "vehicle", "--out", dir + "/v.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ptree data = pageData(readFile(dir + "/v.html"));
    // An empty JSON array reads as a node without children; get_child would throw if "nodes" were
    // left out.
    EXPECT_EQ(data.get_child("nodes").size(), 0u);
    EXPECT_EQ(data.get_child("joints").size(), 5u);
    std::multiset<std::string> kinds;
    for (const auto& actor : data.get_child("actors")) {
        for (const auto& geom : actor.second.get_child("geoms")) kinds.insert(geom.second.get<std::string>("kind"));
    }
    for (const char* kind : {"plane", "trimesh", "box", "cylinder", "sphere"})
        EXPECT_EQ(kinds.count(kind) > 0, true) << kind;
    std::multiset<std::string> joints;
    for (const auto& joint : data.get_child("joints")) joints.insert(joint.second.get<std::string>("shape.kind"));
    // Here the number counts as well: a multiset keeps both hinge2 joints, and its order does not
    // depend on the order in the page.
    EXPECT_EQ(joints, (std::multiset<std::string>{"ball", "hinge2", "hinge2", "slider", "universal"}));
}

// The page shows 144 frames a second while physics takes 60 steps, so on many frames the actor
// rests and only the interpolated node can move.
TEST(ToolView, WithItsOwnFrameRateReplaysInterpolatedNodesBetweenPhysicsSteps) {
    const std::string dir = makeScratchDirectory("view-falling");
    const ToolRun run = runTool({"view", fixturePath("falling.model"), "falling", "--seconds", "1", "--fps", "144",
                                 "--out", dir + "/falling.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("145 frames over 1.000 s (60 steps of 0.016667 s, 144.0 frames per second)"),
              std::string::npos)
        << run.out;
    const ptree data = pageData(readFile(dir + "/falling.html"));
    EXPECT_EQ(data.get_child("times").size(), 145u);
    const std::vector<double> actor = track(data, named(data, "actors", "falling_1/physics/ball"));
    const std::vector<double> node = track(data, named(data, "nodes", "falling_1/visual/ball"));
    ASSERT_EQ(actor.size(), 145u * 7);
    ASSERT_EQ(node.size(), 145u * 7);
    std::size_t betweenSteps = 0;  // frames without a step on which the node still moved
    for (std::size_t frame = 1; frame < 145; ++frame) {
        // A change in the actor's height stands for a physics step, which relies on the ball being
        // in motion.
        const bool stepped = actor[frame * 7 + 1] != actor[(frame - 1) * 7 + 1];
        if (!stepped && node[frame * 7 + 1] != node[(frame - 1) * 7 + 1]) ++betweenSteps;
    }
    // At most 60 of the 144 transitions can hold a step, which leaves at least 84 without one;
    // more than 40 of those must show the node moving.
    EXPECT_GT(betweenSteps, 40u);
}

// Both failures must end in exit code 1 with a message on standard error that names the cause.
TEST(ToolView, FailsWithOneWhenThePageCannotBeWrittenOrTheTemplateIsUnknown) {
    const ToolRun unwritable =
        runTool({"view", examplePath("ship.model"), "ship", "--out", "no/such/folder/ship.html"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot write no/such/folder/ship.html"), std::string::npos) << unwritable.err;

    const ToolRun unknown = runTool({"view", examplePath("ship.model"), "dinghy"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("has no template 'dinghy'"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace test
}  // namespace ovra
