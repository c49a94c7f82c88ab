// ovra-model list, check and show with --format json: one document on standard output that
// follows the schema of docs/tool.md ("ovra-model/1"), read back with a JSON library.
#include "ToolRunner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

using nlohmann::json;

// The document the run wrote; fails the test when standard output is not exactly one document.
json documentOf(const ToolRun& run) {
    // With --format json, problems are entries of the document, so even a failing run must leave
    // standard error empty. The check does not stop the function, and the document is still parsed
    // and examined.
    EXPECT_EQ(run.err, "") << "problems belong in the document";
    try {
        // The parser throws when other text follows the first document, so a stray log line or a
        // second document on standard output is caught here as well as broken syntax.
        return json::parse(run.out);
    } catch (const json::parse_error& e) {
        ADD_FAILURE() << e.what() << "\nin:\n" << run.out;
        // The function returns a value, so it cannot use the ASSERT macros, which return nothing.
        // It records the failure and hands back an empty object, on which the callers' checks for
        // members can still run.
        return json::object();
    }
}

// Each checks that `value` has the member `key` of the type, with what it holds.
void expectString(const json& value, const char* key) {
    // The member must be there before it is read: operator[] on a const object has undefined
    // behaviour for a missing key. ASSERT leaves just this helper, so the calling test goes on
    // with its next check.
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    EXPECT_TRUE(value[key].is_string()) << key << " in " << value.dump();
}
void expectBoolean(const json& value, const char* key) {
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    EXPECT_TRUE(value[key].is_boolean()) << key << " in " << value.dump();
}
void expectCount(const json& value, const char* key) {
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    // The parser stores a whole number without a sign as unsigned. 5 passes, while -1, 5.0 and "5"
    // fail, so a placeholder such as -1 for an unknown line cannot slip through.
    EXPECT_TRUE(value[key].is_number_unsigned()) << key << " in " << value.dump();
}
void expectNumber(const json& value, const char* key) {
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    // Whole numbers and fractions both pass, since a value such as 100 may be written without a
    // decimal point.
    EXPECT_TRUE(value[key].is_number()) << key << " in " << value.dump();
}
void expectCountOrNull(const json& value, const char* key) {
    // The key itself is required even when there is no value: null is accepted, a missing member
    // is not. Readers can then look it up without testing for it first.
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    EXPECT_TRUE(value[key].is_null() || value[key].is_number_unsigned()) << key << " in " << value.dump();
}
void expectStringOrNull(const json& value, const char* key) {
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    EXPECT_TRUE(value[key].is_null() || value[key].is_string()) << key << " in " << value.dump();
}
// An array of `size` numbers ([x, y, z], [r, g, b, a]).
void expectNumbers(const json& value, const char* key, std::size_t size) {
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    ASSERT_TRUE(value[key].is_array()) << key << " in " << value.dump();
    // The size is part of the schema, so a colour without its alpha or a position with two
    // coordinates fails here. The loop below also refuses a null among the numbers.
    ASSERT_EQ(value[key].size(), size) << key << " in " << value.dump();
    for (const json& number : value[key]) EXPECT_TRUE(number.is_number()) << key << " in " << value.dump();
}
void expectArray(const json& value, const char* key) {
    ASSERT_TRUE(value.contains(key)) << key << " in " << value.dump();
    EXPECT_TRUE(value[key].is_array()) << key << " in " << value.dump();
}

// What every document has: the format, the command, the diagnostics and "ok".
void expectEnvelope(const json& document, const std::string& command, bool ok) {
    // value() throws on anything but an object, so this has to come first.
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document.value("format", ""), "ovra-model/1");
    EXPECT_EQ(document.value("command", ""), command);
    expectBoolean(document, "ok");
    // The default is the opposite of what is expected, so a missing "ok" fails too: with ok true,
    // an absent member reads as false.
    EXPECT_EQ(document.value("ok", !ok), ok);
    expectArray(document, "diagnostics");
    for (const json& d : document["diagnostics"]) {
        ASSERT_TRUE(d.is_object());
        expectString(d, "severity");
        // CheckFollowsTheSchemaAndLocatesEveryProblem counts whatever is not an error as a
        // warning, which holds as long as these two are the whole set.
        EXPECT_TRUE(d["severity"] == "error" || d["severity"] == "warning") << d.dump();
        // A diagnostic may lack a file, a line or a column, and says so with null; its severity
        // and message are required.
        expectStringOrNull(d, "file");
        expectCountOrNull(d, "line");
        expectCountOrNull(d, "column");
        expectString(d, "message");
    }
}

