// Records kept for a dotScene load come back as they were kept, in their order: the plain nodes
// kept in their short form as well as those that set any field the short form leaves out, and
// every kind interleaved.
#include <ovra/data/parser/detail/KeptSceneRecords.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace detail {
namespace {

using Parser = dotscene::DotSceneParser;

void describe(std::ostream& out, const Vector3& v) { out << ' ' << v.x << ',' << v.y << ',' << v.z; }

// Every field of a record.
void describe(std::ostream& out, const Parser::ObjectDesc& d) {
    out << d.name << " id " << d.id << " < " << d.parentNodeName << " as " << d.graphicalName << " at " << d.line
        << ':' << d.column;
    for (const auto& p : d.userData) out << " [" << p.name << ' ' << p.type << ' ' << p.value << ']';
}
std::string describe(const Parser::NodeDesc& d) {
    std::ostringstream out;
    out << "node ";
    describe(out, static_cast<const Parser::ObjectDesc&>(d));
    describe(out, d.position);
    out << ' ' << d.orientation.w << ',' << d.orientation.x << ',' << d.orientation.y << ',' << d.orientation.z;
    describe(out, d.scale);
    const Parser::LookTarget& look = d.lookTarget;
    out << " look " << look.given << ' ' << look.nodeName << ' ' << int(look.relativeTo) << ' ' << look.line << ':'
        << look.column;
    describe(out, look.position);
    describe(out, look.localDirection);
    return out.str();
}
std::string describe(const Parser::EntityDesc& d) {
    std::ostringstream out;
    out << "entity ";
    describe(out, static_cast<const Parser::ObjectDesc&>(d));
    out << ' ' << d.meshName << ' ' << d.materialName << ' ' << d.castShadows << d.visible;
    for (const auto& sub : d.subEntities) out << ' ' << sub.index << '=' << sub.materialName;
    return out.str();
}
std::string describe(const Parser::CameraDesc& d) {
    std::ostringstream out;
    out << "camera ";
    describe(out, static_cast<const Parser::ObjectDesc&>(d));
    out << ' ' << d.fov << ' ' << d.trackTarget << ' ' << d.nameWritten;
    return out.str();
}
std::string describe(const Parser::LightDesc& d) {
    std::ostringstream out;
    out << "light ";
    describe(out, static_cast<const Parser::ObjectDesc&>(d));
    out << ' ' << d.type << ' ' << d.spotFalloff;
    return out.str();
}

Parser::NodeDesc node(const std::function<void(Parser::NodeDesc&)>& change) {
    Parser::NodeDesc d;
    d.name = d.graphicalName = "a node name longer than a short string";
    d.parentNodeName = "parent";
    d.position = Vector3(1, 2, 3);
    d.orientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    d.scale = Vector3(4, 5, 6);
    d.line = 7;
    d.column = 8;
    change(d);
    return d;
}

Parser::EntityDesc entity(const std::function<void(Parser::EntityDesc&)>& change) {
    Parser::EntityDesc d;
    d.name = d.graphicalName = "wheel";
    d.parentNodeName = "axle";
    d.meshName = "wheel.mesh";
    d.castShadows = false;
    d.line = 9;
    d.column = 10;
    change(d);
    return d;
}

TEST(KeptSceneRecords, GiveBackEveryRecordAsKeptInItsOrder) {
    const std::vector<Parser::NodeDesc> nodes{
        node([](Parser::NodeDesc&) {}),
        node([](Parser::NodeDesc& d) { d.name = d.graphicalName = ""; }),
        node([](Parser::NodeDesc& d) { d.id = "7"; }),
        node([](Parser::NodeDesc& d) { d.graphicalName = "another"; }),
        node([](Parser::NodeDesc& d) { d.userData.push_back({"mass", "float", "2"}); }),
        node([](Parser::NodeDesc& d) { d.lookTarget.given = true; }),
        node([](Parser::NodeDesc& d) { d.lookTarget.nodeName = "there"; }),
        node([](Parser::NodeDesc& d) { d.lookTarget.position = Vector3(0, 1, 0); }),
        node([](Parser::NodeDesc& d) { d.lookTarget.relativeTo = Parser::LookTarget::Space::World; }),
        node([](Parser::NodeDesc& d) { d.lookTarget.localDirection = Vector3(1, 0, 0); }),
        node([](Parser::NodeDesc& d) { d.lookTarget.line = 3; }),
        node([](Parser::NodeDesc& d) { d.lookTarget.column = 4; }),
    };
    const std::vector<Parser::EntityDesc> entities{
        entity([](Parser::EntityDesc&) {}),
        entity([](Parser::EntityDesc& d) { d.visible = false; }),
        entity([](Parser::EntityDesc& d) { d.id = "8"; }),
        entity([](Parser::EntityDesc& d) { d.graphicalName = "another"; }),
        entity([](Parser::EntityDesc& d) { d.userData.push_back({"", "text", "payload"}); }),
        entity([](Parser::EntityDesc& d) { d.materialName = "Rubber"; }),
        entity([](Parser::EntityDesc& d) { d.subEntities.push_back({1, "Chrome"}); }),
    };
    Parser::CameraDesc camera;
    camera.name = camera.graphicalName = "camera#1";
    camera.nameWritten = false;
    camera.trackTarget = "car";
    Parser::LightDesc light;
    light.name = light.graphicalName = "lamp";
    light.type = 2;
    light.spotFalloff = 0.5f;

    // Kinds interleaved, as a walk keeps them; more than a chunk of each.
    KeptSceneRecords kept;
    std::vector<std::string> expected;
    for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < nodes.size() || i < entities.size(); ++i) {
            if (i < nodes.size()) {
                expected.push_back(describe(nodes[i]));
                const std::string_view name = kept.keep(Parser::NodeDesc(nodes[i]));
                EXPECT_EQ(nodes[i].name, name);
            }
            if (i < entities.size()) {
                expected.push_back(describe(entities[i]));
                kept.keepEntity() = entities[i];
            }
        }
        expected.push_back(describe(camera));
        kept.keep(Parser::CameraDesc(camera));
        expected.push_back(describe(light));
        kept.keep(Parser::LightDesc(light));
    }
    std::vector<std::string> given;
    kept.consume([&](const auto& desc) { given.push_back(describe(desc)); });
    EXPECT_EQ(expected, given);
    given.clear();
    kept.consume([&](const auto& desc) { given.push_back(describe(desc)); });
    EXPECT_TRUE(given.empty());  // each is given back once
}

