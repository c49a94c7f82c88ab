// The model manager's file cache: a template's dotScene, XODE and dotLink files are read by its
// first instance; later instances replay what was read, with the same objects, lines and
// diagnostics, until a file changes.
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/base/DiagnosticCollector.h>
#include <ovra/base/Logger.h>
#include <ovra/base/Pose.h>
#include <ovra/data/parser/dotscene/DotSceneParserV1.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/detail/FolderWatch.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "support/Diagnostics.h"
#include "support/LogCapture.h"
#include "support/RecordingGraphicsWorld.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace {

namespace fs = std::filesystem;
using model::Graphical;
using model::Physical;

// Each file reports something while it is read (an unknown version) and something while its
// objects are made (a camera whose target came earlier, a look at a node that is not there, a link
// type made as another).
const char* const kScene = R"(<scene formatVersion="2.0">
  <nodes>
    <node name="lid"><position x="0" y="1" z="0"/></node>
    <node name="rig">
      <position x="0" y="2" z="5"/>
      <trackTarget nodeName="lid"/>
      <camera name="eye"/>
    </node>
    <node name="stray"><lookTarget nodeName="nowhere"/></node>
  </nodes>
</scene>
)";

const char* const kXode = R"(<xode version="2.0">
  <world><space>
    <body name="box">
      <transform><position x="1" y="3" z="0"/></transform>
      <geom name="box_shape"><box sizex="1" sizey="1" sizez="1"/><ext><material name="oak" friction="0.3"/></ext></geom>
    </body>
    <geom name="floor"><transform><position x="0" y="0" z="2"/></transform><sphere radius="0.5"/></geom>
  </space></world>
</xode>
)";

const char* const kLink = R"(<links>
  <link type="ovra.movable_world">
    <link_source type="physical" submodel="physics" elementtype="physics.actor" element="box"/>
    <link_target type="graphical" submodel="visual" elementtype="graphics.scenenode" element="lid"/>
  </link>
</links>
)";

const char* const kModel = R"(<models>
  <model name="crate">
    <component name="visual" type="graphics/dotScene"><parameter name="file" value="crate.scene"/></component>
    <component name="physics" type="physics/dotXODE"><parameter name="file" value="crate.xode"/></component>
    <component name="links" type="model/dotLink"><parameter name="file" value="crate.link"/></component>
  </model>
</models>
)";