// The value is a string whatever the property's type is; a reader converts it with the help of
// "type". An empty array passes, but the member itself must be present.
void expectUserData(const json& value) {
    expectArray(value, "userData");
    for (const json& property : value["userData"]) {
        expectString(property, "name");
        expectString(property, "type");
        expectString(property, "value");
    }
}

// Used for the entries of list and for the one template that show describes, so both commands must
// write a template in the same form.
void expectTemplate(const json& entry) {
    ASSERT_TRUE(entry.is_object());
    expectString(entry, "name");
    expectCount(entry, "line");
    expectBoolean(entry, "ignored");
    expectArray(entry, "components");
    for (const json& component : entry["components"]) {
        expectString(component, "name");
        expectString(component, "type");
        expectCount(component, "line");
        ASSERT_TRUE(component["parameters"].is_object());
        // Parameters are an object keyed by name, with strings as values. A parameter that looks
        // like a number must therefore still be written in quotes.
        for (const auto& parameter : component["parameters"].items()) EXPECT_TRUE(parameter.value().is_string());
    }
}

TEST(ToolJson, ListFollowsTheSchema) {
    const json document = documentOf(runTool({"list", "--format", "json", examplePath("ship.model")}));
    expectEnvelope(document, "list", true);
    expectString(document, "file");
    expectArray(document, "templates");
    // The entries are read by index below, so a wrong count must end the test here. The indexes
    // also fix the order: ship comes first, and its physics component is the second one.
    ASSERT_EQ(document["templates"].size(), 3u);
    for (const json& entry : document["templates"]) expectTemplate(entry);
    const json& ship = document["templates"][0];
    EXPECT_EQ(ship["name"], "ship");
    EXPECT_EQ(ship["components"][1]["type"], "physics/dotXODE");
    EXPECT_EQ(ship["components"][1]["parameters"]["file"], "ship.xode");
    EXPECT_TRUE(document["diagnostics"].empty());

    // A file that cannot be parsed still yields a full document with "ok" false, and the exit
    // status is 1 as in the text form. A reader can thus parse the output without looking at the
    // status first.
    const ToolRun broken = runTool({"list", "--format", "json", fixturePath("malformed_model.model")});
    EXPECT_EQ(broken.exitCode, 1);
    const json failed = documentOf(broken);
    expectEnvelope(failed, "list", false);
    ASSERT_FALSE(failed["diagnostics"].empty());
    EXPECT_EQ(failed["diagnostics"][0]["severity"], "error");
}

TEST(ToolJson, CheckFollowsTheSchemaAndLocatesEveryProblem) {
    // One sound file and two with planted faults are checked in a single run. The templates add up
    // over the files: three in ship.model and one in each fixture make 5.
    const ToolRun run = runTool({"check", "--format", "json", examplePath("ship.model"),
                                 fixturePath("bad_number_scene.model"), fixturePath("unresolved_link.model")});
    EXPECT_EQ(run.exitCode, 1);
    const json document = documentOf(run);
    expectEnvelope(document, "check", false);
    expectArray(document, "files");
    EXPECT_EQ(document["files"].size(), 3u);
    expectCount(document, "templates");
    EXPECT_EQ(document["templates"], 5u);
    expectCount(document, "errors");
    expectCount(document, "warnings");
    std::size_t errors = 0;
    // The totals are recomputed from the list instead of being compared with fixed numbers. They
    // must agree with the diagnostics printed, and another warning in a fixture does not break the
    // test.
    for (const json& d : document["diagnostics"]) errors += d["severity"] == "error" ? 1 : 0;
    EXPECT_EQ(document["errors"], errors);
    EXPECT_EQ(document["warnings"], document["diagnostics"].size() - errors);
    // The bad number is located to its column.
    bool located = false;
    for (const json& d : document["diagnostics"]) {
        // The file may be null, and get<std::string>() throws on null, so the type is tested
        // first. The name is searched for within the path because the fixture's folder may stand
        // before it.
        if (d["file"].is_string() && d["file"].get<std::string>().find("bad_number.scene") != std::string::npos) {
            EXPECT_EQ(d["line"], 5u);
            EXPECT_EQ(d["column"], 7u);
            located = true;
        }
    }
    // Without this flag the loop would pass when no diagnostic names the scene file at all.
    EXPECT_TRUE(located) << document.dump(2);

    const json clean = documentOf(runTool({"check", "--format", "json", examplePath("ship.model")}));
    expectEnvelope(clean, "check", true);
    EXPECT_EQ(clean["errors"], 0u);
}

