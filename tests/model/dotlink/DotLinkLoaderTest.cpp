/*
 * Checks how link documents become links between the movables of a model, first through
 * DotLinkLoader and then through LinkFromDotLinkCreator, which is driven with creation parameters.
 * A typical test builds a fresh Ship, parses XML text or names a data file, loads it into the
 * ship's model and controller, and then looks at the links, the captured log and the
 * standard-error text. Where movement matters, a source is moved after the load and the
 * controller's graphics signal is triggered, because the links pass poses on at that signal.
 * Tables of cases cover endpoints, link types, interpolation and creator parameters.
 */
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/data/dom/ElementTable.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>
#include <ovra/model/dotlink/DotLinkLoader.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "support/LogCapture.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ovra {
namespace model {
namespace {

using data::dom::INode;
using test::LogCapture;

// Ends with a slash, so file names are appended to it directly.
const std::string kDataDir = OVRA_TEST_DATA_DIR "/dotlink/";

// A model "ship" with a Graphical tagged "graphics" (scene nodes "hull", "turret"), a Physical
// tagged "physics" (actor "body") and a plain component tagged "other", in real worlds.
struct Ship {
    // Hull and body start at different places, so a link that does nothing cannot pass for one
    // that copied a pose. Exactly three components are added, a number the creator test counts on.
    Ship() {
        model.setName("ship");
        auto* graphical = new Graphical();
        hull = graphicsWorld.createSceneNode("hull");
        turret = graphicsWorld.createSceneNode("turret");
        graphical->addSceneNode(hull, "hull", true);
        graphical->addSceneNode(turret, "turret", true);
        model.addComponent(graphical, "graphics");
        auto* physical = new Physical();
        body = physicsWorld.createActor(physics::ActorType::Dynamic);
        physical->addActor(body, "body");
        model.addComponent(physical, "physics");
        model.addComponent(new ModelComponent(), "other");
        hull->setPosition({1, 0, 0});
        body->setPosition({0, 5, 0});
    }

    // The source of the model's only link, or null when there is not exactly one.
    Movable* onlyLinkSource() const {
        // Null stands for no link as well as for several, so a test that expects a source also
        // proves that the link is the only one. The cast to ModelMovableLink is unchecked and
        // relies on the loader making movable links only.
        if (model.getLinks().numModelLinks() != 1) return nullptr;
        return static_cast<ModelMovableLink*>(model.getLinks().getModelLink(0))->getSource();
    }