// A folder of its own holding the template and its three files, each last written well in the
// past (a file written a moment ago is read again until it has settled).
class Workshop {
public:
    Workshop() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("ovra_file_cache_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write("crate.scene", kScene);
        write("crate.xode", kXode);
        write("crate.link", kLink);
        write("crate.model", kModel);
    }
    ~Workshop() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        fs::remove_all(moved(), ignored);
        fs::remove_all(copied(), ignored);
        fs::remove(linked(), ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The path of `name` through a link to the folder (made on first use).
    std::string pathThroughLink(const std::string& name) const {
        if (!fs::is_symlink(linked())) fs::create_directory_symlink(dir_, linked());
        return (linked() / name).string();
    }

    // Writes the file and dates it `age` back.
    void write(const std::string& name, const std::string& text, std::chrono::seconds age = std::chrono::seconds(60)) {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << text;
        fs::last_write_time(path(name), fs::file_time_type::clock::now() - age);
    }

    // Overwrites the file in place with as many bytes that are no XML and gives it back its
    // modification time: size, time and inode are as before, so only a read would notice.
    void scribble(const std::string& name) {
        const fs::file_time_type written = fs::last_write_time(path(name));
        const std::string garbage(static_cast<std::size_t>(fs::file_size(path(name))), '#');
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << garbage;
        fs::last_write_time(path(name), written);
    }

    // Moves the folder away and puts a copy in its place, with `scene` as its dotScene file.
    void replaceFolder(const std::string& scene) {
        fs::rename(dir_, moved());
        fs::create_directories(dir_);
        for (const char* name : {"crate.xode", "crate.link", "crate.model"}) fs::copy(moved() / name, dir_ / name);
        write("crate.scene", scene);
    }

    // Points the link to the folder at a copy of it, with `scene` as its dotScene file.
    void pointLinkAtCopy(const std::string& scene) {
        fs::create_directories(copied());
        for (const char* name : {"crate.xode", "crate.link", "crate.model"}) fs::copy(dir_ / name, copied() / name);
        std::ofstream(copied() / "crate.scene", std::ios::binary) << scene;
        const fs::path next = linked().string() + ".next";
        fs::create_directory_symlink(copied(), next);
        fs::rename(next, linked());
    }

private:
    fs::path moved() const { return dir_.string() + "_moved"; }
    fs::path copied() const { return dir_.string() + "_copy"; }
    fs::path linked() const { return dir_.string() + "_link"; }

    fs::path dir_;
};

// A host on recording worlds, which name every call, so that two instances can be compared call
// by call.
struct Host {
    explicit Host(const Workshop& workshop) : Host(workshop.path("crate.model")) {}
    explicit Host(const std::string& modelFile) {
        useWorlds();
        manager.setCreationContext_CentralController(&controller);
        EXPECT_TRUE(manager.loadTemplatesFromDotModel(modelFile));
    }
    // Fresh worlds for the next instances; the earlier ones stay for the instances made in them.
    void useWorlds() {
        graphicsWorlds.push_back(std::make_unique<test::RecordingGraphicsWorld>());
        physicsWorlds.push_back(std::make_unique<test::RecordingPhysicsWorld>());
        graphics = graphicsWorlds.back().get();
        physics = physicsWorlds.back().get();
        manager.setCreationContext_GraphicalWorld(graphics);
        manager.setCreationContext_PhysicalWorld(physics);
    }
    SharedPtr<model::Model> spawn(const std::string& name) { return manager.createModelFromTemplate(name, "crate"); }

    model::CentralControllerBase controller;
    std::vector<std::unique_ptr<test::RecordingGraphicsWorld>> graphicsWorlds;
    std::vector<std::unique_ptr<test::RecordingPhysicsWorld>> physicsWorlds;
    test::RecordingGraphicsWorld* graphics = nullptr;
    test::RecordingPhysicsWorld* physics = nullptr;
    model::ModelManager manager;  // last: its models go before their worlds
};

// Everything one instance shows the host: log lines, diagnostics, standard error and the calls on
// both worlds, with the instance's name replaced by "<m>".
struct Observed {
    std::vector<test::LogLine> lines;
    std::vector<logging::Diagnostic> diagnostics;
    std::string stderrText;
    std::vector<std::string> graphicsCalls;
    std::vector<std::string> physicsCalls;
    unsigned int components = 0;
    std::size_t links = 0;
};

std::string anonymous(std::string text, const std::string& name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 3)) {
        text.replace(at, name.size(), "<m>");
    }
    return text;
}

Observed spawnObserved(Host& host, const std::string& name) {
    host.graphics->clearCalls();
    host.physics->clearCalls();
    Observed seen;
    {
        test::LogCapture log;
        logging::DiagnosticCollector collector(logging::kProgress);
        testing::internal::CaptureStderr();
        const SharedPtr<model::Model> made = host.spawn(name);
        seen.stderrText = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(made);
        if (made) {
            seen.components = made->numComponents();
            seen.links = made->getLinks().numModelLinks();
        }
        for (test::LogLine line : log.lines()) {
            std::get<2>(line) = anonymous(std::get<2>(line), name);
            seen.lines.push_back(line);
        }
        for (logging::Diagnostic d : collector.diagnostics()) {
            d.message = anonymous(d.message, name);
            seen.diagnostics.push_back(d);
        }
    }
    for (const std::string& call : host.graphics->calls()) seen.graphicsCalls.push_back(anonymous(call, name));
    for (const std::string& call : host.physics->calls()) seen.physicsCalls.push_back(anonymous(call, name));
    return seen;
}

bool has(const std::vector<test::LogLine>& lines, int level, const std::string& part) {
    for (const test::LogLine& line : lines) {
        if (std::get<0>(line) == level && std::get<2>(line).find(part) != std::string::npos) return true;
    }
    return false;
}

