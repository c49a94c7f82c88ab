// When the file cache's lookup looks at the file system: a name found before in a folder where
// nothing has happened since is answered without a look; anything that happens there, a queue of
// changes that overflowed, a path the watch cannot vouch for, make it look again.
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/model/detail/FileRecordCache.h>
#include <ovra/model/detail/FolderWatch.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ovra {
namespace {

namespace fs = std::filesystem;
using data::dom::FileStamp;
using data::dom::ResourceLocator;
using model::detail::FileRecordCache;
using model::detail::FolderWatch;

// A folder of the test's own under the temporary folder, gone afterwards.
class Folder {
public:
    Folder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The canonical path: a temporary folder reached through a link is watched by its own name.
        dir_ = fs::canonical(fs::temp_directory_path()) /
               ("ovra_record_cache_" + std::to_string(::getpid()) + "_" + test->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name = std::string()) const {
        return name.empty() ? dir_.string() : (dir_ / name).string();
    }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << text;
    }
    // Sets the file's modification time 1 ns later: only its stamp tells.
    void touch(const std::string& name) {
        fs::last_write_time(path(name), fs::last_write_time(path(name)) + std::chrono::nanoseconds(1));
    }

private:
    fs::path dir_;
};

// The lookups of one model being made.
struct Lookups {
    FileRecordCache cache;
    // Resolves `fileName` from `folder` as the next model's first lookup; the paths looked at in
    // `looks`.
    std::string next(const std::string& fileName, const std::string& folder, FileStamp& stamp,
                     std::uint64_t& looks) {
        cache.startCreation();
        const std::uint64_t before = cache.getLookCount();
        const std::string path = cache.resolve(fileName, folder, stamp);
        looks = cache.getLookCount() - before;
        return path;
    }
};

#ifdef __linux__
TEST(FileRecordCacheLookups, AQuietFolderIsNotLookedAtAndAChangeInItIs) {
    Folder folder;
    folder.write("crate.scene", "<scene/>");
    folder.write("other.txt", "-");
    Lookups lookups;
    FileStamp first;
    FileStamp stamp;
    std::uint64_t looks = 0;
    EXPECT_EQ(folder.path("crate.scene"), lookups.next("crate.scene", folder.path(), first, looks));
    EXPECT_EQ(1u, looks);
    ASSERT_TRUE(first.regular);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(folder.path("crate.scene"), lookups.next("crate.scene", folder.path(), stamp, looks));
        EXPECT_EQ(0u, looks);
        EXPECT_EQ(first, stamp);
    }
    folder.touch("other.txt");  // the folder changed, the file did not
    lookups.next("crate.scene", folder.path(), stamp, looks);
    EXPECT_EQ(1u, looks);
    EXPECT_EQ(first, stamp);
    folder.touch("crate.scene");
    lookups.next("crate.scene", folder.path(), stamp, looks);
    EXPECT_EQ(1u, looks);
    EXPECT_NE(first, stamp);
    lookups.next("crate.scene", folder.path(), stamp, looks);
    EXPECT_EQ(0u, looks);
}

TEST(FileRecordCacheLookups, AFileMadeWhereTheLookupLookedFirstIsFound) {
    // Found in a resource directory: a file of that name made in the naming folder (looked in
    // first) is found from then on, as is one in a directory listed before, and one in a folder
    // made where the naming folder was.
    Folder folder;
    folder.write("res/crate.scene", "<scene/>");
    folder.write("model/crate.model", "<models/>");
    const std::vector<std::string> kept = ResourceLocator::getDirectories();
    ResourceLocator::setDirectories({folder.path("res")});
    Lookups lookups;
    FileStamp stamp;
    std::uint64_t looks = 0;
    EXPECT_EQ(folder.path("res/crate.scene"), lookups.next("crate.scene", folder.path("model"), stamp, looks));
    EXPECT_EQ(folder.path("res/crate.scene"), lookups.next("crate.scene", folder.path("model"), stamp, looks));
    EXPECT_EQ(0u, looks);
    folder.write("model/crate.scene", "<scene/>");
    EXPECT_EQ(folder.path("model/crate.scene"), lookups.next("crate.scene", folder.path("model"), stamp, looks));

    fs::remove(folder.path("model/crate.scene"));
    folder.write("early/crate.scene", "<scene/>");
    lookups.next("crate.scene", folder.path("model"), stamp, looks);
    ResourceLocator::setDirectories({folder.path("early"), folder.path("res")});
    EXPECT_EQ(folder.path("early/crate.scene"), lookups.next("crate.scene", folder.path("model"), stamp, looks));

    // The naming folder moved away and a new one made in its place: what is made in the new one
    // is found.
    fs::rename(folder.path("model"), folder.path("model_old"));
    fs::create_directories(folder.path("model"));
    EXPECT_EQ(folder.path("early/crate.scene"), lookups.next("crate.scene", folder.path("model"), stamp, looks));
    folder.write("model/crate.scene", "<scene/>");
    EXPECT_EQ(folder.path("model/crate.scene"), lookups.next("crate.scene", folder.path("model"), stamp, looks));
    ResourceLocator::setDirectories(kept);
}