    graphics::scenegraph::World graphicsWorld;
    physics::ode::World physicsWorld;
    // Declared before the model too, so the controller whose signal updates the links is still
    // there when the model is destroyed.
    CentralControllerBase controller;
    Model model;  // destroyed before the worlds: its Physical destroys its actors through theirs
    graphics::ISceneNode* hull = nullptr;
    graphics::ISceneNode* turret = nullptr;
    physics::IActor* body = nullptr;
};

// Keeps the serializer's document alive with the node.
struct Document {
    // The name given here is what the expected warnings begin with, as in "test.dotlink:4:1".
    explicit Document(const std::string& xml) {
        serializer.parseString(xml, "test.dotlink");
        node = serializer.getDocumentNode();
    }
    const INode& root() const { return *node; }
    data::dom::xml::XmlSerializer serializer;
    SharedPtr<INode> node;
};

// Puts each element on a line of its own, because warnings are compared with their position:
// <link> is at 2:1, <link_source> at 3:1 and <link_target> at 4:1. Both arguments are ready
// attribute lists.
std::string oneLink(const std::string& source, const std::string& target) {
    return "<links>\n<link type=\"ovra.movable\">\n<link_source " + source + "/>\n<link_target " + target +
           "/>\n</link>\n</links>";
}

// What an endpoint resolves to in a Ship. Nothing means that the search fails and no link is made.
enum class Found { Hull, Body, Nothing };

// Each row is tried in both roles, as source and as target. The rows show that the endpoint type
// and the element type ignore letter case while tags and element names do not, and that the
// element type matters for a physical but not for a graphical.
const struct {
    const char* name;
    const char* endpoint;  // the attributes of the endpoint element under test
    Found found;
} EndpointData[]{
    {"a scene node of a graphical",
     "type=\"graphical\" submodel=\"graphics\" elementtype=\"graphics.node\" element=\"hull\"", Found::Hull},
    {"a graphical whatever its element type",
     "type=\"graphical\" submodel=\"graphics\" elementtype=\"physics.actor\" element=\"hull\"", Found::Hull},
    {"the endpoint type in capitals", "type=\"GRAPHICAL\" submodel=\"graphics\" elementtype=\"x\" element=\"hull\"",
     Found::Hull},
    {"an actor of a physical as physics.actor",
     "type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"body\"", Found::Body},
    {"an actor of a physical as physics.complex",
     "type=\"physical\" submodel=\"physics\" elementtype=\"physics.complex\" element=\"body\"", Found::Body},
    {"type and element type in capitals",
     "type=\"PHYSICAL\" submodel=\"physics\" elementtype=\"PHYSICS.ACTOR\" element=\"body\"", Found::Body},
    {"a physical with another element type",
     "type=\"physical\" submodel=\"physics\" elementtype=\"physics.body\" element=\"body\"", Found::Nothing},
    {"a tag in other letter case", "type=\"graphical\" submodel=\"Graphics\" elementtype=\"\" element=\"hull\"",
     Found::Nothing},
    {"a scene node name in other letter case",
     "type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"Hull\"", Found::Nothing},
    {"an unknown tag", "type=\"graphical\" submodel=\"sails\" elementtype=\"\" element=\"hull\"", Found::Nothing},
    {"an unknown scene node", "type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"mast\"",
     Found::Nothing},
    {"an unknown actor", "type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"keel\"",
     Found::Nothing},
    {"a graphical tag naming a physical", "type=\"graphical\" submodel=\"physics\" elementtype=\"\" element=\"body\"",
     Found::Nothing},
    {"a physical tag naming a graphical",
     "type=\"physical\" submodel=\"graphics\" elementtype=\"physics.actor\" element=\"hull\"", Found::Nothing},
    {"a tag naming a component of neither kind",
     "type=\"graphical\" submodel=\"other\" elementtype=\"\" element=\"hull\"", Found::Nothing},
    {"an unknown endpoint type", "type=\"audio\" submodel=\"graphics\" elementtype=\"\" element=\"hull\"",
     Found::Nothing},
};

// The turret is the other end in both halves and always resolves, so the endpoint under test alone
// decides whether a link is made.
TEST(DotLinkLoader, ResolvesEndpointsBySourceAndTarget) {
    const std::string turretTarget = "type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"turret\"";
    for (const auto& data : EndpointData) {
        SCOPED_TRACE(data.name);
        LogCapture log;
        {
            SCOPED_TRACE("as the source");
            Ship ship;
            // Both pointers are cast to their common base, since the conditional needs one type
            // for its branches and the link hands out its source as a Movable. Null matches what
            // onlyLinkSource() gives when no link was made.
            Movable* const expected = data.found == Found::Hull   ? static_cast<Movable*>(ship.hull)
                                      : data.found == Found::Body ? static_cast<Movable*>(ship.body)
                                                                  : nullptr;
            const Document document(oneLink(data.endpoint, turretTarget));
            // The loader writes to standard error by default. gtest allows one capture at a time,
            // so each CaptureStderr needs its GetCapturedStderr before the next, even where the
            // text is not used.
            testing::internal::CaptureStderr();
            // Load returns true for the Nothing rows as well: an endpoint that is not found costs
            // the link, not the load.
            EXPECT_TRUE(DotLinkLoader().load(document.root(), ship.model, ship.controller));
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(ship.model.getLinks().numModelLinks(), expected ? 1u : 0u);
            EXPECT_EQ(ship.onlyLinkSource(), expected);
        }
        {
            SCOPED_TRACE("as the target");
            Ship ship;
            const Document document(oneLink(turretTarget, data.endpoint));
            // This pose is replaced after the load. Seeing the later one at the target proves that
            // the link reads its source at the update and does not keep the pose it had while
            // loading.
            ship.turret->setPosition({7, 8, 9});
            testing::internal::CaptureStderr();
            DotLinkLoader().load(document.root(), ship.model, ship.controller);
            testing::internal::GetCapturedStderr();
            ASSERT_EQ(ship.model.getLinks().numModelLinks(), data.found == Found::Nothing ? 0u : 1u);
            // Without a link there is no movement to check; the statement goes on with the next
            // row.
            if (data.found == Found::Nothing) continue;
            ship.turret->setPosition({-1, -2, -3});
            // Runs the link update by hand. For the Body rows the actor, which starts at (0, 5,
            // 0), must then stand at x = -1 and z = -3, so a graphics node can drive an actor as
            // well.
            ship.controller.triggerGraphicsUpdateSignal(1, 0.016f);
            const Vector3 moved = data.found == Found::Hull ? ship.hull->getPosition() : ship.body->getPosition();
            EXPECT_EQ(moved.x, -1.0f);
            EXPECT_EQ(moved.z, -3.0f);
        }
    }
}

// The endpoint attributes are written in mixed case here, and the expected lines show them in
// lower case, so the loader lowers them before it logs and searches. The source search comes
// first, then the target search.
TEST(DotLinkLoader, WritesTheProgressLinesOfEverySearch) {
    Ship ship;
    LogCapture log;
    const Document document(
        oneLink("type=\"Physical\" submodel=\"physics\" elementtype=\"Physics.Actor\" element=\"body\"",
                "type=\"graphical\" submodel=\"graphics\" elementtype=\"graphics.node\" element=\"hull\""));
    testing::internal::CaptureStderr();
    DotLinkLoader().load(document.root(), ship.model, ship.controller);
    const std::string err = testing::internal::GetCapturedStderr();

    // Standard error and log are separate outputs: these two lines do not appear among the log
    // texts below, and those do not appear here.
    EXPECT_EQ(err, "Creating link of type 'ovra.movable'\nFound source for link... Searching for targets \n");
    EXPECT_EQ(log.texts("model"), (std::vector<std::string>{
                                      "Searching model 'ship' for movable: ",
                                      "    type: physical",
                                      "    submodel: physics",
                                      "    movable type: physics.actor",
                                      "    movable name: body",
                                      "Searching for physical named 'physics'",
                                      "Searching model 'ship' for movable: ",
                                      "    type: graphical",
                                      "    submodel: graphics",
                                      "    movable type: graphics.node",
                                      "    movable name: hull",
                                      "Searching for graphical named 'graphics'",
                                      "Found source and target. Adding controller to model...",
                                  }));
    // A load that finds everything writes at level 6 only, so no error or warning is mixed into
    // the texts compared above.
    for (const auto& line : log.lines()) EXPECT_EQ(std::get<0>(line), 6);
}

TEST(DotLinkLoader, WarnsWhereAnEndpointFindsNoMovable) {
    Ship ship;
    LogCapture log;
    // The source resolves and only the target is wrong: the ship has no scene node "mast". The
    // warning must therefore point to the fourth line, where oneLink() puts <link_target>.
    const Document document(
        oneLink("type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"body\"",
                "type=\"graphical\" submodel=\"graphics\" elementtype=\"graphics.node\" element=\"mast\""));
    testing::internal::CaptureStderr();
    DotLinkLoader().load(document.root(), ship.model, ship.controller);
    testing::internal::GetCapturedStderr();

    // The whole list at level 4 is compared, so a second warning about the same endpoint would
    // fail the test too.
    EXPECT_EQ(
        log.atLevel(4),
        (std::vector<test::LogLine>{{4, "model",
                                     "test.dotlink:4:1: DotLinkLoader::parseLink(): no movable found for <link_target> "
                                     "(type 'graphical', submodel 'graphics', elementtype 'graphics.node', element "
                                     "'mast'); no link made"}}));
    EXPECT_EQ(ship.model.getLinks().numModelLinks(), 0u);
}

// The source stands after the first target, an unrelated element lies between the endpoints, and
// the target elements are spelled in three ways. None of this may change the result: three
// targets, hence three links.
TEST(DotLinkLoader, MakesALinkPerTargetAndSearchesTheSourceForEach) {
    Ship ship;
    LogCapture log;
    const Document document(
        "<links><link type=\"ovra.movable\">"
        "<link_target type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"hull\"/>"
        "<link_source type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"body\"/>"
        "<note text=\"not a target\"/>"
        "<LINK_TARGET type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"turret\"/>"
        "<Link_Target type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"hull\"/>"
        "</link></links>");
    testing::internal::CaptureStderr();
    DotLinkLoader().load(document.root(), ship.model, ship.controller);
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(ship.model.getLinks().numModelLinks(), 3u);
    const std::vector<std::string> texts = log.texts("model");
    // The source is looked up again for each target and not once per link element, so its search
    // line appears three times.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Searching for physical named 'physics'"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Found source and target. Adding controller to model..."), 3);

    ship.body->setPosition({3, 2, 1});
    ship.controller.triggerGraphicsUpdateSignal(1, 0.016f);
    // One move of the body reaches both nodes. The hull is the target of two links with the same
    // source, so it gets the same pose from both.
    EXPECT_EQ(ship.hull->getPosition().x, 3.0f);
    EXPECT_EQ(ship.turret->getPosition().x, 3.0f);
    // The three links share a single subscription to the controller; one per link would give 3
    // here.
    EXPECT_EQ(ship.model.getLinks().numSubscriptions(), 1u);
}

// The children of <links> are called a, b and c here, so what counts is their type attribute and
// not their name. The loader keeps its default of not taking link types from the file, which is
// why the world type gives a direct link as well.
TEST(DotLinkLoader, LowerCasesTheLinkTypeAndMakesDirectLinks) {
    Ship ship;
    LogCapture log;
    const std::string endpoints =
        "<link_source type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"body\"/>"
        "<link_target type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"hull\"/>";
    const Document document("<links><a type=\"OVRA.Movable\">" + endpoints + "</a><b type=\"ovra.movable\">" +
                            endpoints + "</b><c type=\"ovra.movable_world\">" + endpoints + "</c></links>");
    testing::internal::CaptureStderr();
    DotLinkLoader().load(document.root(), ship.model, ship.controller);
    const std::string err = testing::internal::GetCapturedStderr();

    const std::string found = "Found source for link... Searching for targets \n";
    // "OVRA.Movable" of the first element is announced in lower case. The third line still names
    // the type from the file, although the link is made as a direct one.
    EXPECT_EQ(err, "Creating link of type 'ovra.movable'\n" + found + "Creating link of type 'ovra.movable'\n" + found +
                       "Creating link of type 'ovra.movable_world'\n" + found);
    ASSERT_EQ(ship.model.getLinks().numModelLinks(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(dynamic_cast<ModelMovableDirectLink*>(ship.model.getLinks().getModelLink(i)), nullptr);
    }
}

// Link types of the test's own: a movable link of a class of its own, and a link that is not movable.
struct SpringLink : ModelMovableDirectLink {};
// Derives from ModelLink directly, so it can be created by its type name but cannot serve as a
// movable link, which the last row of LinkTypeData needs.
struct PlainLink : ModelLink {};
// The lambda runs when this constant is initialized, before a test starts, so both types are in
// the registry by the time a load asks for them.
const bool kTestLinkTypesRegistered = [] {
    ModelLink::getRegistry().registerCreator(
        "test.spring", std::make_shared<ModelLink::RegistryConfig::ConcreteCreator<SpringLink>>());
    ModelLink::getRegistry().registerCreator("test.plain",
                                             std::make_shared<ModelLink::RegistryConfig::ConcreteCreator<PlainLink>>());
    return true;
}();

// The class of link a row expects, as told apart by the casts in the test.
enum class Kind { Direct, World, Spring };

// Without types from the file, each row gives a direct link, and any type but ovra.movable brings
// a warning. With them, a known movable type is made as named, while an unknown one or one that is
// no movable link falls back to a direct link with a warning.
const struct {
    const char* name;
    const char* type;    // as the file writes it
    bool typesFromFile;  // setLinkTypesFromFile
    Kind made;
    // Link types are quoted in lower case, as "OVRA.Movable_World" shows, since the loader lowers
    // the type before it compares or reports it.
    const char* warning;  // after "test.dotlink:2:1: DotLinkLoader::parseLink(): "; null for none
} LinkTypeData[]{
    {"ovra.movable", "ovra.movable", false, Kind::Direct, nullptr},
    {"ovra.movable as the file's type", "ovra.movable", true, Kind::Direct, nullptr},
    {"ovra.movable_world made direct", "ovra.movable_world", false, Kind::Direct,
     "link type 'ovra.movable_world' is made as 'ovra.movable': a target under another node gets the source's "
     "local pose, not its world pose (the component parameter types=file makes world links)"},
    {"ovra.movable_world in capitals", "OVRA.Movable_World", false, Kind::Direct,
     "link type 'ovra.movable_world' is made as 'ovra.movable': a target under another node gets the source's "
     "local pose, not its world pose (the component parameter types=file makes world links)"},
    {"ovra.movable_world as the file's type", "ovra.movable_world", true, Kind::World, nullptr},
    {"an unknown type", "ovra.elastic", false, Kind::Direct,
     "unknown link type 'ovra.elastic'; made as 'ovra.movable'"},
    {"an unknown type as the file's type", "ovra.elastic", true, Kind::Direct,
     "unknown link type 'ovra.elastic'; made as 'ovra.movable'"},
    {"an empty type", "", false, Kind::Direct, "unknown link type ''; made as 'ovra.movable'"},
    {"a host's type made direct", "test.spring", false, Kind::Direct,
     "link type 'test.spring' is made as 'ovra.movable' (the component parameter types=file makes the kind the "
     "file names)"},
    {"a host's type as the file's type", "test.spring", true, Kind::Spring, nullptr},
    {"a type that is no movable link", "test.plain", true, Kind::Direct,
     "link type 'test.plain' makes no movable link; made as 'ovra.movable'"},
};

TEST(DotLinkLoader, MakesOrWarnsAboutTheLinkTypeTheFileNames) {
    // Confirms the registration first; without it the rows with test types would be reported as
    // unknown types.
    ASSERT_TRUE(kTestLinkTypesRegistered);
    for (const auto& data : LinkTypeData) {
        SCOPED_TRACE(data.name);
        Ship ship;
        LogCapture log;
        // Only the line break after <links> matters: it puts <link> at 2:1, the position in the
        // expected warnings.
        const Document document(
            std::string("<links>\n<link type=\"") + data.type +
            "\">"
            "<link_source type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" "
            "element=\"body\"/>"
            "<link_target type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"hull\"/>"
            "</link>\n</links>");
        DotLinkLoader loader;
        // With the lines switched off there is nothing on standard error to capture in this test.
        loader.setStderrLines(false);
        loader.setLinkTypesFromFile(data.typesFromFile);
        loader.load(document.root(), ship.model, ship.controller);

        ASSERT_EQ(ship.model.getLinks().numModelLinks(), 1u);
        ModelLink* const link = ship.model.getLinks().getModelLink(0);
        // SpringLink is a ModelMovableDirectLink as well, so it has to be asked for by its own
        // class. Direct is merely what remains after the two casts fail.
        const Kind made = dynamic_cast<SpringLink*>(link)              ? Kind::Spring
                          : dynamic_cast<ModelMovableWorldLink*>(link) ? Kind::World
                                                                       : Kind::Direct;
        EXPECT_EQ(made, data.made);
        // Needed beside the comparison above, because a PlainLink would also end up as Direct
        // there.
        EXPECT_NE(dynamic_cast<ModelMovableLink*>(link), nullptr);
        std::vector<test::LogLine> expected;
        if (data.warning) {
            expected.emplace_back(4, "model",
                                  std::string("test.dotlink:2:1: DotLinkLoader::parseLink(): ") + data.warning);
        }
        // A row without a warning compares with an empty list, so it proves that the loader stays
        // silent at level 4.
        EXPECT_EQ(log.atLevel(4), expected);
        EXPECT_EQ(ship.model.getLinks().numSubscriptions(), 1u);
    }
}

// The attribute takes true, yes or 1, and false or no, and "YES" shows that letter case does not
// matter. Each row must still give its one link: a value that is neither, or a missing physics
// world, costs the interpolation and adds a warning, not more.
TEST(DotLinkLoader, InterpolatesTheLinksOfAnElementThatAsks) {
    const struct {
        const char* name;
        const char* attribute;  // the link element's interpolate attribute; null for none
        bool world;             // whether the loader has a physics world
        bool interpolated;
        const char* warning;  // after "test.dotlink:2:1: DotLinkLoader::parseLink(): "; null for none
    } data[]{
        {"no attribute", nullptr, true, false, nullptr},
        {"true", "true", true, true, nullptr},
        {"yes in capitals", "YES", true, true, nullptr},
        {"1", "1", true, true, nullptr},
        {"false", "false", true, false, nullptr},
        {"no", "no", true, false, nullptr},
        {"neither", "smooth", true, false,
         "interpolate=\"smooth\" is neither true nor false; the link is not interpolated"},
        {"true without a physics world", "true", false, false,
         "no physics world to interpolate over; the link is not interpolated"},
    };
    for (const auto& entry : data) {
        SCOPED_TRACE(entry.name);
        Ship ship;
        LogCapture log;
        // A null leaves the attribute out altogether, which differs from an empty value and must
        // not bring a warning.
        const std::string attribute = entry.attribute ? std::string(" interpolate=\"") + entry.attribute + "\"" : "";
        const Document document("<links>\n<link type=\"ovra.movable\"" + attribute +
                                "><link_source type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" "
                                "element=\"body\"/><link_target type=\"graphical\" submodel=\"graphics\" "
                                "elementtype=\"\" element=\"hull\"/></link>\n</links>");
        DotLinkLoader loader;
        loader.setStderrLines(false);
        // Interpolation needs the physics world, and the loader gets it only through this call.
        // The last row skips it, so its "true" cannot be honoured.
        if (entry.world) loader.setPhysicalWorld(&ship.physicsWorld);
        loader.load(document.root(), ship.model, ship.controller);
        ASSERT_EQ(ship.model.getLinks().numModelLinks(), 1u);
        const auto* link = static_cast<ModelMovableLink*>(ship.model.getLinks().getModelLink(0));
        EXPECT_EQ(link->isInterpolated(), entry.interpolated);
        std::vector<test::LogLine> expected;
        if (entry.warning) {
            expected.emplace_back(4, "model",
                                  std::string("test.dotlink:2:1: DotLinkLoader::parseLink(): ") + entry.warning);
        }
        EXPECT_EQ(log.atLevel(4), expected);
    }
}

TEST(DotLinkLoader, WritesNoStandardErrorLinesWhenSwitchedOff) {
    Ship ship;
    LogCapture log;
    const Document document(
        oneLink("type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"body\"",
                "type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"hull\""));
    DotLinkLoader loader;
    // Pins the default: a loader writes the lines until it is told not to.
    EXPECT_TRUE(loader.getStderrLines());
    loader.setStderrLines(false);
    testing::internal::CaptureStderr();
    loader.load(document.root(), ship.model, ship.controller);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The switch affects the output only; the link is made as usual.
    EXPECT_EQ(ship.onlyLinkSource(), ship.body);
}

// The first link element has a target but no source, the second is complete. One bad element must
// not end the walk over the others.
TEST(DotLinkLoader, SkipsALinkWithoutSourceAndGoesOn) {
    Ship ship;
    LogCapture log;
    const Document document(
        "<links>\n"
        "<link type=\"ovra.movable\">"
        "<link_target type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"hull\"/></link>\n"
        "<link type=\"ovra.movable\">"
        "<link_source type=\"physical\" submodel=\"physics\" elementtype=\"physics.actor\" element=\"body\"/>"
        "<link_target type=\"graphical\" submodel=\"graphics\" elementtype=\"\" element=\"turret\"/></link>\n"
        "</links>");
    testing::internal::CaptureStderr();
    DotLinkLoader().load(document.root(), ship.model, ship.controller);
    const std::string err = testing::internal::GetCapturedStderr();

    // Both elements are announced before their source is looked for, so "Creating link" appears
    // twice but "Found source" once.
    EXPECT_EQ(err,
              "Creating link of type 'ovra.movable'\nCreating link of type 'ovra.movable'\n"
              "Found source for link... Searching for targets \n");
    EXPECT_EQ(log.atLevel(4),
              (std::vector<test::LogLine>{
                  {4, "model", "test.dotlink:2:1: DotLinkLoader::parseLink(): <link> has no <link_source>; skipped"}}));
    // The link comes from the second element; the first left none behind, or this would be null.
    EXPECT_EQ(ship.onlyLinkSource(), ship.body);
}

TEST(DotLinkLoader, WritesNothingForADocumentWithoutLinks) {
    Ship ship;
    LogCapture log;
    const Document document("<links/>");
    testing::internal::CaptureStderr();
    // Having nothing to link counts as success, which sets this apart from a file that cannot be
    // read.
    EXPECT_TRUE(DotLinkLoader().load(document.root(), ship.model, ship.controller));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.lines().empty());
}

// A file that is absent and one that is not well-formed end alike: load returns false, the model
// keeps no link, and there is a single error line.
TEST(DotLinkLoader, ReadsAFileAndReportsOneThatCannotBeRead) {
    LogCapture log;
    {
        Ship ship;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(DotLinkLoader().load(kDataDir + "ship.dotlink", ship.model, ship.controller));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ship.model.getLinks().numModelLinks(), 2u);
    }
    for (const char* file : {"no_such_file.dotlink", "malformed.dotlink"}) {
        SCOPED_TRACE(file);
        Ship ship;
        // The capture spans all loads of this test, so it is emptied before each file to make the
        // count of errors belong to that file.
        log.clear();
        EXPECT_FALSE(DotLinkLoader().load(kDataDir + file, ship.model, ship.controller));
        EXPECT_EQ(ship.model.getLinks().numModelLinks(), 0u);
        EXPECT_EQ(log.atLevel(3).size(), 1u);  // the XML reader's located error
    }
}

// An endpoint without a required attribute is treated as a broken document: load throws instead of
// warning and going on. What was linked before that point stays in the model, so a caller who
// catches the exception has a partly linked model.
TEST(DotLinkLoader, ThrowsWithTheLocationOfAMissingAttributeAndKeepsEarlierLinks) {
    Ship ship;
    LogCapture log;
    testing::internal::CaptureStderr();
    try {
        DotLinkLoader().load(kDataDir + "missing_submodel.dotlink", ship.model, ship.controller);
        // Reached only if load returns; without it the test would pass over a missing exception up
        // to the link count.
        ADD_FAILURE() << "no exception";
    } catch (const boost::bad_get& error) {
        EXPECT_NE(std::string(error.what()).find("missing_submodel.dotlink:8:"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("submodel"), std::string::npos) << error.what();
    }
    // Stands after the catch so that the capture is ended whether load returned or threw bad_get.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ship.model.getLinks().numModelLinks(), 1u);
}

// What one load showed: its log lines, its standard-error text, whether it threw, and each link
// as "source -> target" by the movables' names.
struct LoadSeen {
    std::vector<test::LogLine> lines;
    std::string stderrText;
    bool threw = false;
    std::vector<std::string> links;
};

// Runs one load in a ship of its own and returns everything to be compared as plain values, since
// pointers into one Ship mean nothing beside those of another. The callable gets the ship and may
// throw boost::bad_get, which is recorded; the links made before the throw are still collected.
template <class Load>
LoadSeen seeLoad(Load load) {
    LoadSeen seen;
    Ship ship;
    LogCapture log;
    testing::internal::CaptureStderr();
    try {
        load(ship);
    } catch (const boost::bad_get&) {
        seen.threw = true;
    }
    seen.stderrText = testing::internal::GetCapturedStderr();
    seen.lines = log.lines();
    // Finds a name by comparing addresses with the ship's three movables. Anything else, null
    // included, becomes "?".
    const auto nameOf = [&ship](const Movable* movable) -> std::string {
        if (movable == ship.hull) return "hull";
        if (movable == ship.turret) return "turret";
        if (movable == ship.body) return "body";
        return "?";
    };
    for (std::size_t i = 0; i < ship.model.getLinks().numModelLinks(); ++i) {
        const auto* link = static_cast<const ModelMovableLink*>(ship.model.getLinks().getModelLink(i));
        // A link may have several targets, and each gives an entry of its own, such as "body ->
        // hull". The order of links and targets is kept, so it is part of the comparison.
        for (const Movable* target : link->getTargets()) {
            seen.links.push_back(nameOf(link->getSource()) + " -> " + nameOf(target));
        }
    }
    return seen;
}

// A reader that keeps a document loads it again and again from the element table it kept: each such
// load makes the links, lines and warnings of a fresh read of the file.
TEST(DotLinkLoader, LoadsFromAKeptElementTableAsFromAFreshRead) {
    // Takes in each .dotlink file of the folder, so a new data file is covered without a change
    // here, provided that it can be read and makes at least one link.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir)) {
        if (entry.path().extension() == ".dotlink") files.push_back(entry.path().string());
    }
    // The order in which a directory is iterated is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    std::size_t loaded = 0;
    bool sawCycle = false;  // the warning that names a link's elements after the walk
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Lives for the whole round, because the node and the element table taken from its
        // document are used until the last load below.
        data::dom::xml::XmlSerializer serializer;
        {
            // Holds the log only during the parse, so the error of a malformed file goes into this
            // capture.
            const LogCapture quiet;
            serializer.parse(file, false);
        }
        const SharedPtr<INode> document = serializer.getDocumentNode();
        if (!document) continue;  // a file that cannot be read has nothing to keep
        ++loaded;
        // The reference result: the file is read by its path through a loader with the same
        // settings as the later ones.
        const LoadSeen fresh = seeLoad([&file](Ship& ship) {
            DotLinkLoader loader;
            loader.setLinkTypesFromFile(true);
            loader.load(file, ship.model, ship.controller);
        });
        // Guards against comparing nothing with nothing. It holds for the file that throws too,
        // because its first link is made before the exception.
        EXPECT_FALSE(fresh.links.empty());
        for (const test::LogLine& line : fresh.lines) {
            // Collected over all files, since one file with a cycle is enough for the check at the
            // end.
            sawCycle |= std::get<2>(line).find("closes a cycle") != std::string::npos;
        }
        // Built once and used for both loads below. The second load shows that the first one
        // neither used up nor changed the table.
        const data::dom::ElementTable kept(document->getElement());
        ASSERT_FALSE(kept.entries().empty());
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load);
            const LoadSeen again = seeLoad([&](Ship& ship) {
                DotLinkLoader loader;
                loader.setLinkTypesFromFile(true);
                loader.load(*document, kept, ship.model, ship.controller);
            });
            // Warnings carry file, line and column, so equal lines also mean that the kept table
            // leads to the same positions as a fresh read.
            EXPECT_EQ(again.lines, fresh.lines);
            EXPECT_EQ(again.stderrText, fresh.stderrText);
            EXPECT_EQ(again.threw, fresh.threw);
            EXPECT_EQ(again.links, fresh.links);
        }
    }
    // The loop would pass with an empty folder; this and the next check make sure that enough
    // files, and one with a cycle, were really compared. Files that could not be read are not
    // counted.
    EXPECT_GE(loaded, 4u);
    EXPECT_TRUE(sawCycle);
}