// Objects refer to their parent by its position in the same array, so the helper needs the whole
// array and the index of the object it looks at. First come the members shared by the kinds, then
// those of the one kind.
void expectSceneObject(const json& object, const json& objects, std::size_t index) {
    expectString(object, "kind");
    expectString(object, "name");
    expectBoolean(object, "reachable");
    ASSERT_TRUE(object.contains("parent"));
    expectCount(object, "depth");
    // An object without a parent is at the top, and its depth must be 0.
    if (object["parent"].is_null()) {
        EXPECT_EQ(object["depth"], 0u);
    } else {
        // The parent is a node listed before, one level up.
        ASSERT_TRUE(object["parent"].is_number_unsigned());
        const std::size_t parent = object["parent"];
        // A parent stands before its children, so a reader can build the tree in one pass. The
        // check also keeps the index within the array for the two lookups below: an object at
        // index 4 may name 0 to 3.
        ASSERT_LT(parent, index);
        EXPECT_EQ(objects[parent]["kind"], "node");
        // Depth grows by one for each level: under a parent of depth 1 the object must have depth
        // 2.
        EXPECT_EQ(objects[parent]["depth"].get<std::size_t>() + 1, object["depth"].get<std::size_t>());
    }
    expectUserData(object);
    const std::string kind = object["kind"];
    if (kind == "node") {
        expectNumbers(object, "position", 3);
        expectBoolean(object, "followsLink");
    } else if (kind == "entity") {
        expectString(object, "mesh");
        expectString(object, "material");
        expectArray(object, "subEntityMaterials");
        // Materials of sub-entities are listed with their index, so the position in this array
        // need not be the sub-entity's number.
        for (const json& sub : object["subEntityMaterials"]) {
            expectCount(sub, "index");
            expectString(sub, "material");
        }
        expectBoolean(object, "visible");
        expectBoolean(object, "castShadows");
    } else if (kind == "camera") {
        expectString(object, "projection");
        expectNumber(object, "fov");
        expectNumber(object, "near");
        expectNumber(object, "far");
        expectNumbers(object, "position", 3);
        expectNumbers(object, "direction", 3);
    } else {
        // The last branch takes whatever is left, so a misspelt or new kind fails here by name. A
        // new kind of object needs a branch of its own above.
        EXPECT_EQ(kind, "light");
        expectString(object, "type");
        expectNumbers(object, "diffuse", 4);
        expectNumber(object, "range");
        expectNumbers(object, "position", 3);
        expectNumbers(object, "direction", 3);
        expectBoolean(object, "visible");
        expectBoolean(object, "castShadows");
    }
}

// Serves the actors of a physical component and those of the world, which must have the same form.
// The name and the mass may be null, but their keys must be there.
void expectActor(const json& actor) {
    expectStringOrNull(actor, "name");
    expectString(actor, "type");
    ASSERT_TRUE(actor.contains("mass"));
    EXPECT_TRUE(actor["mass"].is_null() || actor["mass"].is_number());
    expectNumbers(actor, "position", 3);
    expectBoolean(actor, "finiteRotation");
    expectArray(actor, "shapes");
    for (const json& shape : actor["shapes"]) {
        expectString(shape, "kind");
        expectString(shape, "description");
        expectStringOrNull(shape, "material");
    }
}