// The name of node `i`: short and long ones, some longer than a block of kept texts.
std::string nameOf(int i) {
    const std::string name = "node " + std::to_string(i);
    if (i % 7 == 3) return name + std::string(std::size_t(300 + i * 37), 'x');
    if (i % 50 == 11) return name + std::string(20000, 'y');
    return name;
}

// A kept name stays where it is while more records are kept: the walk names a node's children's
// parent by it. Both ways of keeping a node, short and long names, many blocks of names.
TEST(KeptSceneRecords, AKeptNameStaysWhereItIs) {
    KeptSceneRecords kept;
    std::vector<std::string_view> names;
    Parser::NodeDesc reused;
    for (int i = 0; i < 600; ++i) {
        if (i % 2 == 0) {
            Parser::NodeDesc d;
            d.name = d.graphicalName = nameOf(i);
            if (i % 3 == 0) d.id = std::to_string(i);  // kept whole
            names.push_back(kept.keep(std::move(d)));
        } else {
            if (i % 3 == 0) reused.id = std::to_string(i);
            const std::string name = nameOf(i);
            names.push_back(kept.keepNode(reused, name, i == 1 ? std::string_view("root") : names[std::size_t(i - 1)]));
        }
        kept.keepEntity().name = "entity " + std::to_string(i);
    }
    for (int i = 0; i < 600; ++i) EXPECT_EQ(nameOf(i), names[std::size_t(i)]);
}

