/*
 * Feeds small dotModel documents, from fixtures or inline XML, to DotModelParserV1 and compares
 * the signals, log lines and exceptions that come out. A Recorder connected before load() turns
 * the signals into text, so a whole run is checked as one list in firing order. Signals go out
 * while the document is still being read, so whatever fired before an error stays fired.
 */
#include <ovra/data/dom/AttributeValue.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/parser/dotmodel/DotModelParserV1.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace dotmodel {
namespace {

const std::string kFixtures = OVRA_TEST_DATA_DIR "/dotmodel/";

using Events = std::vector<std::string>;

// Records the four signals as text: "model a", "component Hull test/t {file=x name=Hull ...}",
// "finished a", "ended".
struct Recorder {
    // The slots capture this, so a Recorder has to stay at its address and outlive the last load()
    // of its parser.
    explicit Recorder(DotModelParser& parser) {
        parser.subscribeToModelSignal(
            [this](const DotModelParser::ModelDesc& m) { events.push_back("model " + m.name); });
        parser.subscribeToModelComponentSignal([this](const model::ModelComponent::Desc& c) {
            std::string text = "component " + c.name + " " + c.type + " {";
            // No separator goes between the opening brace and the first pair. The expected texts
            // list the keys alphabetically, so a file parameter comes before name although it is
            // read later.
            for (const auto& param : c.params)
                text += (text.back() == '{' ? "" : " ") + param.first + "=" + param.second;
            events.push_back(text + "}");
        });
        parser.subscribeToModelFinishedSignal(
            [this](const DotModelParser::ModelDesc& m) { events.push_back("finished " + m.name); });
        parser.subscribeToParseEndedSignal([this] { events.push_back("ended"); });
    }
    Events events;
};

// The name given here is what error messages start with, as in "inline.model:2". ASSERT_TRUE
// cannot be used in a function that returns a value, so a failed parse is recorded and the node is
// returned all the same.
SharedPtr<dom::INode> document(const std::string& text) {
    dom::xml::XmlSerializer serializer;
    EXPECT_TRUE(serializer.parseString(text, "inline.model"));
    return serializer.getDocumentNode();
}

SharedPtr<dom::INode> fixture(const std::string& name) {
    dom::xml::XmlSerializer serializer;
    EXPECT_TRUE(serializer.parse(kFixtures + name));
    return serializer.getDocumentNode();
}

TEST(DotModelParser, VersionAndName) {
    DotModelParserV1 parser;
    EXPECT_EQ(parser.getVersion(), Version(1, 0, 0));
    EXPECT_EQ(parser.getName(), "ovra.data.dotModel");
}

TEST(DotModelParser, SignalsFollowTheDocument) {
    test::LogCapture log;
    DotModelParserV1 parser;
    Recorder recorder(parser);
    // Model names are folded to lower case ('A' fires as 'a') while component names and types keep
    // theirs. A model without components still fires its start and finish signals.
    ASSERT_TRUE(parser.load(
        document("<m>\n"
                 "  <model name='A'><component name='A1' type='t/1'/><component name='A2' type='t/2'/></model>\n"
                 "  <model name='B'/>\n"
                 "</m>")));
    EXPECT_EQ(recorder.events,
              (Events{"model a", "component A1 t/1 {name=A1 type=t/1}", "component A2 t/2 {name=A2 type=t/2}",
                      "finished a", "model b", "finished b", "ended"}));
}

TEST(DotModelParser, ReadsCaseFoldedElementsAndOverridesParameters) {
    test::LogCapture log;
    DotModelParserV1 parser;
    Recorder recorder(parser);
    ASSERT_TRUE(parser.load(fixture("fleet.model")));
    // Hull's record has four keys although the log in the next test shows five parameter items for
    // it: a repeated name overwrites the value instead of adding an entry.
    EXPECT_EQ(recorder.events,
              (Events{"model ship",
                      "component Hull test/templates {colour=blue file=ship.scene name=Hull type=test/templates}",
                      "component body test/templates {name=body type=test/templates}", "finished ship", "model buoy",
                      "component float test/templates {name=float size=2 type=test/templates}", "finished buoy",
                      "model dinghy", "finished dinghy", "ended"}));
}

TEST(DotModelParser, LogsEveryItemAndSkipsUnhandledOnesAtLevel4) {
    test::LogCapture log;
    DotModelParserV1 parser;
    ASSERT_TRUE(parser.load(fixture("fleet.model")));
    // An item is logged as found before it is known whether anything handles it, so an unhandled
    // one leaves two lines, and reading goes on after it.
    const Events expected{
        "dotModel: load()",
        "***********************",
        "* Parsing dotModel... *",
        "***********************",
        "xode: model 'ship' found!",
        "xode: item 'component' found!",
        "xode: item 'parameter' found!",
        "xode: item 'parameter' found!",
        "xode: item 'parameter' found!",
        "xode: item 'parameter' found!",
        "xode: item 'parameter' found!",
        "xode: item 'component' found!",
        "xode: item 'parameter' found!",
        "xode: unhandled item 'parameter'!",
        "xode: model 'buoy' found!",
        "xode: item 'component' found!",
        "xode: item 'note' found!",
        "xode: unhandled item 'note'!",
        "xode: item 'parameter' found!",
        "xode: model 'dinghy' found!",
    };
    EXPECT_EQ(log.texts("model"), expected);
    EXPECT_EQ(log.atLevel(4),
              (std::vector<test::LogLine>{test::LogLine(4, "model", "xode: unhandled item 'parameter'!"),
                                          test::LogLine(4, "model", "xode: unhandled item 'note'!")}));
    EXPECT_EQ(log.lines().size(), expected.size());  // nothing in another domain or level
}

TEST(DotModelParser, EmptyDocumentOnlyEndsTheParse) {
    test::LogCapture log;
    DotModelParserV1 parser;
    Recorder recorder(parser);
    // An empty document counts as success: the end signal fires although there was no model.
    EXPECT_TRUE(parser.load(fixture("empty.model")));
    EXPECT_EQ(recorder.events, Events{"ended"});
    EXPECT_EQ(log.texts("model"), (Events{"dotModel: load()", "***********************", "* Parsing dotModel... *",
                                          "***********************"}));
}

TEST(DotModelParser, NoDocumentIsRefusedSilently) {
    test::LogCapture log;
    DotModelParserV1 parser;
    Recorder recorder(parser);
    // A null document is turned away ahead of the banner and the signals, so not even "ended"
    // fires.
    EXPECT_FALSE(parser.load(SharedPtr<dom::INode>()));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(DotModelParser, MissingAttributeEndsTheReadNamingIt) {
    // The line in a message is that of the offending element: one newline before the component
    // gives 2, two before the parameter give 3. The third case expects no component event, because
    // a component fires after its parameters have been read.
    const struct {
        const char* name;
        std::string text;
        std::string what;
        Events events;
    } cases[] = {
        {"model without name", "<m>\n<model/>\n</m>", "inline.model:2: element 'model' has no attribute 'name'", {}},
        {"component without type",
         "<m><model name='a'>\n<component name='c'/></model></m>",
         "inline.model:2: element 'component' has no attribute 'type'",
         {"model a"}},
        {"parameter without value",
         "<m><model name='a'><component name='c' type='t'>\n\n<parameter name='p'/>"
         "</component></model></m>",
         "inline.model:3: element 'parameter' has no attribute 'value'",
         {"model a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        DotModelParserV1 parser;
        Recorder recorder(parser);
        try {
            parser.load(document(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const boost::bad_get& error) {
            EXPECT_EQ(std::string(error.what()), c.what);
        }
        EXPECT_EQ(recorder.events, c.events);  // what was fired stays fired; nothing after
    }
}

TEST(DotModelParser, ResetReleasesTheDocument) {
    test::LogCapture log;
    DotModelParserV1 parser;
    Recorder recorder(parser);
    std::weak_ptr<dom::INode> watched;
    {
        // The block ends the test's own hold on the document, so afterwards the parser's reference
        // alone keeps it alive until reset().
        const SharedPtr<dom::INode> node = document("<m><model name='a'/></m>");
        watched = node;
        ASSERT_TRUE(parser.load(node));
    }
    EXPECT_FALSE(watched.expired());
    parser.reset();
    EXPECT_TRUE(watched.expired());
    // The slots stay connected for the next document.
    ASSERT_TRUE(parser.load(document("<m><model name='b'/></m>")));
    EXPECT_EQ(recorder.events, (Events{"model a", "finished a", "ended", "model b", "finished b", "ended"}));
}

// A later version overrides one level; the others call it through virtual dispatch.
struct UpperCaseValues : DotModelParserV1 {
    void readModelComponentParameter(SharedPtr<dom::INode> node, std::string& name, std::string& value) override {
        DotModelParserV1::readModelComponentParameter(node, name, value);
        // The cast to unsigned char matters because std::toupper is undefined for negative values
        // other than EOF, which a signed char can hold.
        for (char& ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
};

TEST(DotModelParser, OverriddenHookTakesEffect) {
    test::LogCapture log;
    UpperCaseValues parser;
    Recorder recorder(parser);
    ASSERT_TRUE(
        parser.load(document("<m><model name='a'><component name='c' type='t'>"
                             "<parameter name='file' value='x.scene'/></component></model></m>")));
    // Just the value read through the hook changes: name and type come from the component's
    // attributes and stay in lower case.
    EXPECT_EQ(recorder.events,
              (Events{"model a", "component c t {file=X.SCENE name=c type=t}", "finished a", "ended"}));
}

}  // namespace
}  // namespace dotmodel
}  // namespace parser
}  // namespace data
}  // namespace ovra
