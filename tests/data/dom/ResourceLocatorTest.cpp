/*
 * Checks where file names are found, using real files, and how the XML parser uses and reports
 * that search. The resource directories and the current directory belong to the whole process, so
 * the fixture saves both, points them into a scratch tree named after the process id, and puts
 * them back afterwards. Tests of this fixture therefore cannot run at the same time on threads of
 * one process.
 */
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/dom/XmlSerializer.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ovra {
namespace data {
namespace dom {
namespace {

namespace fs = std::filesystem;

// A scratch tree: work/ (the current directory while the test runs), first/ and second/ (the
// resource directories, in that order). Restores the directory list and the current directory.
class ResourceLocatorTest : public ::testing::Test {
protected:
    // The old settings are read before anything changes, and the folders are made before the
    // current directory moves into one of them, since changing to an absent folder throws.
    void SetUp() override {
        previousDirectories_ = ResourceLocator::getDirectories();
        previousCurrent_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("ovra-resources-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root_);
        for (const char* dir : {"work", "first", "second", "first/sub"}) fs::create_directories(root_ / dir);
        fs::current_path(root_ / "work");
        ResourceLocator::setDirectories({(root_ / "first").string(), (root_ / "second").string()});
    }

    void TearDown() override {
        // Comes before the removal, so that the process is not left standing in a deleted folder.
        fs::current_path(previousCurrent_);
        ResourceLocator::setDirectories(previousDirectories_);
        fs::remove_all(root_);
    }

    // The parent folder must already exist: the stream does not create it, and a failed write goes
    // unnoticed here.
    void write(const std::string& relative, const std::string& content = "<root/>") {
        std::ofstream(root_ / relative) << content;
    }

    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
    fs::path previousCurrent_;
    std::vector<std::string> previousDirectories_;
};

TEST_F(ResourceLocatorTest, RelativeNameIsTriedInTheNamingFolderThenEachDirectoryThenTheWorkingDirectory) {
    fs::create_directories(root_ / "models");
    for (const char* file : {"work/everywhere.xml", "first/everywhere.xml", "second/everywhere.xml", "first/both.xml",
                             "second/both.xml", "second/last.xml", "first/sub/nested.xml", "work/here.xml",
                             "models/everywhere.xml", "models/beside.xml"})
        write(file);
    // The expected texts also fix the form of the answer: a hit in the working directory stays
    // relative, a miss is an empty string, and an absolute name comes back even though
    // second/absent.xml is never written. The "../models" row is relative to work/, the current
    // directory.
    const struct {
        const char* name;
        std::string fileName;
        std::string namingFolder;
        std::string expected;
    } cases[] = {
        {"resource directories before the working directory", "everywhere.xml", "", at("first/everywhere.xml")},
        {"first directory before second", "both.xml", "", at("first/both.xml")},
        {"only in the second", "last.xml", "", at("second/last.xml")},
        {"with a folder", "sub/nested.xml", "", at("first/sub/nested.xml")},
        {"only in the working directory", "here.xml", "", "here.xml"},
        {"nowhere", "nowhere.xml", "", ""},
        {"absolute is taken as it is", at("second/absent.xml"), "", at("second/absent.xml")},
        {"empty name", "", "", ""},
        {"naming folder before everything", "everywhere.xml", at("models"), at("models/everywhere.xml")},
        {"only beside the naming file", "beside.xml", at("models"), at("models/beside.xml")},
        {"naming folder without it", "both.xml", at("models"), at("first/both.xml")},
        {"naming folder, then the working directory", "here.xml", at("models"), "here.xml"},
        {"naming folder written with a trailing separator", "beside.xml", at("models") + "/", at("models/beside.xml")},
        {"relative naming folder", "beside.xml", "../models", "../models/beside.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResourceLocator::resolve(c.fileName, c.namingFolder), c.expected);
        // Leaving out the folder must mean the same as passing an empty one.
        if (c.namingFolder.empty()) {
            EXPECT_EQ(ResourceLocator::resolve(c.fileName), c.expected);
        }
    }
}

TEST_F(ResourceLocatorTest, AddDirectoryAppendsOnce) {
    // Already in the list from SetUp, so the list must neither grow nor change its order.
    ResourceLocator::addDirectory(at("first"));
    ResourceLocator::addDirectory(at("work"));
    EXPECT_EQ(ResourceLocator::getDirectories(), (std::vector<std::string>{at("first"), at("second"), at("work")}));
    ResourceLocator::setDirectories({});
    EXPECT_TRUE(ResourceLocator::getDirectories().empty());
}

TEST_F(ResourceLocatorTest, SerializerReadsFromResourceDirectories) {
    write("second/model.xml", "<models>\n  <model/>\n</models>");
    xml::XmlSerializer serializer;
    ASSERT_TRUE(serializer.parse("model.xml"));
    EXPECT_EQ(serializer.getResolvedPath(), at("second/model.xml"));
    const SharedPtr<INode> root = serializer.getDocumentNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getFile(), at("second/model.xml"));
    EXPECT_EQ(root->getNodes().at(0)->getLine(), 2u);
}

TEST_F(ResourceLocatorTest, MissingFileNamesTheDirectoriesSearched) {
    test::LogCapture log;
    xml::XmlSerializer serializer;
    EXPECT_FALSE(serializer.parse("absent.xml"));
    // Comparing the whole list also rejects additional log lines. The message names the resource
    // directories in search order and keeps the file name as it was given.
    EXPECT_EQ(log.lines(), (std::vector<test::LogLine>{test::LogLine(
                               3, "data",
                               "absent.xml: XmlSerializer::parse(): cannot open file: No such file or directory "
                               "(also looked in " +
                                   at("first") + ", " + at("second") + ")")}));
}

TEST_F(ResourceLocatorTest, UnreadableFileIsReported) {
    write("work/locked.xml");
    fs::permissions("locked.xml", fs::perms::none);
    // Some users, such as root, can open the file in spite of its permissions. Opening it here
    // first detects that and skips the test, as the parse would then succeed.
    if (std::FILE* file = std::fopen("locked.xml", "rb")) {
        std::fclose(file);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    test::LogCapture log;
    xml::XmlSerializer serializer;
    EXPECT_FALSE(serializer.parse("locked.xml"));
    // Unlike a missing file, one that exists but cannot be opened is reported without the list of
    // directories.
    EXPECT_EQ(log.lines(), (std::vector<test::LogLine>{test::LogLine(
                               3, "data", "locked.xml: XmlSerializer::parse(): cannot open file: Permission denied")}));
}

}  // namespace
}  // namespace dom
}  // namespace data
}  // namespace ovra