// The creator, with a model creation context around the ship.
struct CreatorRun {
    // Keeps pointers to the ship's model and to the controller, so both must outlive the run. The
    // controller is a parameter of its own so that a test can pass null.
    explicit CreatorRun(Ship& ship, CentralControllerBase* controller) {
        context.model = &ship.model;
        context.centralController = controller;
    }
    void create(const ComponentCreator::Params& params) {
        testing::internal::CaptureStderr();
        // "links" is the name the creation context gives to the component, although no component
        // comes of it.
        LinkFromDotLinkCreator().create(ComponentCreationContext(context, "links"), params);
        testing::internal::GetCapturedStderr();
    }
    ModelCreationContext context;
};

TEST(LinkFromDotLinkCreator, MakesTheLinksOfItsFileAndNoComponent) {
    Ship ship;
    LogCapture log;
    CreatorRun run(ship, &ship.controller);
    run.create({{"file", kDataDir + "ship.dotlink"}, {"name", "links"}});

    EXPECT_EQ(ship.model.getLinks().numModelLinks(), 2u);
    // The three components are those the Ship was built with; the creator adds links to the model
    // and nothing else.
    EXPECT_EQ(ship.model.numComponents(), 3u);
    ship.body->setPosition({0, 0, 4});
    ship.controller.triggerGraphicsUpdateSignal(1, 0.016f);
    // The turret follows the body, so the creator handed the context's controller on to the links.
    // Without that, the signal would move nothing.
    EXPECT_EQ(ship.turret->getPosition().z, 4.0f);
    EXPECT_TRUE(ComponentCreator::getRegistry().isRegistered("model/dotLink"));
}

