/*
 * Opens files through PathOpener in real folders under a TempDir and compares each outcome with
 * File::OpenForRead on the same path. The first test sends a mixed list of paths through a single
 * opener, so whatever it keeps from one call is there for the next. The second swaps a folder on
 * disk and calls Forget before reading from the new one. Failures are checked twice, by the
 * returned Error and by the errno that GetLastError reports.
 */
#include "platform/path_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using platform::Error;
using platform::File;
using platform::PathOpener;
using test_support::TempDir;
using test_support::WriteFile;

// Whatever folder it holds, each path opens (or fails) as File::OpenForRead would take it.
TEST(PathOpener, OpensAndSizesEachPathAsItsWholePathWould) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
    WriteFile(dir / "a/x", "1");
    WriteFile(dir / "a/y", "22");
    WriteFile(dir / "b/x", "333");
    const struct {
        std::string path;
        int reason;  // errno, 0 when it opens
        std::uint64_t size;
    } cases[] = {
        {dir / "a/x", 0, 1},     {dir / "a/y", 0, 2},         {dir / "b/x", 0, 3},
        {dir / "a/x", 0, 1},     {dir / "a/none", ENOENT, 0}, {dir / "none/x", ENOENT, 0},
        {dir / "a/", EISDIR, 0}, {dir / "b/../a/y", 0, 2},    {"relative/x", ENOENT, 0},
    };
    // Sharing one opener makes the order of the rows count: a/x comes again after b/x, and a good
    // path follows the failed ones.
    PathOpener opener;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        File whole;
        const Error wholeError = whole.OpenForRead(c.path);
        // Read at once, because the opener's own attempt below may set the last error again.
        const int wholeReason = platform::GetLastError();
        File file;
        const Error error = opener.OpenForRead(c.path, file);
        EXPECT_EQ(error, wholeError);
        if (c.reason != 0) {
            EXPECT_NE(error, Error::kNone);
            EXPECT_EQ(platform::GetLastError(), c.reason);
            EXPECT_EQ(wholeReason, c.reason);
            continue;
        }
        ASSERT_EQ(error, Error::kNone);
        EXPECT_EQ(file.OpenedSize(), c.size);
        std::uint64_t size = 0;
        ASSERT_EQ(opener.GetFileSize(c.path, size), Error::kNone);
        EXPECT_EQ(size, c.size);
    }
}

// A disk changed at a question: once let go, a folder of the same path is the new one.
TEST(PathOpener, AfterForgetAFolderPutInTheOldOnesPlaceIsRead) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "disk").c_str(), 0755), 0);
    WriteFile(dir / "disk/m.000", "first");
    PathOpener opener;
    File file;
    ASSERT_EQ(opener.OpenForRead(dir / "disk/m.000", file), Error::kNone);
    ASSERT_EQ(std::rename((dir / "disk").c_str(), (dir / "old").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "disk").c_str(), 0755), 0);
    // The old folder holds only m.000 and the new one only m.001, so the name that opens shows
    // which folder was read.
    WriteFile(dir / "disk/m.001", "second!");
    opener.Forget();
    ASSERT_EQ(opener.OpenForRead(dir / "disk/m.001", file), Error::kNone);
    EXPECT_EQ(file.OpenedSize(), 7u);
    EXPECT_NE(opener.OpenForRead(dir / "disk/m.000", file), Error::kNone);
    EXPECT_EQ(platform::GetLastError(), ENOENT);
}
