// The example host of examples/host/ runs on the example assets as its comments say.
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace ovra {
namespace test {
namespace {

#ifdef OVRA_EXAMPLE_HOST_PATH
TEST(ExampleHost, BuildsTheShipAndItsHullNodeComesToRestWithTheActor) {
    const ToolRun run = runProgram(OVRA_EXAMPLE_HOST_PATH, {OVRA_EXAMPLE_ASSETS_DIR});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(hasLineStartingWith(run.out, "t=0.50 s  hull at ")) << run.out;
    // The hull node follows the hull actor down onto the ground: a 1 m high box rests at y = 0.5.
    EXPECT_TRUE(hasLineStartingWith(run.out, "t=3.00 s  hull at (")) << run.out;
    const std::size_t last = run.out.find("t=3.00 s  hull at (");
    ASSERT_NE(last, std::string::npos);
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + last, "t=3.00 s  hull at (%f, %f, %f)", &x, &y, &z), 3);
    EXPECT_NEAR(y, 0.5f, 0.02f);
    // The dotLink reader's own progress lines go to standard error.
    EXPECT_NE(run.err.find("Creating link of type 'ovra.movable'"), std::string::npos) << run.err;
}
#endif

}  // namespace
}  // namespace test
}  // namespace ovra
