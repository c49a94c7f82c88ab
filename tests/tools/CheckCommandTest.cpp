// ovra-model check: clean on the example assets; on broken copies of them, every planted fault
// is reported with its file and line, and the exit status is 1.
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace ovra {
namespace test {
namespace {

TEST(ToolCheck, TheExampleAssetsHaveNoProblems) {
    const ToolRun run = runTool({"check", examplePath("ship.model")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "checked 3 templates in 1 file: no problems found\n");
    EXPECT_EQ(run.err, "");
}

TEST(ToolCheck, TheGoodFixtureHasNoProblems) {
    const ToolRun run = runTool({"check", fixturePath("good.model")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "checked 1 template in 1 file: no problems found\n");
}

const struct {
    const char* name;
    const char* model;
    const char* line;  // the start of the line that reports the fault
} kPlantedFaults[] = {
    {"unregistered component type", "unregistered_type.model",
     "unregistered_type.model:4: error: component 'visual': type 'graphics/dotscene' is not registered"},
    {"referenced file missing", "missing_file.model",
     "missing_file.model:4: error: component 'visual': file 'missing.scene' not found"},
    {"referenced file is a folder", "not_a_file.model",
     "not_a_file.model:4: error: component 'visual': '.' is not a file"},
    {"file parameter misspelt", "no_file_parameter.model",
     "no_file_parameter.model:4: error: component 'visual' (graphics/dotScene) has no 'file' parameter"},
    {"dotScene not well-formed", "malformed_scene.model", "malformed.scene:9:9: error: "},
    {"dotScene number that is not a number", "bad_number_scene.model", "bad_number.scene:5:7: error: "},
    {"XODE number that is not a number", "bad_number_xode.model", "bad_number.xode:8:15: error: "},
    {"XODE joint naming an unknown body", "bad_joint_xode.model", "bad_joint.xode:11:9: error: "},
    {"dotLink endpoint naming no scene node", "unresolved_link.model",
     "unresolved.link:5: error: link_target 'visual/hul': graphical component 'visual' has no scene node 'hul'"},
    {"dotLink endpoint without submodel", "missing_attribute_link.model",
     "missing_attribute.link:5: error: element 'link_target' has no attribute 'submodel'"},
    {"dotLink read before the components it links", "link_first.model",
     "good.link:4: error: link_source 'physics/hull': the model has no component 'physics'"},
    {"dotModel not well-formed", "malformed_model.model", "malformed_model.model:6:7: error: "},
};

// Where the library knows the column, the line carries it (file:line:column), as a compiler's does.
TEST(ToolCheck, EveryPlantedFaultIsReportedAtItsLine) {
    for (const auto& data : kPlantedFaults) {
        SCOPED_TRACE(data.name);
        const ToolRun run = runTool({"check", fixturePath(data.model)});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        const std::string expected = fixturePath(data.line);
        EXPECT_TRUE(hasLineStartingWith(run.out, expected)) << "no line starts with " << expected << " in:\n"
                                                            << run.out;
        EXPECT_NE(run.out.find(": error"), std::string::npos);
    }
}

// A component file that cannot be read is one problem, at the line of its "file" parameter: the
// reader's "cannot open file" under the name as written, and the component that was not made,
// follow from it and are not repeated.
TEST(ToolCheck, AnUnreadableComponentFileIsOneProblemAtItsParameter) {
    const std::string dir = makeScratchDirectory("unreadable_component_file");
    const struct {
        const char* name;
        const char* type;
        const char* file;
        const char* message;
    } cases[] = {
        {"dotScene missing", "graphics/dotScene", "missing.scene", "file 'missing.scene' not found"},
        {"XODE missing", "physics/dotXODE", "missing.xode", "file 'missing.xode' not found"},
        {"dotLink missing", "model/dotLink", "missing.link", "file 'missing.link' not found"},
        {"name with a control byte", "model/dotLink", "m\x01ss.link", "file 'm\x01ss.link' not found"},
        {"a folder", "graphics/dotScene", ".", "'.' is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = dir + "/one.model";
        // The parameter on a line of its own, so that its line is not the component's.
        writeFile(model, std::string("<models>\n<model name=\"m\">\n<component name=\"c\" type=\"") + c.type +
                             "\">\n<parameter name=\"file\" value=\"" + c.file + "\"/>\n</component>\n</model>\n</models>\n");
        const ToolRun run = runTool({"check", model});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, model + ":4: error: component 'c': " + c.message +
                               (std::string(c.message).find("not found") != std::string::npos
                                    ? " (looked beside the model file and in the resource directories)"
                                    : "") +
                               "\nchecked 1 template in 1 file: 1 error, 0 warnings\n");
    }
}

TEST(ToolCheck, ChecksSeveralFilesAndCountsEveryProblem) {
    const ToolRun run = runTool(
        {"check", fixturePath("good.model"), fixturePath("missing_file.model"), fixturePath("unresolved_link.model")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("checked 3 templates in 3 files: 2 errors"), std::string::npos) << run.out;
}

TEST(ToolCheck, AFileThatDoesNotExistIsAnError) {
    const ToolRun run = runTool({"check", "no/such.model"});
    EXPECT_EQ(run.exitCode, 1);
    // One error, the reader's, with the system's reason.
    EXPECT_EQ(run.out, "no/such.model: error: cannot open file: No such file or directory (also looked in no)\n"
                       "checked 0 templates in 1 file: 1 error, 0 warnings\n");
}

}  // namespace
}  // namespace test
}  // namespace ovra