// Keeps the dotLink reader's progress lines off the test output.
struct QuietStderr {
    QuietStderr() { testing::internal::CaptureStderr(); }
    ~QuietStderr() { testing::internal::GetCapturedStderr(); }
};

TEST(FileCache, LaterInstancesReadNoFile) {
    Workshop workshop;
    Host host(workshop);
    const QuietStderr quiet;
    ASSERT_TRUE(host.spawn("crate_1"));
    EXPECT_EQ(3u, host.manager.getFileCacheSize());
    // Unreadable now, yet unchanged to a look at them: instances made from what was read.
    for (const char* file : {"crate.scene", "crate.xode", "crate.link"}) workshop.scribble(file);
    for (const char* name : {"crate_2", "crate_3"}) {
        SCOPED_TRACE(name);
        const SharedPtr<model::Model> crate = host.spawn(name);
        ASSERT_TRUE(crate);
        const auto* visual = dynamic_cast<Graphical*>(crate->getComponentByTag("visual"));
        const auto* physical = dynamic_cast<Physical*>(crate->getComponentByTag("physics"));
        ASSERT_NE(nullptr, visual);
        ASSERT_NE(nullptr, physical);
        EXPECT_NE(nullptr, visual->getSceneNode("lid"));
        EXPECT_NE(nullptr, physical->getActor("box"));
        EXPECT_EQ(1u, crate->getLinks().numModelLinks());
    }
}

TEST(FileCache, AnInstanceFromTheCacheShowsWhatAFreshReadShows) {
    Workshop workshop;
    Host host(workshop);
    const Observed fresh = spawnObserved(host, "crate_1");
    host.useWorlds();  // the calls are numbered per world
    const Observed cached = spawnObserved(host, "crate_2");

    EXPECT_EQ(2u, fresh.components);
    EXPECT_EQ(1u, fresh.links);
    EXPECT_EQ(fresh.components, cached.components);
    EXPECT_EQ(fresh.links, cached.links);
    EXPECT_EQ(fresh.lines, cached.lines);
    EXPECT_EQ(fresh.diagnostics, cached.diagnostics);
    EXPECT_EQ(fresh.stderrText, cached.stderrText);
    EXPECT_EQ(fresh.graphicsCalls, cached.graphicsCalls);
    EXPECT_EQ(fresh.physicsCalls, cached.physicsCalls);
    // What is compared holds what each file says while it is read and while its objects are made.
    const std::string scene = workshop.path("crate.scene");
    EXPECT_TRUE(has(fresh.lines, 4, scene + ":1:1: DotSceneParserV1::readScene(): format version '2.0'"));
    EXPECT_TRUE(has(fresh.lines, 4, scene + ":7:7: GraphicalFromDotSceneCreator::create(): camera 'eye'"));
    EXPECT_TRUE(has(fresh.lines, 4, "node 'stray' looks at node 'nowhere'"));
    EXPECT_TRUE(has(fresh.lines, 4, "unknown XODE version '2.0'"));
    EXPECT_TRUE(has(fresh.lines, 6, "XODEParserV1::readXODE(): XODE version '2.0'"));
    EXPECT_TRUE(has(fresh.lines, 6, "XODE listener: processing geom description..."));
    EXPECT_TRUE(has(fresh.lines, 4, "link type 'ovra.movable_world' is made as 'ovra.movable'"));
    EXPECT_NE(std::string::npos, fresh.stderrText.find("Creating link of type 'ovra.movable_world'"));
}

