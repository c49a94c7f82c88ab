// What the library makes no log line about (or only a fixed one) still reaches a collector as a
// located diagnostic that says what happened.
#include <ovra/base/DiagnosticCollector.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>

#include "support/Diagnostics.h"
#include "support/LogCapture.h"
#include "support/RecordingGraphicsWorld.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using logging::Diagnostic;
using test::diagnostic;
using test::LogLine;

// The path is also compared as text, since each located diagnostic must carry exactly this string.
// The expectations below hold lines and columns of the file as well, such as 3:5 for the
// unregistered type, so moving a line in silent.model means changing them.
const std::string kFile = OVRA_TEST_DATA_DIR "/dotmodel/silent.model";

class SilentFailures : public ::testing::Test {
protected:
    // An ASSERT leaves SetUp at the first failed load, and gtest then does not run the test body.
    // Only manager is given worlds; withoutWorlds holds the same templates for the case that needs
    // them absent.
    void SetUp() override {
        ASSERT_TRUE(manager.loadTemplatesFromDotModel(kFile));
        ASSERT_TRUE(withoutWorlds.loadTemplatesFromDotModel(kFile));
        manager.setCreationContext_GraphicalWorld(&graphicsWorld);
        manager.setCreationContext_PhysicalWorld(&physicsWorld);
    }

    // Declared first, so it already captures the two loads in SetUp. The worlds stand before the
    // managers and are therefore destroyed after them.
    test::LogCapture log;
    test::RecordingGraphicsWorld graphicsWorld;
    test::RecordingPhysicsWorld physicsWorld;
    ModelManager manager;
    ModelManager withoutWorlds;
};

// Each row pairs the log lines and the diagnostics of one call. Only the unregistered type writes
// a problem line. 'nofile' gives three diagnostics because a creator that gives up does not stop
// the ones after it.
TEST_F(SilentFailures, EachBecomesOneDiagnosticWhileTheLogStaysAsItWas) {
    const struct {
        const char* name;
        const char* templateName;
        bool worlds;
        std::vector<LogLine> lines;  // what the log receives (errors and warnings)
        std::vector<Diagnostic> diagnostics;
    } cases[] = {
        {"unknown template", "nothing", true, {},
         {diagnostic(3, "model", "", 0, 0, "ModelManager::createModelFromTemplate",
                     "no template is called 'nothing'; model 'made' is not made")}},
        {"unregistered type", "unregistered", true, {{3, "model", "Unregistered ComponentCreator type!"}},
         {diagnostic(3, "model", kFile, 3, 5, "ComponentCreatorManager::create",
                     "no component creator is registered for type 'no/such-type'")}},
        {"no file", "nofile", true, {},
         {diagnostic(3, "model", kFile, 6, 5, "GraphicalFromDotSceneCreator::create",
                     "component 'visual' of model 'made' has no 'file' parameter; the component is not made"),
          diagnostic(3, "model", kFile, 7, 5, "PhysicalFromXODECreator::create",
                     "component 'physics' of model 'made' has no 'file' parameter; the component is not made"),
          diagnostic(3, "model", kFile, 8, 5, "LinkFromDotLinkCreator::create",
                     "component 'links' of model 'made' has no 'file' parameter; no link is made")}},
        {"no world", "noworld", false, {},
         {diagnostic(3, "model", kFile, 11, 5, "GraphicalFromDotSceneCreator::create",
                     "component 'visual' of model 'made' has no graphics world to be made in; the component is not "
                     "made"),
          diagnostic(3, "model", kFile, 12, 5, "PhysicalFromXODECreator::create",
                     "component 'physics' of model 'made' has no physics world to be made in; the component is not "
                     "made")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        logging::DiagnosticCollector collector;
        ModelManager& used = c.worlds ? manager : withoutWorlds;
        used.createModelFromTemplate("made", c.templateName);
        // The collector still listens here, so a diagnostic given during the clear would fail the
        // comparison too.
        used.clear();
        EXPECT_EQ(collector.diagnostics(), c.diagnostics);
        std::vector<LogLine> problems;
        for (const LogLine& line : log.lines()) {
            // Keeps errors (3) and warnings (4); a line with a higher number, such as a progress
            // line at 6, does not count as a problem.
            if (std::get<0>(line) <= 4) problems.push_back(line);
        }
        EXPECT_EQ(problems, c.lines);
    }
}

TEST_F(SilentFailures, UnhandledElementsKeepTheirLineTextAndAreEachPlaced) {
    // Drops what the two loads in SetUp wrote, so that only the load by the new manager is
    // compared.
    log.clear();
    logging::DiagnosticCollector collector;
    ModelManager other;
    ASSERT_TRUE(other.loadTemplatesFromDotModel(kFile));
    // The log lines name just the item; the diagnostics below add file, line, column and the
    // enclosing element.
    EXPECT_EQ(log.atLevel(4), (std::vector<LogLine>{{4, "model", "xode: unhandled item 'note'!"},
                                                    {4, "model", "xode: unhandled item 'comment'!"}}));
    EXPECT_EQ(collector.diagnostics(),
              (std::vector<Diagnostic>{diagnostic(4, "model", kFile, 15, 5, "DotModelParser::readModel",
                                                  "element <note> in <model> is not handled; skipped"),
                                       diagnostic(4, "model", kFile, 16, 47, "DotModelParser::readModelComponent",
                                                  "element <comment> in <component> is not handled; skipped")}));
}

TEST(PackedComponentList, AValueCutAtAColonIsToldToACollector) {
    test::LogCapture log;
    logging::DiagnosticCollector collector;
    ModelManager manager;
    // The text has two ':' and the last one wins: the colon of "C:" leaves "/ship.scene" as the
    // parameter text, so name=look is lost. The model is made all the same.
    const auto model = manager.createModel("ship", "graphics/empty:name=look;file=C:/ship.scene");
    ASSERT_TRUE(model);
    EXPECT_TRUE(log.atLevel(3).empty() && log.atLevel(4).empty());
    // The entry comes from a string and not from a file, hence the empty file name and the
    // position 0:0.
    EXPECT_EQ(collector.diagnostics(),
              std::vector<Diagnostic>{diagnostic(
                  4, "model", "", 0, 0, "ModelManager::createModel",
                  "component entry 'graphics/empty:name=look;file=C:/ship.scene' has more than one ':'; "
                  "\"name=look;file=C:\" is dropped and only \"/ship.scene\" is read as its parameters")});
}

}  // namespace
}  // namespace model
}  // namespace ovra