// The parameter is read from the named parameters of the creation context, not from the
// component's own. A bool false and the texts "off" and "false" silence the lines; a value of
// another type, such as the number 0, leaves them on.
TEST(LinkFromDotLinkCreator, SilencesTheStandardErrorLinesByANamedParameter) {
    const std::string lines = "Creating link of type 'ovra.movable'\nFound source for link... Searching for targets \n";
    const struct {
        const char* name;
        boost::any value;  // empty: the parameter is not set
        bool written;
    } data[]{
        {"not set", boost::any(), true},
        {"true", boost::any(true), true},
        {"false", boost::any(false), false},
        {"the text off", boost::any(std::string("off")), false},
        {"the text false", boost::any(std::string("false")), false},
        {"the text on", boost::any(std::string("on")), true},
        {"a number", boost::any(0), true},
    };
    for (const auto& entry : data) {
        SCOPED_TRACE(entry.name);
        Ship ship;
        LogCapture log;
        ModelCreationContext context;
        context.model = &ship.model;
        context.centralController = &ship.controller;
        // An empty value is not stored at all, so the first row tests an absent parameter and not
        // one that holds nothing.
        if (!entry.value.empty()) context.namedParams[LinkFromDotLinkCreator::kStderrParameter] = entry.value;
        testing::internal::CaptureStderr();
        LinkFromDotLinkCreator().create(ComponentCreationContext(context, "links"),
                                        {{"file", kDataDir + "ship.dotlink"}});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, entry.written ? lines : "");  // one link element with two targets
        // Both targets are linked in each row, whether the lines are written or not.
        EXPECT_EQ(ship.model.getLinks().numModelLinks(), 2u);
    }
}