TEST(FileCache, AFileChangedBetweenTwoInstancesGivesTheSecondItsNewContent) {
    // The new lid is named "cap": the same size with a time set apart, or another size.
    const struct {
        const char* name;
        const char* lid;
        std::chrono::seconds age;
    } cases[] = {
        {"same size, later time", "cap", std::chrono::seconds(30)},
        {"other size, same time", "lid_cap", std::chrono::seconds(60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workshop workshop;
        Host host(workshop);
        const QuietStderr quiet;
        ASSERT_TRUE(host.spawn("crate_1"));
        std::string edited = kScene;
        edited.replace(edited.find("\"lid\""), 5, std::string("\"") + c.lid + "\"");
        workshop.write("crate.scene", edited, c.age);

        const SharedPtr<model::Model> crate = host.spawn("crate_2");
        ASSERT_TRUE(crate);
        const auto* visual = dynamic_cast<Graphical*>(crate->getComponentByTag("visual"));
        ASSERT_NE(nullptr, visual);
        EXPECT_NE(nullptr, visual->getSceneNode(c.lid));
        EXPECT_EQ(nullptr, visual->getSceneNode("lid"));
        EXPECT_EQ(3u, host.manager.getFileCacheSize());  // the new content replaced the old
    }
}

TEST(FileCache, AFileNotSettledIsReadAgain) {
    // A file written within the file system's timestamp tick before it is read could be saved again
    // with the same stamp; one dated ahead of the clock is as unsettled (and keeps the test free of
    // the time it takes).
    Workshop workshop;
    workshop.write("crate.scene", kScene, -std::chrono::seconds(30));
    Host host(workshop);
    const QuietStderr quiet;
    ASSERT_TRUE(host.spawn("crate_1"));
    EXPECT_EQ(2u, host.manager.getFileCacheSize());  // the XODE and dotLink files only
    workshop.scribble("crate.scene");
    const SharedPtr<model::Model> crate = host.spawn("crate_2");
    ASSERT_TRUE(crate);
    EXPECT_EQ(nullptr, crate->getComponentByTag("visual"));  // read again: the scribble
}

TEST(FileCache, AFileThatFailedIsNotKeptAndIsReadAgain) {
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"not XML", "<xode><world>", "XmlSerializer::parse()"},
        {"not XODE", "<scene><nodes/></scene>", "not an XODE document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workshop workshop;
        workshop.write("crate.xode", c.text);
        Host host(workshop);
        const QuietStderr quiet;
        for (const char* name : {"crate_1", "crate_2"}) {
            SCOPED_TRACE(name);
            test::LogCapture log;
            const SharedPtr<model::Model> crate = host.spawn(name);
            ASSERT_TRUE(crate);
            EXPECT_EQ(nullptr, crate->getComponentByTag("physics"));
            EXPECT_TRUE(has(log.lines(), 3, c.error));  // reported again: read again
            EXPECT_EQ(2u, host.manager.getFileCacheSize());
        }
        workshop.write("crate.xode", kXode);
        const SharedPtr<model::Model> crate = host.spawn("crate_3");
        ASSERT_TRUE(crate);
        EXPECT_NE(nullptr, dynamic_cast<Physical*>(crate->getComponentByTag("physics")));
        EXPECT_EQ(3u, host.manager.getFileCacheSize());
    }
}

TEST(FileCache, ClearedOrSwitchedOffTheFilesAreReadAgain) {
    Workshop workshop;
    Host host(workshop);
    const QuietStderr quiet;
    const auto visualOf = [&host](const std::string& name) {
        const SharedPtr<model::Model> crate = host.spawn(name);
        return crate ? dynamic_cast<Graphical*>(crate->getComponentByTag("visual")) : nullptr;
    };
    EXPECT_TRUE(host.manager.isFileCacheEnabled());
    ASSERT_NE(nullptr, visualOf("crate_1"));
    workshop.scribble("crate.scene");
    EXPECT_NE(nullptr, visualOf("crate_2"));  // from the cache

    host.manager.clearFileCache();
    EXPECT_EQ(0u, host.manager.getFileCacheSize());
    EXPECT_EQ(nullptr, visualOf("crate_3"));  // read: the scribble

    workshop.write("crate.scene", kScene);
    ASSERT_NE(nullptr, visualOf("crate_4"));
    EXPECT_EQ(3u, host.manager.getFileCacheSize());
    host.manager.setFileCacheEnabled(false);
    EXPECT_FALSE(host.manager.isFileCacheEnabled());
    EXPECT_EQ(0u, host.manager.getFileCacheSize());
    ASSERT_NE(nullptr, visualOf("crate_5"));
    EXPECT_EQ(0u, host.manager.getFileCacheSize());  // nothing kept while off
    workshop.scribble("crate.scene");
    EXPECT_EQ(nullptr, visualOf("crate_6"));  // read every time

    host.manager.setFileCacheEnabled(true);
    workshop.write("crate.scene", kScene);
    ASSERT_NE(nullptr, visualOf("crate_7"));
    workshop.scribble("crate.scene");
    EXPECT_NE(nullptr, visualOf("crate_8"));  // kept again
}

// What the instance's top node is called: "lid" as first written, "cap" as edited, "none"; "no
// visual" when its dotScene file could not be read.
std::string lidOf(Host& host, const std::string& name) {
    const SharedPtr<model::Model> crate = host.spawn(name);
    const auto* visual = crate ? dynamic_cast<Graphical*>(crate->getComponentByTag("visual")) : nullptr;
    if (visual == nullptr) return "no visual";
    return visual->getSceneNode("cap") != nullptr ? "cap" : visual->getSceneNode("lid") != nullptr ? "lid" : "none";
}

// The dotScene file with its lid named "cap": as many bytes as before.
std::string cappedScene() {
    std::string edited = kScene;
    edited.replace(edited.find("\"lid\""), 5, "\"cap\"");
    return edited;
}

TEST(FileCache, FilesNotCheckedAreServedAsKeptUntilTheCacheIsCleared) {
    Workshop workshop;
    Host host(workshop);
    const QuietStderr quiet;
    const std::string edited = cappedScene();
    EXPECT_TRUE(host.manager.getFileCacheChecksFiles());
    host.manager.setFileCacheChecksFiles(false);
    EXPECT_FALSE(host.manager.getFileCacheChecksFiles());
    EXPECT_EQ("lid", lidOf(host, "crate_1"));
    workshop.write("crate.scene", edited, std::chrono::seconds(30));
    EXPECT_EQ("lid", lidOf(host, "crate_2"));  // not looked at
    fs::remove(workshop.path("crate.xode"));
    const SharedPtr<model::Model> unlooked = host.spawn("crate_3");
    ASSERT_TRUE(unlooked);
    const auto* physical = dynamic_cast<Physical*>(unlooked->getComponentByTag("physics"));
    ASSERT_NE(nullptr, physical);
    EXPECT_NE(nullptr, physical->getActor("box"));  // served although the file is gone

    host.manager.clearFileCache();
    workshop.write("crate.xode", kXode);
    EXPECT_EQ("cap", lidOf(host, "crate_4"));  // read again after the clear
    host.manager.setFileCacheChecksFiles(true);
    workshop.write("crate.scene", kScene, std::chrono::seconds(20));
    EXPECT_EQ("lid", lidOf(host, "crate_5"));  // looked at again: the edit is seen
}

// Whether the folders of kept files are watched, while in scope (off: every instance looks at
// each kept file, as on a system without watches).
struct Watching {
    explicit Watching(bool on) { model::detail::FolderWatch::setDisabledInProcess(!on); }
    ~Watching() { model::detail::FolderWatch::setDisabledInProcess(false); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
};

// Sets the file's modification time `by` later than it is.
void later(const std::string& path, std::chrono::nanoseconds by = std::chrono::nanoseconds(1)) {
    fs::last_write_time(path, fs::last_write_time(path) + by);
}

// Writes `text` over the file in place and dates it 1 ns after it was: only the time's
// nanoseconds tell the save.
void saveAtOnce(const std::string& path, const std::string& text) {
    const fs::file_time_type written = fs::last_write_time(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::last_write_time(path, written + std::chrono::nanoseconds(1));
}

TEST(FileCache, EverySaveIsSeenByTheNextInstance) {
    // Each save comes after two instances (the second made from what the first read) and before
    // the third, which must show it, as the fourth must show the file written once more; with the
    // folders watched and without.
    const std::string capped = cappedScene();
    const struct {
        const char* name;
        std::function<void(Workshop&)> arrange;  // before the first instance
        std::function<void(Workshop&)> before;   // between the first two: changes no stamp
        std::function<void(Workshop&)> save;
        bool throughLink;  // the template is read through a link to its folder
        const char* seen;
    } cases[] = {
        {"written in place, another size", nullptr, nullptr,
         [&](Workshop& w) { w.write("crate.scene", capped + "<!-- saved again -->\n"); }, false, "cap"},
        {"written in place, same size, within the same second", nullptr, nullptr,
         [&](Workshop& w) { saveAtOnce(w.path("crate.scene"), capped); }, false, "cap"},
        {"a new file renamed over it, as editors save", nullptr, nullptr,
         [&](Workshop& w) {
             w.write("crate.scene.new", capped);
             fs::last_write_time(w.path("crate.scene.new"), fs::last_write_time(w.path("crate.scene")));
             fs::rename(w.path("crate.scene.new"), w.path("crate.scene"));
         },
         false, "cap"},
        {"deleted", nullptr, nullptr, [](Workshop& w) { fs::remove(w.path("crate.scene")); }, false, "no visual"},
        {"deleted, then written again", nullptr, nullptr,
         [&](Workshop& w) {
             fs::remove(w.path("crate.scene"));
             w.write("crate.scene", capped, std::chrono::seconds(30));
         },
         false, "cap"},
        {"touched (after a change that kept the stamp)", nullptr, [](Workshop& w) { w.scribble("crate.scene"); },
         [](Workshop& w) { later(w.path("crate.scene"), std::chrono::seconds(1)); }, false, "no visual"},
        {"written through another name of the file, in another folder", nullptr,
         [](Workshop& w) {
             fs::create_directories(w.path("elsewhere"));
             fs::create_hard_link(w.path("crate.scene"), w.path("elsewhere/alias.scene"));
         },
         [&](Workshop& w) { saveAtOnce(w.path("elsewhere/alias.scene"), capped); }, false, "cap"},
        {"named through a link, the file it leads to written",
         [](Workshop& w) {
             fs::create_directories(w.path("real"));
             fs::rename(w.path("crate.scene"), w.path("real/crate.scene"));
             fs::create_symlink(w.path("real/crate.scene"), w.path("crate.scene"));
         },
         nullptr, [&](Workshop& w) { saveAtOnce(w.path("real/crate.scene"), capped); }, false, "cap"},
        {"its folder reached through a link, the file written", nullptr, nullptr,
         [&](Workshop& w) { saveAtOnce(w.path("crate.scene"), capped); }, true, "cap"},
        {"its folder reached through a link, the link pointed at another folder", nullptr, nullptr,
         [&](Workshop& w) { w.pointLinkAtCopy(capped); }, true, "cap"},
        {"its folder moved away and another put in its place", nullptr, nullptr,
         [&](Workshop& w) { w.replaceFolder(capped); }, false, "cap"},
    };
    for (const bool watched : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (watched ? ", watched" : ", not watched"));
            Workshop workshop;
            if (c.arrange) c.arrange(workshop);
            const Watching watching(watched);
            Host host(c.throughLink ? workshop.pathThroughLink("crate.model") : workshop.path("crate.model"));
            const QuietStderr quiet;
            EXPECT_EQ("lid", lidOf(host, "crate_1"));
            if (c.before) c.before(workshop);
            EXPECT_EQ("lid", lidOf(host, "crate_2"));
            c.save(workshop);
            EXPECT_EQ(c.seen, lidOf(host, "crate_3"));
            // And the save after that is seen as well.
            const std::string read = c.throughLink ? workshop.pathThroughLink("crate.scene") : workshop.path("crate.scene");
            std::ofstream(read, std::ios::binary | std::ios::trunc) << kScene;
            fs::last_write_time(read, fs::file_time_type::clock::now() - std::chrono::seconds(20));
            EXPECT_EQ("lid", lidOf(host, "crate_4"));
        }
    }
}

TEST(FileCache, AHostsParserIsHandedEveryLoad) {
    struct CountingParser : data::parser::dotscene::DotSceneParserV1 {
        bool load(const SharedPtr<data::dom::INode>& document) override {
            ++loads;
            return DotSceneParserV1::load(document);
        }
        int loads = 0;
    } parser;
    Workshop workshop;
    Host host(workshop);
    host.manager.setCreationContext_DotSceneParser(&parser);
    const QuietStderr quiet;
    for (const char* name : {"crate_1", "crate_2", "crate_3"}) {
        const SharedPtr<model::Model> crate = host.spawn(name);
        ASSERT_TRUE(crate);
        EXPECT_NE(nullptr, dynamic_cast<Graphical*>(crate->getComponentByTag("visual")));
    }
    EXPECT_EQ(3, parser.loads);
    EXPECT_EQ(2u, host.manager.getFileCacheSize());  // the host's parser's file is not kept
}

// The real worlds: an instance placed by a pose leaves the kept records as they were read, and
// the cache outlives the worlds it was filled in.
struct RealWorlds {
    void attach(model::ModelManager& manager) {
        manager.setCreationContext_GraphicalWorld(&graphics);
        manager.setCreationContext_PhysicalWorld(&physics);
    }
    graphics::scenegraph::World graphics;
    physics::ode::World physics;
};

struct Placement {
    Vector3 rig;
    Vector3 box;
};

Placement placementOf(const model::Model& crate) {
    const auto* visual = dynamic_cast<Graphical*>(crate.getComponentByTag("visual"));
    const auto* physical = dynamic_cast<Physical*>(crate.getComponentByTag("physics"));
    EXPECT_NE(nullptr, visual);
    EXPECT_NE(nullptr, physical);
    if (visual == nullptr || physical == nullptr) return {};
    return {visual->getSceneNode("rig")->getPosition(), physical->getActor("box")->getPosition()};
}

void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

TEST(FileCache, PlacedInstancesLeaveTheKeptRecordsAsRead) {
    Workshop workshop;
    RealWorlds worlds;
    model::CentralControllerBase controller;
    model::ModelManager manager;
    manager.setCreationContext_CentralController(&controller);
    ASSERT_TRUE(manager.loadTemplatesFromDotModel(workshop.path("crate.model")));
    worlds.attach(manager);
    const QuietStderr quiet;
    const Pose turned(Vector3(10, 0, -4), Quaternion(0.7071068f, 0, 0.7071068f, 0));

    const SharedPtr<model::Model> first = manager.createModelFromTemplate("crate_1", "crate", turned);
    const SharedPtr<model::Model> unplaced = manager.createModelFromTemplate("crate_2", "crate");
    const SharedPtr<model::Model> again = manager.createModelFromTemplate("crate_3", "crate", turned);
    ASSERT_TRUE(first && unplaced && again);
    const Placement atFile = placementOf(*unplaced);
    expectNear(Vector3(0, 2, 5), atFile.rig);
    expectNear(Vector3(1, 3, 0), atFile.box);
    const Placement placed = placementOf(*first);
    const Placement replayed = placementOf(*again);
    expectNear(turned.transformPoint(Vector3(0, 2, 5)), placed.rig);
    expectNear(turned.transformPoint(Vector3(1, 3, 0)), placed.box);
    expectNear(placed.rig, replayed.rig);
    expectNear(placed.box, replayed.box);
}

TEST(FileCache, TheCacheOutlivesTheWorldsItWasFilledIn) {
    Workshop workshop;
    model::CentralControllerBase controller;
    model::ModelManager manager;
    manager.setCreationContext_CentralController(&controller);
    ASSERT_TRUE(manager.loadTemplatesFromDotModel(workshop.path("crate.model")));
    const QuietStderr quiet;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto worlds = std::make_unique<RealWorlds>();
        worlds->attach(manager);
        const SharedPtr<model::Model> crate = manager.createModelFromTemplate("crate", "crate");
        ASSERT_TRUE(crate);
        EXPECT_EQ(3u, manager.getFileCacheSize());
        worlds->physics.step(1.0f / 60.0f);
        controller.triggerGraphicsUpdateSignal(0, 1.0f / 60.0f);
        EXPECT_TRUE(manager.destroyModel("crate"));
        worlds.reset();  // the next round's objects are made in other worlds, from what was kept
        manager.setCreationContext_GraphicalWorld(nullptr);
        manager.setCreationContext_PhysicalWorld(nullptr);
    }
}

}  // namespace
}  // namespace ovra
