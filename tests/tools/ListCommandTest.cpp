// ovra-model list on the example assets.
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace ovra {
namespace test {
namespace {

TEST(ToolList, ShowsEveryTemplateWithItsComponentsInFileOrder) {
    const ToolRun run = runTool({"list", examplePath("ship.model")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("ship.model: 3 templates"), std::string::npos) << run.out;
    // The leading newline ties the match to the start of a line, so the file name in the
    // "ship.model: 3 templates" line cannot be taken for the template's heading.
    const std::size_t ship = run.out.find("\nship  (line ");
    const std::size_t buoy = run.out.find("\nbuoy  (line ");
    // These must stop the test: substr throws when its start is npos.
    ASSERT_NE(ship, std::string::npos) << run.out;
    ASSERT_NE(buoy, std::string::npos) << run.out;
    EXPECT_LT(ship, buoy);
    // Only the text between the two headings is searched, so a component printed under buoy or
    // later cannot stand in for a missing one of the ship.
    const std::string shipPart = run.out.substr(ship, buoy - ship);
    const std::size_t visual = shipPart.find("visual     graphics/dotScene  file=ship.scene");
    const std::size_t physics = shipPart.find("physics    physics/dotXODE    file=ship.xode");
    const std::size_t links = shipPart.find("links      model/dotLink      file=ship.link");
    ASSERT_NE(visual, std::string::npos) << shipPart;
    ASSERT_NE(physics, std::string::npos) << shipPart;
    ASSERT_NE(links, std::string::npos) << shipPart;
    EXPECT_LT(visual, physics);
    EXPECT_LT(physics, links);
}

TEST(ToolList, AMalformedFileIsAnErrorWithItsLine) {
    const ToolRun run = runTool({"list", fixturePath("malformed_model.model")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("malformed_model.model:6:7: error: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace test
}  // namespace ovra
