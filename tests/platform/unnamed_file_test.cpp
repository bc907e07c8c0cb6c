/*
 * Exercises files that are created without a name and given one later by linking. Each test works
 * in its own fresh folder: it creates a File beside a target path, writes to it, links it, and
 * then checks the folder's contents as well as the returned errors. The order matters, because the
 * data is already written when the name first appears.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using platform::Error;
using platform::File;
using test_support::ReadFile;
using test_support::WriteFile;

namespace {

bool FolderEmpty(const test_support::TempDir& dir) {
    return std::filesystem::is_empty(dir.Path());
}

}  // namespace

TEST(UnnamedFile, HasNoNameUntilLinkedAndVanishesWhenClosedBefore) {
    test_support::TempDir dir;
    {
        // The inner scope destroys this File without linking it, so the second emptiness check
        // sees what is left after closing.
        File file;
        ASSERT_EQ(file.CreateUnnamedBeside(dir / "piece"), Error::kNone);
        ASSERT_EQ(file.WriteAll("lost", 4), Error::kNone);
        EXPECT_TRUE(FolderEmpty(dir));
    }
    EXPECT_TRUE(FolderEmpty(dir));

    File file;
    ASSERT_EQ(file.CreateUnnamedBeside(dir / "piece"), Error::kNone);
    ASSERT_EQ(file.WriteAll("whole", 5), Error::kNone);
    ASSERT_EQ(file.LinkAs(dir / "piece"), Error::kNone);
    EXPECT_EQ(ReadFile(dir / "piece"), "whole");
    std::string hidden;
    // This is a second link from the same open file. The name piece is taken by now, so hidden
    // receives a different one, and TemporaryFor must lead from its file name part back to
    // "piece".
    ASSERT_EQ(file.LinkTemporaryBeside(dir / "piece", hidden), Error::kNone);
    bool shortened = false;
    EXPECT_EQ(File::TemporaryFor(std::filesystem::path(hidden).filename().string(), shortened),
              "piece");
    EXPECT_EQ(ReadFile(hidden), "whole");
}

// A link never replaces what has the name, whatever it is.
TEST(UnnamedFile, LinkingToATakenNameLeavesItAsItWas) {
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a file", [](const std::string& path) { WriteFile(path, "earlier"); }},
        {"a dangling link",
         [](const std::string& path) { std::filesystem::create_symlink(path + ".missing", path); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        const std::string path = dir / "piece";
        c.make(path);
        // symlink_status does not follow links, so the dangling link reports its own type here and
        // not file_type::not_found.
        const auto before = std::filesystem::symlink_status(path).type();
        File file;
        ASSERT_EQ(file.CreateUnnamedBeside(path), Error::kNone);
        ASSERT_EQ(file.WriteAll("new", 3), Error::kNone);
        EXPECT_EQ(file.LinkAs(path), Error::kAlreadyExists);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
        // Only the regular file is read back: a folder has no text, the link leads nowhere, and
        // opening a FIFO that has no writer can block.
        if (before == std::filesystem::file_type::regular) {
            EXPECT_EQ(ReadFile(path), "earlier");
        }
    }
}

TEST(UnnamedFile, TheProbeLeavesNothingAndFailsWhereNoFileCanBeMade) {
    test_support::TempDir dir;
    EXPECT_TRUE(File::CanLinkUnnamedBeside(dir / "piece"));
    EXPECT_TRUE(FolderEmpty(dir));
    // The folder "missing" is never made, so the probe must answer false and the real creation
    // must fail with the File left closed.
    EXPECT_FALSE(File::CanLinkUnnamedBeside(dir / "missing/piece"));
    File file;
    EXPECT_NE(file.CreateUnnamedBeside(dir / "missing/piece"), Error::kNone);
    EXPECT_FALSE(file.IsOpen());
}