// Reads the system's limit of changes queued per watch descriptor; 0 when unknown.
long queuedChangesLimit() {
    std::ifstream file("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    file >> limit;
    return limit;
}

TEST(FileRecordCacheLookups, ChangesLostToAFullQueueLeadToALookAtEveryFile) {
    const long limit = queuedChangesLimit();
    if (limit <= 0 || limit > 1000000) GTEST_SKIP() << "queue limit " << limit;
    Folder folder;
    folder.write("a/crate.scene", "<scene/>");
    folder.write("b/busy.txt", "-");
    folder.write("b/other.txt", "-");
    Lookups lookups;
    FileStamp first;
    FileStamp stamp;
    std::uint64_t looks = 0;
    lookups.next("crate.scene", folder.path("a"), first, looks);
    lookups.next("busy.txt", folder.path("b"), stamp, looks);
    // More changes in b than the queue holds (two files in turn: a change like the one before it
    // would be merged with it), then the one that matters, lost.
    for (long i = 0; i <= limit / 2 + 16; ++i) {
        folder.touch("b/busy.txt");
        folder.touch("b/other.txt");
    }
    folder.touch("a/crate.scene");
    EXPECT_EQ(folder.path("a/crate.scene"), lookups.next("crate.scene", folder.path("a"), stamp, looks));
    EXPECT_EQ(1u, looks);
    EXPECT_NE(first, stamp);
}
#endif

// Where a watch cannot vouch for what a path names, the lookup looks each time, and so sees a
// change made where no watch of its folder hears of it.
TEST(FileRecordCacheLookups, WhereNoWatchCanBeTrustedEveryLookupLooks) {
    const struct {
        const char* name;
        std::function<void(Folder&)> arrange;
        const char* fileName;  // looked up from the folder "model"
        const char* changed;   // the file then changed
        bool disabled;
    } cases[] = {
        {"watches disabled", [](Folder& f) { f.write("model/crate.scene", "<scene/>"); }, "crate.scene",
         "model/crate.scene", true},
        {"the file is a link",
         [](Folder& f) {
             f.write("real/crate.scene", "<scene/>");
             fs::create_directories(f.path("model"));
             fs::create_symlink(f.path("real/crate.scene"), f.path("model/crate.scene"));
         },
         "crate.scene", "real/crate.scene", false},
        {"a folder on the way is a link",
         [](Folder& f) {
             f.write("real/crate.scene", "<scene/>");
             fs::create_directories(f.path("model"));
             fs::create_directory_symlink(f.path("real"), f.path("model/sub"));
         },
         "sub/crate.scene", "real/crate.scene", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        c.arrange(folder);
        FolderWatch::setDisabledInProcess(c.disabled);
        const std::string fileName = c.fileName;
        Lookups lookups;
        FileStamp first;
        FileStamp stamp;
        std::uint64_t looks = 0;
        lookups.next(fileName, folder.path("model"), first, looks);
        ASSERT_TRUE(first.regular);
        lookups.next(fileName, folder.path("model"), stamp, looks);
        EXPECT_EQ(1u, looks);
        folder.touch(c.changed);
        lookups.next(fileName, folder.path("model"), stamp, looks);
        EXPECT_EQ(1u, looks);
        EXPECT_NE(first, stamp);
        FolderWatch::setDisabledInProcess(false);
    }
}

}  // namespace
}  // namespace ovra