TEST(ToolJson, ShowFollowsTheSchemaAndCountsWhatItLists) {
    const json document = documentOf(runTool({"show", "--format", "json", fixturePath("kept_content.model"), "kept"}));
    expectEnvelope(document, "show", true);
    expectString(document, "file");
    expectString(document, "model");
    expectTemplate(document["template"]);
    expectArray(document, "graphicals");
    ASSERT_EQ(document["graphicals"].size(), 1u);
    const json& graphical = document["graphicals"][0];
    expectString(graphical, "component");
    // The loop variable is the name of a counter, not a number; the values are compared with the
    // listed objects further down.
    for (const char* count : {"sceneNodes", "entities", "cameras", "lights", "unreachable"}) {
        expectCount(graphical["counts"], count);
    }
    expectArray(graphical, "externals");
    for (const json& external : graphical["externals"]) {
        expectString(external, "type");
        expectString(external, "file");
    }
    expectUserData(graphical);
    const json& objects = graphical["objects"];
    // Reading a kind that did not occur gives 0 from the map, so a count of 0 is compared properly
    // without a special case.
    std::map<std::string, std::size_t> kinds;
    std::size_t unreachable = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(objects[i].dump());
        expectSceneObject(objects[i], objects, i);
        ++kinds[objects[i].value("kind", "")];
        // A missing "reachable" counts as reachable here; its absence is already reported by
        // expectSceneObject().
        unreachable += objects[i].value("reachable", true) ? 0 : 1;
    }
    // The counts are those of what is listed.
    EXPECT_EQ(graphical["counts"]["sceneNodes"], kinds["node"]);
    EXPECT_EQ(graphical["counts"]["entities"], kinds["entity"]);
    EXPECT_EQ(graphical["counts"]["cameras"], kinds["camera"]);
    EXPECT_EQ(graphical["counts"]["lights"], kinds["light"]);
    EXPECT_EQ(graphical["counts"]["unreachable"], unreachable);
    // The fixed number keeps the comparison above from passing as 0 against 0: the fixture really
    // holds objects that cannot be reached.
    EXPECT_EQ(unreachable, 4u);

    expectArray(document, "physicals");
    for (const json& physical : document["physicals"]) {
        expectString(physical, "component");
        for (const json& actor : physical["actors"]) expectActor(actor);
    }
    EXPECT_EQ(document["physicals"][0]["actors"][1]["name"], "physics/neck");
    // The mass is compared with a tolerance, as 0.029 has no exact binary form and may have been
    // rounded on its way into the document.
    EXPECT_NEAR(document["physicals"][0]["actors"][1]["mass"].get<double>(), 0.029, 1e-6);

    const json& world = document["world"];
    expectNumbers(world["environment"], "ambient", 4);
    expectNumbers(world["environment"], "background", 4);
    const json& fog = world["environment"]["fog"];
    expectString(fog, "mode");
    EXPECT_EQ(fog["mode"], "linear");
    expectNumbers(fog, "colour", 4);
    for (const char* number : {"density", "start", "end"}) expectNumber(fog, number);
    for (const json& actor : world["actors"]) expectActor(actor);
    // The count is asserted since the first joint is read by index below.
    ASSERT_EQ(world["joints"].size(), 4u);
    for (const json& joint : world["joints"]) {
        expectString(joint, "kind");
        expectString(joint, "actor0");
        expectString(joint, "actor1");
        expectNumbers(joint, "anchor", 3);
        expectString(joint, "group");
    }
    // The group carries the model's name and the component's before its own, as in
    // "model:kept/physics/spine", which keeps groups of the same name in different components
    // apart.
    EXPECT_EQ(world["joints"][0]["group"], "model:kept/physics/spine");
    // The warnings of the files are in the document, at the scene file's lines.
    EXPECT_FALSE(document["diagnostics"].empty());
    EXPECT_EQ(document["diagnostics"][1]["line"], 52u);
}

TEST(ToolJson, ShowListsLinksAndFailsInTheDocumentToo) {
    const json ship = documentOf(runTool({"show", "--format", "json", examplePath("ship.model"), "ship"}));
    expectEnvelope(ship, "show", true);
    ASSERT_EQ(ship["links"].size(), 1u);
    const json& link = ship["links"][0];
    // Both ends of a link are given as text with their kind, and the file and line tell where the
    // link was written. The end is named with its component first, as in "visual/hull".
    for (const char* text : {"type", "source", "sourceKind", "target", "targetKind", "file"}) expectString(link, text);
    expectBoolean(link, "resolved");
    expectCount(link, "line");
    EXPECT_EQ(link["target"], "visual/hull");

    const ToolRun unknown = runTool({"show", "--format", "json", examplePath("ship.model"), "dinghy"});
    EXPECT_EQ(unknown.exitCode, 1);
    const json failed = documentOf(unknown);
    expectEnvelope(failed, "show", false);
    // After a failure the members stay in the document and hold null, so a reader can tell that
    // there is no model without first asking whether the key exists.
    EXPECT_TRUE(failed["model"].is_null());
    EXPECT_TRUE(failed["world"].is_null());
    // An unknown template is one problem: the failure must not bring further diagnostics with it.
    ASSERT_EQ(failed["diagnostics"].size(), 1u);
    EXPECT_NE(failed["diagnostics"][0]["message"].get<std::string>().find("has no template 'dinghy'"), std::string::npos);
}

}  // namespace
}  // namespace test
}  // namespace ovra