// The file asks for a world link. Made as a direct one, it brings the loader's warning, hence 1;
// with "file" there is none. "File" brings 2, as the value is matched by letter case: the creator
// warns about it, falls back to direct links, and the loader then warns as before.
TEST(LinkFromDotLinkCreator, MakesTheFilesLinkTypesWhenAsked) {
    const struct {
        const char* name;
        const char* types;  // the parameter's value; null when absent
        bool world;
        std::size_t warnings;
    } data[]{
        {"by default", nullptr, false, 1},
        {"direct", "direct", false, 1},
        {"file", "file", true, 0},
        {"an unknown value", "File", false, 2},
    };
    for (const auto& entry : data) {
        SCOPED_TRACE(entry.name);
        Ship ship;
        LogCapture log;
        CreatorRun run(ship, &ship.controller);
        ComponentCreator::Params params{{"file", kDataDir + "world_link.dotlink"}};
        if (entry.types) params["types"] = entry.types;
        run.create(params);
        ASSERT_EQ(ship.model.getLinks().numModelLinks(), 1u);
        EXPECT_EQ(dynamic_cast<ModelMovableWorldLink*>(ship.model.getLinks().getModelLink(0)) != nullptr, entry.world);
        EXPECT_EQ(log.atLevel(4).size(), entry.warnings);
    }
    // Repeats the last row to check the text of the creator's own warning, since the table only
    // counts. That warning names the file without a line, because it concerns a parameter and not
    // an element.
    Ship ship;
    LogCapture log;
    CreatorRun run(ship, &ship.controller);
    run.create({{"file", kDataDir + "world_link.dotlink"}, {"types", "File"}});
    EXPECT_TRUE(log.contains(4, "model",
                             kDataDir + "world_link.dotlink: LinkFromDotLinkCreator::create(): unknown value 'File' "
                                        "of the parameter 'types' (expected 'direct' or 'file'); every link is made "
                                        "as 'ovra.movable'"));
}

// Links are updated by the controller's signal, so without a controller none is made. There is one
// warning for the file, although it would give two links.
TEST(LinkFromDotLinkCreator, MakesNoLinkWithoutAController) {
    Ship ship;
    LogCapture log;
    CreatorRun run(ship, nullptr);
    run.create({{"file", kDataDir + "ship.dotlink"}});

    EXPECT_EQ(ship.model.getLinks().numModelLinks(), 0u);
    EXPECT_EQ(log.atLevel(4).size(), 1u);
    EXPECT_TRUE(log.contains(4, "model",
                             kDataDir + "ship.dotlink:3:1: LinkFromDotLinkCreator::create(): no central controller "
                                        "to update links with; no link made"));
}

// The missing parameter leaves no trace in the log at any level; SilentFailures checks the
// diagnostic that a collector gets in this case.
TEST(LinkFromDotLinkCreator, MakesNoLinkAndLogsNothingWithoutAFile) {
    Ship ship;
    LogCapture log;
    CreatorRun run(ship, &ship.controller);
    run.create({{"name", "links"}});

    EXPECT_EQ(ship.model.getLinks().numModelLinks(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace model
}  // namespace ovra