// A node kept from the walk's reused record comes back with the name, parent and fields given, the
// graphical name its name; the reused record is left as a fresh one would be, for the next node.
TEST(KeptSceneRecords, ANodeKeptFromTheReusedRecordComesBackWhole) {
    KeptSceneRecords kept;
    Parser::NodeDesc reused;
    std::vector<std::string> expected;
    std::vector<std::function<void(Parser::NodeDesc&)>> changes{
        [](Parser::NodeDesc&) {},
        [](Parser::NodeDesc& d) { d.id = "7"; },
        [](Parser::NodeDesc& d) { d.userData.push_back({"mass", "float", "2"}); },
        [](Parser::NodeDesc& d) { d.lookTarget.given = true; },
        [](Parser::NodeDesc& d) { d.name = "generated#1"; },  // the name given is the record's own
    };
    std::string_view parent = "root";
    for (int round = 0; round < 40; ++round) {
        for (const auto& change : changes) {
            reused.position = Vector3(float(round), 2, 3);
            reused.orientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            reused.scale = Vector3(4, 5, 6);
            reused.line = unsigned(round);
            reused.column = 8;
            change(reused);
            const std::string name = reused.name.empty() ? nameOf(round) : reused.name;
            Parser::NodeDesc whole = reused;
            whole.name = whole.graphicalName = name;
            whole.parentNodeName = std::string(parent);
            expected.push_back(describe(whole));
            parent = kept.keepNode(reused, reused.name.empty() ? std::string_view(name) : std::string_view(reused.name),
                                   parent);
            EXPECT_EQ(describe(Parser::NodeDesc()), describe(reused));
        }
    }
    std::vector<std::string> given;
    kept.consume([&](const auto& desc) { given.push_back(describe(desc)); });
    ASSERT_EQ(expected.size(), given.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], given[i]) << i;
}

// Siblings kept one after another share their parent's kept name, with whole nodes, nodes of other
// parents and the scene root between them: each comes back under its own parent.
TEST(KeptSceneRecords, SiblingsComeBackUnderTheirOwnParents) {
    KeptSceneRecords kept;
    Parser::NodeDesc reused;
    std::vector<std::string> expected;
    std::vector<std::string_view> parents;  // the kept names, by index; index 0 is the root
    const std::string root;
    parents.push_back(root);
    // Each case: the index of its parent among the nodes kept so far, and whether it is kept whole.
    const struct {
        std::size_t parent;
        bool whole;
    } cases[] = {{0, false}, {1, false}, {1, false}, {1, true}, {1, false}, {0, false}, {1, false},
                 {5, false}, {5, false}, {0, false}, {0, true},  {0, false}, {2, false}, {2, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].whole) reused.id = "whole";
        const std::string name = nameOf(int(i));
        Parser::NodeDesc whole = reused;
        whole.name = whole.graphicalName = name;
        whole.parentNodeName = std::string(parents[cases[i].parent]);
        expected.push_back(describe(whole));
        parents.push_back(kept.keepNode(reused, name, parents[cases[i].parent]));
    }
    std::vector<std::string> given;
    kept.consume([&](const auto& desc) { given.push_back(describe(desc)); });
    EXPECT_EQ(expected, given);
}

