#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::CliProcess;
using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::LogBytes;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// A tmpfs of the given size in KiB at dir/disk, for as long as the object lives; Mounted() is
// false where the test may not mount one (not root, or in a container that forbids it).
class SmallDisk {
public:
    SmallDisk(const TempDir& dir, unsigned kib) : m_path(dir / "disk") {
        std::filesystem::create_directory(m_path);
        const std::string options = "size=" + std::to_string(kib) + "k";
        m_mounted =
            ::geteuid() == 0 && ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_mounted = false;
};

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A side file that cannot be written is named, with the system's reason, as what it is; the
// pieces are whole, so they keep their log, and the run still ends as failed. Nothing of the
// side file is left, not even a temporary.
TEST(CliSideFiles, ASideFileThatCannotBeWrittenIsNamedAndThePiecesKeepTheirLog) {
    const struct {
        const char* label;
        std::vector<std::string> options;
        const char* planted;  // a folder at this name
        std::uint64_t fileSizeLimit;
        const char* said;  // before the file's name
        const char* reason;
    } cases[] = {
        {"a folder at the index",
         {"--recovery", "10%"},
         "a.par2",
         0,
         "cannot write the recovery data '",
         "a.par2': Is a directory\n"},
        {"a folder at a volume",
         {"--recovery", "10%"},
         "a.vol000+01.par2",
         0,
         "cannot write the recovery data '",
         "a.vol000+01.par2': Is a directory\n"},
        {"a folder at the checksum file",
         {"--checksum"},
         "a.sha256",
         0,
         "cannot write the checksum file '",
         "a.sha256': Is a directory\n"},
        // 20 pieces of 100 bytes, each within the limit; their checksums are not.
        {"a checksum file past ulimit -f",
         {"--checksum"},
         nullptr,
         1024,
         "cannot write the checksum file '",
         "a.sha256': File too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir / "a.bin", Pattern(2000, 3));
        if (c.planted != nullptr) std::filesystem::create_directory(dir / c.planted);
        std::vector<std::string> args{"cut", "--size", "100"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir / "a.bin");
        const Result r =
            RunCli(dir, args,
                   c.fileSizeLimit != 0 ? Launch::WithFileSizeLimit(c.fileSizeLimit) : Launch());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(
            Contains(r.err, "kestrup-cli: " + std::string(c.said) + dir.Path() + "/" + c.reason))
            << r.err;
        EXPECT_FALSE(Contains(r.err, "Replace it?")) << r.err;
        EXPECT_TRUE(Contains(r.err, ": 20 pieces, failed\n")) << r.err;
        std::vector<std::string> pieces;
        for (int i = 0; i < 20; ++i)
            pieces.push_back("a.0" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        EXPECT_EQ(ReadFile(dir / "a.kpl"), LogBytes("a.bin", pieces));
        for (const std::string& name : Names(dir.Path())) {
            EXPECT_FALSE(name.starts_with(".")) << name;
            if (c.planted == nullptr || name != c.planted) {
                EXPECT_FALSE(name.ends_with(".par2") || name.ends_with(".sha256")) << name;
            }
        }
    }
}

// What stands at a piece's name that no piece may replace is refused with the reason, in
// either language.
TEST(CliSideFiles, WhatAPieceMayNotReplaceIsRefusedWithTheReason) {
    const struct {
        const char* label;
        std::function<void(const TempDir&)> plant;
        const char* english;
        const char* japanese;
    } cases[] = {
        {"a named pipe",
         [](const TempDir& dir) { ASSERT_EQ(::mkfifo((dir / "a.001").c_str(), 0644), 0); },
         "': it is not a regular file -> Cancel\n", "': 書き込み先は通常のﾌｧｲﾙではありません。"},
        {"the source under another name",
         [](const TempDir& dir) {
             ASSERT_EQ(::link((dir / "a.bin").c_str(), (dir / "a.001").c_str()), 0);
         },
         "': it is the file being cut -> Cancel\n", "': 書き込み先は分割するﾌｧｲﾙです。"},
    };
    for (const auto& c : cases) {
        for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
            SCOPED_TRACE(std::string(c.label) + ", " + locale);
            TempDir dir;
            WriteFile(dir / "a.bin", Pattern(250, 4));
            c.plant(dir);
            const Result r =
                RunCli(dir, {"cut", "--size", "100", dir / "a.bin"}, Launch::InLocale(locale));
            EXPECT_EQ(r.status, 1);
            const std::string said =
                std::string(locale) == "C.UTF-8"
                    ? "kestrup-cli: cannot create '" + (dir / "a.001") + c.english
                    : "kestrup-cli: '" + (dir / "a.001") + c.japanese;
            EXPECT_TRUE(Contains(r.err, said)) << r.err;
            EXPECT_EQ(ReadFile(dir / "a.000"), Pattern(250, 4).substr(0, 100));
        }
    }
}

TEST(CliSideFiles, RecoveryDataForAFullDiskIsNamedAndThePiecesKeepTheirLog) {
    TempDir dir;
    const SmallDisk disk(dir, 400);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    WriteFile(dir / "a.bin", Pattern(300000, 5));
    // The pieces take 300000 bytes of the 400 KiB; their recovery data does not fit beside.
    const Result r = RunCli(dir, {"cut", "--size", "100000", "--recovery", "60%", "--checksum",
                                  "--out", disk.Path(), dir / "a.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        Contains(r.err, "kestrup-cli: cannot write the recovery data '" + disk.Path() + "/a.vol"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, ".par2': No space left on device\n")) << r.err;
    EXPECT_EQ(Names(disk.Path()),
              (std::vector<std::string>{"a.000", "a.001", "a.002", "a.kpl", "a.sha256"}));
    EXPECT_EQ(ReadFile(disk / "a.kpl"), LogBytes("a.bin", {"a.000", "a.001", "a.002"}));
}

// Near a full disk, pieces written at once may take the room one of them needed: that one is
// written again alone before the disk is called full, so eight writers leave as many pieces as
// one. The second piece is written while the first is held, which on a disk with room for one
// and 96% of another makes the first fail.
TEST(CliSideFiles, ManyWritersNearAFullDiskWriteAsManyPiecesAsOne) {
    TempDir dir;
    // 49 pages of 4 KiB: 200704 bytes, where each piece of 100000 bytes takes 25 pages.
    const SmallDisk disk(dir, 196);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string bytes = Pattern(200000, 6);
    WriteFile(dir / "a.bin", bytes);
    const std::vector<std::string> args = {"cut",   "--size",    "100000",     "--no-log",
                                           "--out", disk.Path(), dir / "a.bin"};
    std::vector<std::string> one = args;
    one.insert(one.begin() + 1, {"--jobs", "1"});
    const Result alone = RunCli(dir, one);
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(Contains(alone.err, "no room for '" + (disk / "a.001") + "'")) << alone.err;
    ASSERT_EQ(Names(disk.Path()), std::vector<std::string>{"a.000"});
    std::filesystem::remove(disk / "a.000");

    const cli_test::WriteHold hold(dir.Path());
    std::vector<std::string> eight = args;
    eight.insert(eight.begin() + 1, {"--jobs", "8"});
    CliProcess process(dir, eight, Launch::HoldingWrite("a.000", 0, hold));
    ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
    // The second piece whole under its temporary name, then the first goes on.
    bool secondWritten = false;
    for (int i = 0; i < 6000 && !secondWritten; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(disk.Path())) {
            const std::string name = entry.path().filename().string();
            secondWritten =
                secondWritten || (name.starts_with(".a.001.") && entry.file_size() == 100000);
        }
        if (!secondWritten) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(secondWritten) << process.Err();
    hold.Release();
    EXPECT_EQ(process.Wait(), 1);
    EXPECT_TRUE(Contains(process.Err(), "no room for '" + (disk / "a.001") + "'")) << process.Err();
    EXPECT_FALSE(Contains(process.Err(), "a.000")) << process.Err();
    EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"a.000"});
    EXPECT_EQ(ReadFile(disk / "a.000"), bytes.substr(0, 100000));
}

}  // namespace
