// ovra-model show: the built model's components, objects with world positions, and links.
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

TEST(ToolShow, PrintsTheShipAsTheLibraryBuildsIt) {
    const ToolRun run = runTool({"show", examplePath("ship.model"), "ship"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Entries are starts of lines. Some stop early, as after "of " where the path depends on the
    // machine, or after "mast  at ", so what follows there is not compared. The camera's direction
    // is (6, -2, -12) divided by its length, about 13.565, which gives (0.442, -0.147, -0.885).
    const std::vector<std::string> expected = {
        "model ship  (template 'ship' of ",
        "  node visual/hull  at (0.000, 3.000, 0.000)  (follows a link)",
        "    entity hull.mesh",
        "    node visual/mast  at ",
        "        light mast_light  spot, diffuse (1.00, 0.90, 0.70), range 80.0, cone 25.0 deg to 40.0 deg",
        "  node visual/camera_rig  at (-6.000, 5.000, 12.000)",
        // Aimed at the hull: the unit vector from (-6, 5, 12) to (0, 3, 0).
        "    camera deck_camera  perspective, fov 50.0 deg, near 0.10, far 500.0, looking along (0.442, -0.147, "
        "-0.885)",
        "  actor physics/hull  dynamic, mass ",
        "    shape box 4.000 x 1.000 x 1.600",
        "links: 1 made",
        "  ovra.movable  physics/hull (actor)  visual/hull (node)  ",
    };
    EXPECT_EQ(missingLineStarts(run.out, expected), "") << "in:\n" << run.out;
    EXPECT_EQ(run.out.find("shape plane"), std::string::npos) << run.out;  // the ground is the harbour's
}

TEST(ToolShow, TheHarbourTemplateBringsTheGroundTheShipsShare) {
    const ToolRun run = runTool({"show", examplePath("ship.model"), "harbour"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A normal of (0, 1, 0) with distance 0 is the plane y = 0. The actor has no name in the file,
    // so its line carries a placeholder instead of a component path.
    const std::vector<std::string> expected = {
        "  actor (unnamed)  static, at (0.000, 0.000, 0.000)",
        "    shape plane normal (0.000, 1.000, 0.000) distance 0.000, material wet_sand",
    };
    EXPECT_EQ(missingLineStarts(run.out, expected), "") << "in:\n" << run.out;
}

TEST(ToolShow, ListsJointsAndLinksWithSeveralTargets) {
    const ToolRun run = runTool({"show", examplePath("ship.model"), "Buoy"});  // template names in any case
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A link is counted once for each target: physics/float drives two nodes and physics/pole one,
    // which makes 3. The extra space after "physics/pole (actor)" is padding that lines up the
    // target column with the longer float rows.
    const std::vector<std::string> expected = {
        "  joint hinge between physics/float and physics/pole, anchor (0.000, 2.300, 0.000)",
        "links: 3 made",
        "  ovra.movable  physics/float (actor)  visual/float (node)",
        "  ovra.movable  physics/float (actor)  visual/bell (node)",
        "  ovra.movable  physics/pole (actor)   visual/pole (node)",
    };
    EXPECT_EQ(missingLineStarts(run.out, expected), "") << "in:\n" << run.out;
}

// A scene nested deeper than the indentation goes: lines stop growing and show their depth.
TEST(ToolShow, DeepTreesPrintLinesOfBoundedWidth) {
    // Must stay well above 16, the depth at which the indentation stops growing, and the last
    // expected line below has to change with it.
    constexpr int kDepth = 40;
    const std::string folder = makeScratchDirectory("show_deep");
    std::string scene = "<scene formatVersion=\"1.0.0\"><nodes>";
    // Each node is opened inside the one before and moved by 1 along x from its parent, so node
    // n(i) has world x = i + 1: n15 is at 16 and n39 at 40. The second loop closes all of them.
    for (int i = 0; i < kDepth; ++i) scene += "<node name=\"n" + std::to_string(i) + "\"><position x=\"1\" y=\"0\" z=\"0\"/>";
    for (int i = 0; i < kDepth; ++i) scene += "</node>";
    scene += "</nodes></scene>\n";
    writeFile(folder + "/deep.scene", scene);
    // The model names the scene by its bare file name, so both files have to be in the same
    // folder.
    writeFile(folder + "/deep.model",
              "<models><model name=\"deep\"><component name=\"visual\" type=\"graphics/dotScene\">"
              "<parameter name=\"file\" value=\"deep.scene\"/></component></model></models>\n");
    const ToolRun run = runTool({"show", folder + "/deep.model", "deep"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Node n0 is indented by 2 and each level adds 2, so n15 reaches 2 + 15 * 2 = 32. From n16 on
    // the indentation stays there and the depth is printed in brackets instead, counted from 1:
    // n16 shows [17].
    const std::string indent(32, ' ');
    const std::vector<std::string> expected = {
        "  node visual/n0  at (1.000, 0.000, 0.000)",
        indent + "node visual/n15  at (16.000, 0.000, 0.000)",
        indent + "[17] node visual/n16  at (17.000, 0.000, 0.000)",
        indent + "[40] node visual/n39  at (40.000, 0.000, 0.000)",
    };
    EXPECT_EQ(missingLineStarts(run.out, expected), "") << "in:\n" << run.out;
}

TEST(ToolShow, CountsAndListsWhatIsInTheWorldAndMarksWhatNoNameReaches) {
    const ToolRun run = runTool({"show", fixturePath("kept_content.model"), "kept"});
    // The fixture makes the tool warn about a repeated name, as checked at the end, and still the
    // exit code is 0: warnings alone do not fail the command.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The fixture uses some names twice. The camera lookout_cam and the light lamp each appear
    // once as reachable and once marked "[no name reaches it]", with different settings in the two
    // lines, so a listing that printed the first object twice would not match. Of the two
    // jack.mesh entities, one carries its name in round brackets and the other the mark.
    const std::vector<std::string> expected = {
        // Every object the file made is counted, cameras included, also those no name reaches.
        "graphical 'visual': 9 scene nodes, 4 entities, 2 cameras, 2 lights (world positions; 4 that no name reaches)",
        "  externals: material ship.material; material sea.material",
        "  scene user data harbour=Kiel (str)",
        "    user data mass=2.5 (float), fragile=true (bool)",
        "    entity crate.mesh, hidden, material Oak, sub-entity 1 material Brass  (crate)",
        "      user data text \"<note>handle with care</note>\"",
        "    camera lookout_cam  perspective, fov 45.8 deg, near 0.10, far 10000.0, looking along (1.000, 0.000, 0.000)",
        "      user data role=watch (str)",
        "    light lamp  spot, diffuse (1.00, 1.00, 1.00), range 100000.0, cone 30.0 deg to 40.0 deg, shining along "
        "(0.000, -1.000, 0.000), switched off",
        "    entity jack.mesh  (Jack)",
        "    entity jack.mesh  [no name reaches it]",
        "    camera lookout_cam  perspective, fov 45.0 deg, near 0.10, far 10000.0, looking along (0.000, 0.000, "
        "-1.000)  [no name reaches it]",
        "    light lamp  point, diffuse (1.00, 1.00, 1.00), range 100000.0  [no name reaches it]",
        "  actor physics/neck  dynamic, mass 0.029 kg, at (0.000, 3.200, 0.000)",
        "  actor physics/wheel  dynamic, mass 0.524 kg, at (1.000, 1.000, 0.000), finite rotation about (0.000, 0.000, "
        "1.000)",
        "graphics world: ambient light (0.20, 0.20, 0.30), background (0.10, 0.40, 0.80), fog linear from 50.0 to "
        "400.0, colour (0.70, 0.70, 0.80)",
        "  joint ball between physics/torso and physics/neck, anchor (0.000, 3.000, 0.000), group model:kept/physics/spine",
    };
    EXPECT_EQ(missingLineStarts(run.out, expected), "") << "in:\n" << run.out;
    // Where the file repeats a name, the warning says so at the scene file's line.
    EXPECT_NE(run.err.find("kept_content.scene:52:24: warning: entity name 'Jack' is used again; "
                           "Graphical::getEntity finds the first"),
              std::string::npos)
        << run.err;
}

TEST(ToolShow, AnUnknownTemplateNamesTheKnownOnes) {
    const ToolRun run = runTool({"show", examplePath("ship.model"), "galleon"});
    EXPECT_EQ(run.exitCode, 1);
    // Nothing may reach standard output before the template is found. The error lists the known
    // names in the same order in which the list command shows ship before buoy.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("has no template 'galleon'; its templates are: ship buoy harbour"), std::string::npos) << run.err;
}

TEST(ToolShow, ABrokenModelPrintsWhatWasBuiltAndFails) {
    const ToolRun run = runTool({"show", fixturePath("unresolved_link.model"), "ship"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("unresolved.link:5: error: link_target 'visual/hul'"), std::string::npos) << run.err;
    EXPECT_TRUE(hasLineStartingWith(run.out, "links: 0 made")) << run.out;
}

}  // namespace
}  // namespace test
}  // namespace ovra
