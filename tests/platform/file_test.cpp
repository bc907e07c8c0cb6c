/*
 * Exercises the platform layer's file, mapping, path, system and lock calls against a real file
 * system, checking both the returned Error and what is left on disk. A File is opened first and
 * then read, written, identified or handed to FileMapping::Map, and written output is read back
 * through separate helpers once the File is closed. Two tests change the current folder, which the
 * whole process shares, and put it back before their temporary folder goes away. Output flags such
 * as existed tend to start at the value not expected, so a call that leaves them alone is noticed.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "platform/file_lock.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using platform::Error;
using platform::File;
using platform::FileMapping;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// An exceeded quota counts as a full disk, and an existing name has its own kind. Permission and
// I/O errors both become kOther, so callers cannot tell those two apart by the Error.
TEST(ErrorFromErrno, SortsTheKindsTheEngineActsOn) {
    EXPECT_EQ(platform::ErrorFromErrno(ENOSPC), Error::kDiskFull);
    EXPECT_EQ(platform::ErrorFromErrno(EDQUOT), Error::kDiskFull);
    EXPECT_EQ(platform::ErrorFromErrno(EEXIST), Error::kAlreadyExists);
    EXPECT_EQ(platform::ErrorFromErrno(EACCES), Error::kOther);
    EXPECT_EQ(platform::ErrorFromErrno(EIO), Error::kOther);
}

TEST(File, OpenForReadReadsAFileAndRefusesFoldersAndMissingFiles) {
    TempDir dir;
    WriteFile(dir / "a", "hello");
    File file;
    ASSERT_EQ(file.OpenForRead(dir / "a"), Error::kNone);
    char buffer[16];
    std::size_t n = 0;
    // The buffer is larger than the file, so only n says how much arrived: 5 bytes here, with no
    // terminating zero added by the test.
    ASSERT_EQ(file.Read(buffer, sizeof buffer, n), Error::kNone);
    EXPECT_EQ(std::string(buffer, n), "hello");
    // End of file is success with a count of zero, so a reading loop has to stop on n and not wait
    // for an error.
    ASSERT_EQ(file.Read(buffer, sizeof buffer, n), Error::kNone);
    EXPECT_EQ(n, 0u);

    File folder;
    // On Linux a plain read-only open of a folder succeeds, so this refusal needs a check of its
    // own, and the File must not stay open after it.
    EXPECT_EQ(folder.OpenForRead(dir.Path()), Error::kOther);
    EXPECT_FALSE(folder.IsOpen());
    File missing;
    EXPECT_EQ(missing.OpenForRead(dir / "missing"), Error::kOther);
}

// A blocking open of a pipe waits until the other end is opened. Each open therefore runs on its
// own thread with five seconds to finish, and only its returning is checked, not the Error it
// gives.
TEST(File, OpeningANamedPipeWithNoOneAtTheOtherEndDoesNotWait) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* label;
        std::function<Error()> open;
        int otherEnd;  // opened by the test to free an open that waits
    } cases[] = {
        {"read", [&] { return File().OpenForRead(fifo); }, O_WRONLY},
        {"write",
         [&] {
             bool existed;
             return File().OpenAlways(fifo, existed);
         },
         O_RDONLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::future<Error> opened = std::async(std::launch::async, c.open);
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the open waits for the other end";
            // Opening the missing end releases the stuck open. Without it the future from
            // std::async would block in its destructor, and the test would hang instead of
            // reporting the failure.
            const int fd = ::open(fifo.c_str(), c.otherEnd);
            opened.wait();
            ::close(fd);
        }
    }
}

TEST(File, OpenAlwaysTellsWhetherTheFileExistedAndLeavesItsContent) {
    TempDir dir;
    bool existed = true;
    File fresh;
    ASSERT_EQ(fresh.OpenAlways(dir / "new", existed), Error::kNone);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(test_support::Exists(dir / "new"));

    WriteFile(dir / "old", "content");
    File old;
    ASSERT_EQ(old.OpenAlways(dir / "old", existed), Error::kNone);
    EXPECT_TRUE(existed);
    old.Close();
    EXPECT_EQ(ReadFile(dir / "old"), "content");

    File folder;
    // A folder and a missing parent both give kOther. The open creates the file itself when it is
    // absent, but not the folders above it.
    EXPECT_EQ(folder.OpenAlways(dir.Path(), existed), Error::kOther);
    File noParent;
    EXPECT_EQ(noParent.OpenAlways(dir / "no/such", existed), Error::kOther);
}

// Linux file systems commonly limit a name to 255 bytes. A temporary name made of a dot, the full
// name and a suffix would pass that limit at length 255, so the name has to be shortened, while
// length 20 covers the ordinary case.
TEST(File, ATemporaryBesideAFileOfTheLongestNameIsMadeInItsFolder) {
    TempDir dir;
    for (const std::size_t length : {20, 255}) {
        const std::string name(length, 'n');
        File file;
        std::string temporary;
        ASSERT_EQ(file.CreateTemporaryBeside(dir / name, temporary), Error::kNone) << length;
        const std::filesystem::path made(temporary);
        EXPECT_EQ(made.parent_path(), dir.Path()) << temporary;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: a dot and the first 20 characters of the name.
        EXPECT_EQ(made.filename().string().rfind("." + name.substr(0, 20), 0), 0U) << temporary;
        EXPECT_TRUE(test_support::Exists(temporary));
        // The rename shows what the temporary is for: being in the same folder, it can take the
        // final name, even one of 255 characters.
        ASSERT_EQ(platform::RenameFile(temporary, dir / name), Error::kNone);
        EXPECT_TRUE(test_support::Exists(dir / name));
    }
}

TEST(File, TruncateThenWriteAllLeavesExactlyTheNewBytes) {
    TempDir dir;
    WriteFile(dir / "f", std::string(5000, 'x'));
    const std::string bytes = test_support::Pattern(3 << 20);
    bool existed = false;
    File file;
    ASSERT_EQ(file.OpenAlways(dir / "f", existed), Error::kNone);
    ASSERT_EQ(file.Truncate(), Error::kNone);
    // One system write may accept fewer bytes than asked for, so the whole 3 MiB is read back and
    // compared, not just the returned Error.
    ASSERT_EQ(file.WriteAll(bytes.data(), bytes.size()), Error::kNone);
    file.Close();
    EXPECT_EQ(ReadFile(dir / "f"), bytes);
}

// /dev/full fails writes with ENOSPC, which gives a full disk without filling one. Reaching it by
// a link also shows that OpenAlways follows links and reports the target as existing.
TEST(File, WritingThroughALinkToDevFullReportsDiskFull) {
    TempDir dir;
    ASSERT_EQ(::symlink("/dev/full", (dir / "piece").c_str()), 0);
    bool existed = false;
    File file;
    ASSERT_EQ(file.OpenAlways(dir / "piece", existed), Error::kNone);
    EXPECT_TRUE(existed);
    EXPECT_EQ(file.Truncate(), Error::kNone);  // a device has nothing to discard
    EXPECT_EQ(file.WriteAll("abc", 3), Error::kDiskFull);
}

// Both files hold the same byte, so an id drawn from content would wrongly match. A hard link
// shares the file's inode, and opening a symbolic link leads to its target.
TEST(File, IdTellsLinksOfOneFileFromOtherFiles) {
    TempDir dir;
    WriteFile(dir / "a", "1");
    WriteFile(dir / "b", "1");
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::symlink("a", (dir / "soft").c_str()), 0);
    // The descriptor is gone by the time the ids are compared. They stay comparable because the
    // files remain on disk; a deleted file's inode number could be given to another.
    auto idOf = [&](const std::string& name) {
        File file;
        EXPECT_EQ(file.OpenForRead(dir / name), Error::kNone);
        File::Id id;
        EXPECT_EQ(file.GetId(id), Error::kNone);
        return id;
    };
    EXPECT_EQ(idOf("a"), idOf("hard"));
    EXPECT_EQ(idOf("a"), idOf("soft"));
    EXPECT_NE(idOf("a"), idOf("b"));
}

TEST(FileMapping, MapsTheWholeFileAndOutlivesItsDescriptor) {
    TempDir dir;
    // 10000 bytes is not a whole number of pages, so Size must be the file's length and not the
    // rounded length of the mapping.
    const std::string bytes = test_support::Pattern(10000);
    WriteFile(dir / "f", bytes);
    FileMapping mapping;
    {
        File file;
        ASSERT_EQ(file.OpenForRead(dir / "f"), Error::kNone);
        ASSERT_EQ(mapping.Map(file), Error::kNone);
    }
    ASSERT_TRUE(mapping.IsMapped());
    ASSERT_EQ(mapping.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping.Data()), bytes.size()), bytes);
}

TEST(FileMapping, WriteRangeWritesExactlyTheRangeAcrossItsWindows) {
    // 20 MiB from an odd offset spans three 8 MiB windows, none of them page-aligned.
    TempDir dir;
    // The range ends at 4097 + 20971525 = 20975622, while the file has 22020429 bytes. The bytes
    // left over on both sides would show up in the output if a window were rounded outwards and
    // written whole.
    const std::string bytes = test_support::Pattern((21 << 20) + 333);
    WriteFile(dir / "f", bytes);
    File source;
    ASSERT_EQ(source.OpenForRead(dir / "f"), Error::kNone);
    FileMapping mapping;
    ASSERT_EQ(mapping.Map(source), Error::kNone);
    const std::uint64_t offset = 4097;
    const std::uint64_t size = (20 << 20) + 5;
    File out;
    bool existed = false;
    ASSERT_EQ(out.OpenAlways(dir / "out", existed), Error::kNone);
    EXPECT_EQ(mapping.WriteRange(out, offset, size), Error::kNone);
    // What was dropped from the process reads back from the page cache.
    EXPECT_EQ(mapping.WriteRange(out, 0, 10), Error::kNone);
    out.Close();
    EXPECT_EQ(ReadFile(dir / "out"), bytes.substr(offset, size) + bytes.substr(0, 10));
}

// Both paths open normally, so the refusal has to come from Map. An empty file has no bytes to
// map, as mmap rejects a length of zero, and a device has no file length to go by.
TEST(FileMapping, AnEmptyFileOrADeviceCannotBeMapped) {
    TempDir dir;
    WriteFile(dir / "empty", "");
    for (const std::string& path : {dir / "empty", std::string("/dev/zero")}) {
        File file;
        ASSERT_EQ(file.OpenForRead(path), Error::kNone) << path;
        FileMapping mapping;
        EXPECT_EQ(mapping.Map(file), Error::kOther) << path;
        EXPECT_FALSE(mapping.IsMapped());
    }
}

TEST(FileSystem, CreateDirectoryMakesOneLevelAndTellsExistingFromFailure) {
    TempDir dir;
    EXPECT_EQ(platform::CreateDirectory(dir / "d"), Error::kNone);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "d"));
    EXPECT_EQ(platform::CreateDirectory(dir / "d"), Error::kAlreadyExists);
    // A trailing slash and the root folder still count as existing folders, so a caller that
    // creates a path level by level can pass over them.
    EXPECT_EQ(platform::CreateDirectory(dir / "d/"), Error::kAlreadyExists);
    EXPECT_EQ(platform::CreateDirectory("/"), Error::kAlreadyExists);
    EXPECT_EQ(platform::CreateDirectory(dir / "missing/d"), Error::kOther);
    EXPECT_FALSE(test_support::Exists(dir / "missing"));
}

TEST(FileSystem, DeleteFileRemovesAFileOrALinkOnly) {
    TempDir dir;
    WriteFile(dir / "f", "x");
    ASSERT_EQ(::symlink("f", (dir / "link").c_str()), 0);
    EXPECT_EQ(platform::DeleteFile(dir / "link"), Error::kNone);
    EXPECT_TRUE(test_support::Exists(dir / "f"));
    EXPECT_EQ(platform::DeleteFile(dir / "f"), Error::kNone);
    EXPECT_FALSE(test_support::Exists(dir / "f"));
    // Deleting a name that is already gone is an error, not a silent success.
    EXPECT_EQ(platform::DeleteFile(dir / "f"), Error::kOther);
}

// Paths from a command line come out absolute and clean, still naming the file they named.
TEST(FileSystem, TidyPathCleansAPathWithoutChangingWhatItNames) {
    TempDir dir;
    // The current folder is reported with links resolved, so the expected paths must start from a
    // resolved base too.
    const std::string base = std::filesystem::canonical(dir.Path()).string();
    for (const char* folder : {"/m", "/c", "/far", "/far/deep", "/far/m"}) {
        ASSERT_EQ(::mkdir((base + folder).c_str(), 0755), 0);
    }
    WriteFile(base + "/m/movie.kpl", "m");
    // Both movie files exist, so a wrong answer would still name a real file. From ln, which leads
    // to far/deep, going up gives far and then far/m/movie.kpl; striking out "ln/.." as text would
    // give m/movie.kpl.
    WriteFile(base + "/far/m/movie.kpl", "far");
    ASSERT_EQ(::symlink("far/deep", (base + "/ln").c_str()), 0);
    ASSERT_EQ(::symlink("m/movie.kpl", (base + "/alias.kpl").c_str()), 0);
    const auto saved = std::filesystem::current_path();
    const struct {
        const char* current;  // below base
        std::string given;
        std::string tidy;
    } cases[] = {
        {"/c", "../m/movie.kpl", base + "/m/movie.kpl"},
        {"", "./m//movie.kpl", base + "/m/movie.kpl"},
        {"/c", base + "/./c/../m/movie.kpl", base + "/m/movie.kpl"},
        {"/c", base + "/m/movie.kpl", base + "/m/movie.kpl"},
        // The system goes up from where the link leads; the text alone would name another file.
        {"", "ln/../m/movie.kpl", base + "/far/m/movie.kpl"},
        // A link as the file itself keeps its name.
        {"/m", "../alias.kpl", base + "/alias.kpl"},
        // Nothing there: cleaned by its text, for the message that names it.
        {"/c", "../gone/../none.kpl", base + "/none.kpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::filesystem::current_path(base + c.current);
        EXPECT_EQ(platform::TidyPath(c.given), c.tidy);
    }
    std::filesystem::current_path(saved);
}

TEST(SystemInfo, ReportsTheProcessAndTheSystem) {
    TempDir dir;
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const std::string current = platform::GetCurrentDirectory();
    std::filesystem::current_path(saved);
    // Both sides are resolved because the temporary folder may itself be reached through a link.
    EXPECT_EQ(std::filesystem::canonical(current), std::filesystem::canonical(dir.Path()));

    const std::string self = platform::GetModulePath();
    // This ties the test to the executable's name, so renaming the test program means changing it
    // here.
    EXPECT_EQ(std::filesystem::path(self).filename(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(self));

    EXPECT_GE(platform::GetOsMajorVersion(), 3);
}

// The second argument asks for a shared lock when true and an exclusive one when false. The three
// objects conflict although they live in one process, so a lock belongs to its FileLock and not to
// the process.
TEST(FileLock, SharedHoldersGoTogetherAnExclusiveOneAloneAndTheLastRemovesTheFile) {
    test_support::TempDir dir;
    const std::string path = dir / "m.kpl";
    using Result = platform::FileLock::Result;
    platform::FileLock a;
    platform::FileLock b;
    platform::FileLock c;
    EXPECT_EQ(a.Lock(path, true), Result::kLocked);
    EXPECT_EQ(b.Lock(path, true), Result::kLocked);
    EXPECT_EQ(c.Lock(path, false), Result::kBusy);
    a.Unlock();
    EXPECT_TRUE(test_support::Exists(dir / ".m.kpl.lock")) << "b still holds it";
    b.Unlock();
    EXPECT_FALSE(test_support::Exists(dir / ".m.kpl.lock"));
    // The lock file was removed by the last holder, so this call has to make it anew.
    EXPECT_EQ(c.Lock(path, false), Result::kLocked);
    EXPECT_EQ(a.Lock(path, true), Result::kBusy);
    c.Unlock();
    // With no folder to hold a lock file the answer is kUnavailable, which differs from kBusy:
    // nobody else holds the lock.
    EXPECT_EQ(a.Lock(dir / "missing/m.kpl", false), Result::kUnavailable);
}