// The same for an entity kept from the walk's reused entity record, its parent a node kept before.
TEST(KeptSceneRecords, AnEntityKeptFromTheReusedRecordComesBackWhole) {
    KeptSceneRecords kept;
    Parser::EntityDesc reused;
    std::vector<std::string> expected;
    struct Change {
        std::function<void(Parser::EntityDesc&)> change;
        std::string mesh;
        std::string material;
    };
    const std::vector<Change> changes{
        {[](Parser::EntityDesc&) {}, "wheel.mesh", ""},
        {[](Parser::EntityDesc& d) { d.castShadows = false; }, "wheel.mesh", "Rubber"},
        {[](Parser::EntityDesc& d) { d.visible = false; }, std::string(5000, 'm'), std::string(300, 'r')},
        {[](Parser::EntityDesc& d) { d.id = "8"; }, "wheel.mesh", "Rubber"},
        {[](Parser::EntityDesc& d) { d.userData.push_back({"", "text", "payload"}); }, "wheel.mesh", ""},
        {[](Parser::EntityDesc& d) { d.subEntities.push_back({1, "Chrome"}); }, "wheel.mesh", "Rubber"},
        {[](Parser::EntityDesc& d) { d.name = "entity#1"; }, "wheel.mesh", ""},  // the name given is its own
    };
    for (int round = 0; round < 20; ++round) {
        Parser::NodeDesc node;
        node.name = node.graphicalName = nameOf(round);
        expected.push_back(describe(node));
        const std::string_view parent = kept.keep(std::move(node));
        for (const Change& change : changes) {
            reused.line = unsigned(round);
            reused.column = 9;
            change.change(reused);
            const std::string name = reused.name.empty() ? "entity " + nameOf(round) : reused.name;
            Parser::EntityDesc whole = reused;
            whole.name = whole.graphicalName = name;
            whole.parentNodeName = std::string(parent);
            whole.meshName = change.mesh;
            whole.materialName = change.material;
            expected.push_back(describe(whole));
            kept.keepEntity(reused, reused.name.empty() ? std::string_view(name) : std::string_view(reused.name), parent,
                            change.mesh, change.material);
            EXPECT_EQ(describe(Parser::EntityDesc()), describe(reused));
        }
    }
    std::vector<std::string> given;
    kept.consume([&](const auto& desc) { given.push_back(describe(desc)); });
    ASSERT_EQ(expected.size(), given.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], given[i]) << i;
}

// Texts of every length from none to past the short copies' reach come back as kept, each byte in
// its place, whether a record's text replaces one as long or one of another length, through more
// records than the order of kinds first has room for.
TEST(KeptSceneRecords, TextsOfEveryLengthComeBackAsKept) {
    // Distinct bytes at every position: a copy that misplaces or drops one shows.
    auto textOf = [](std::size_t length, int salt) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text.push_back(char('a' + (i * 7 + std::size_t(salt)) % 26));
        return text;
    };
    KeptSceneRecords kept;
    Parser::NodeDesc reusedNode;
    Parser::EntityDesc reusedEntity;
    std::vector<std::string> expected;
    std::string_view parent = "root";
    for (int round = 0; round < 30; ++round) {
        for (std::size_t length = 0; length <= 40; ++length) {
            // Each length twice in a row (same-length replacement), then the next.
            for (int twice = 0; twice < 2; ++twice) {
                const int salt = round * 100 + int(length) * 2 + twice;
                const std::string name = textOf(length, salt);
                Parser::NodeDesc node = reusedNode;
                node.name = node.graphicalName = name;
                node.parentNodeName = std::string(parent);
                expected.push_back(describe(node));
                const std::string_view keptName = kept.keepNode(reusedNode, name, parent);
                EXPECT_EQ(name, keptName);
                const std::string mesh = textOf((length * 3 + std::size_t(twice)) % 41, salt + 1);
                const std::string material = textOf((length + 5 * std::size_t(twice)) % 41, salt + 2);
                Parser::EntityDesc entity = reusedEntity;
                entity.name = entity.graphicalName = textOf(40 - length, salt + 3);
                entity.parentNodeName = name;
                entity.meshName = mesh;
                entity.materialName = material;
                expected.push_back(describe(entity));
                kept.keepEntity(reusedEntity, entity.name, keptName, mesh, material);
                if (length % 4 == 0) parent = keptName;
            }
        }
    }
    ASSERT_GT(expected.size(), 4096u);
    std::vector<std::string> given;
    kept.consume([&](const auto& desc) { given.push_back(describe(desc)); });
    ASSERT_EQ(expected.size(), given.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(expected[i], given[i]) << i;
}

}  // namespace
}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
