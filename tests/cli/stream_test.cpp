/*
 * Drives the built program through real shells to check that cutting from a pipe, a FIFO or
 * standard input, and joining to standard output, gives the same bytes, exit statuses and messages
 * as work on files. Each test fills a temporary folder of its own, runs the program there through
 * a bash script or directly, then judges the status, the captured text and the files left behind.
 * The captured text of one shell run is replaced by the next in the same folder, so it has to be
 * read in between.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// A bash script run in dir with $K the program; its standard output and error end in
// dir/out.txt unless it sends them elsewhere.
int Bash(const TempDir& dir, const std::string& script) {
    // The path is a string literal joined at compile time. The scripts use $K without quotes, so
    // bash would split a path holding blanks.
    WriteFile(dir / "run.sh", "K=" KESTRUP_CLI_PATH "\n" + script);
    // The status is that of the script's last command. A script that cares about an earlier member
    // of a pipeline must set pipefail or exit with PIPESTATUS itself.
    return Shell(dir.Path(), "bash run.sh");
}

// Bytes with line feeds now and then, for text cut mode.
std::string Lines(std::size_t n) {
    // The step depends on i, so line feeds fall at 0, 700, 1500, 2200, 3000 and so on. The gaps
    // alternate between 700 and 800 bytes, far below the smallest size cut with --text here
    // (123457), so a line end is near wherever a cut falls.
    std::string bytes = test_support::Pattern(n, 3);
    for (std::size_t i = 0; i < n; i += 700 + i % 300) bytes[i] = '\n';
    return bytes;
}

}  // namespace

// The tar stream is copied by tee on its way in and on its way out, so the two archives can be
// compared byte for byte besides the trees. pipefail makes a failure anywhere in the pipeline fail
// the script, not just one in its last command.
TEST(CliStreams, TarThroughCutAndJoinGivesTheSameTree) {
    TempDir dir;
    ASSERT_EQ(Shell(dir.Path(), "mkdir -p src/sub cut restored"), 0);
    // With tar's headers and padding the archive comes to a little over 3 MiB, hence three full
    // pieces of 1 MiB and a short fourth.
    WriteFile(dir / "src/big.bin", test_support::Pattern(3 * 1024 * 1024 + 77, 5));
    WriteFile(dir / "src/sub/small.txt", "a line\n");
    WriteFile(dir / "src/empty", "");
    ASSERT_EQ(Bash(dir,
                   "set -o pipefail\n"
                   "tar c src | tee whole.tar | (cd cut && $K cut --size 1M --checksum "
                   "--name backup.tar -)\n"),
              0)
        << ReadFile(dir / "out.txt");
    EXPECT_TRUE(Contains(ReadFile(dir / "out.txt"), "4 pieces, completed"))
        << ReadFile(dir / "out.txt");
    EXPECT_EQ(ReadFile(dir / "cut/backup.003").size(),
              ReadFile(dir / "whole.tar").size() % 1048576);

    // Standard output holds the bytes and nothing else, even with the bar forced on.
    ASSERT_EQ(Bash(dir,
                   "set -o pipefail\n"
                   "$K join --progress --out - cut/backup.kpl 2>err.txt | tee joined.tar | "
                   "tar x -C restored\n"),
              0)
        << ReadFile(dir / "out.txt") << ReadFile(dir / "err.txt");
    EXPECT_EQ(ReadFile(dir / "joined.tar"), ReadFile(dir / "whole.tar"));
    EXPECT_TRUE(Contains(ReadFile(dir / "err.txt"),
                         "standard output: 4 of 4 pieces joined, completed, matches backup.sha256"))
        << ReadFile(dir / "err.txt");
    for (const char* file : {"src/big.bin", "src/sub/small.txt", "src/empty"}) {
        EXPECT_EQ(ReadFile(dir / (std::string("restored/") + file)), ReadFile(dir / file)) << file;
    }

    // The whole-source line names the stream by --name: a join into a file passes it.
    ASSERT_EQ(RunCli(dir, {"join", dir / "cut/backup.kpl"}).status, 0);
    // --strict also fails on a malformed line. The join just above has written backup.tar beside
    // the pieces, where sha256sum looks for it.
    EXPECT_EQ(Shell((dir / "cut"), "sha256sum -c --strict backup.sha256"), 0)
        << ReadFile(dir / "cut/out.txt");
}

// Cuts the same bytes twice with the same options, as a named file in file/ and as a stream in
// stream/, and expects the two folders to match.
TEST(CliStreams, EveryKindOfStreamCutsAsTheFileWould) {
    struct Case {
        const char* feed;  // the stream, as the cut's last words in the folder stream/
        std::size_t size;
        bool text;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"- < <(cat ../data)", 300000, false, false},          // a pipe as standard input
        {"/dev/stdin < <(cat ../data)", 300000, true, false},  // the same by its name
        {"../fifo", 100000, false, false},        // a FIFO, the size dividing the whole
        {"<(cat ../data)", 123457, true, false},  // a process substitution
        {"- < ../data", 65536, false, false},     // "-" is a stream even from a file
        {"- < /dev/null", 1000, false, true},     // nothing: no piece, a log of none
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string data = c.empty ? std::string() : Lines(c.size * 3);
        // Dropping 1234 bytes leaves a short last piece: 3 * 300000 - 1234 = 898766 cuts into
        // 300000, 300000 and 298766. The size 100000 keeps all its 300000 bytes, an exact
        // multiple, where a stream must end without an empty fourth piece.
        WriteFile(dir / "data", c.size == 100000 || data.empty() ? data : data.substr(1234));
        // The hard link gives the file cut a source called data, the name the stream gets from
        // --name, so that the names in both logs agree.
        ASSERT_EQ(Shell(dir.Path(), "mkdir file stream && ln data file/data && mkfifo fifo"), 0);
        const std::string options =
            " --size " + std::to_string(c.size) + (c.text ? " --text" : "") + " --checksum ";
        std::vector<std::string> args = {"cut", "--size", std::to_string(c.size), "--checksum"};
        if (c.text) args.emplace_back("--text");
        args.push_back(dir / "file/data");
        // The empty case has no file cut to compare with. Its loop below then ends at data.000,
        // which must be missing on both sides.
        if (!c.empty) {
            ASSERT_EQ(RunCli(dir, args).status, 0);
        }
        // Opening a FIFO to write waits for a reader, so the writer has to run in the background
        // or the script would never reach the cut.
        const std::string writer = std::string(c.feed) == "../fifo" ? "cat data > fifo &\n" : "";
        ASSERT_EQ(
            Bash(dir, writer + "cd stream && $K cut" + options + "--name data " + c.feed + "\n"), 0)
            << c.feed << "\n"
            << ReadFile(dir / "out.txt");
        // The same pieces, log and checksum file, byte for byte.
        for (int n = 0;; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "data.%03d", n);
            // Presence is compared before content: a piece that one side has and the other lacks
            // fails here and ends the loop.
            const bool inFile = ::access((dir / "file/" + name).c_str(), F_OK) == 0;
            const bool inStream = ::access((dir / "stream/" + name).c_str(), F_OK) == 0;
            EXPECT_EQ(inFile, inStream) << c.feed << " " << name;
            if (!inFile || !inStream) break;
            EXPECT_EQ(ReadFile(dir / "stream/" + name), ReadFile(dir / "file/" + name))
                << c.feed << " " << name;
        }
        if (!c.empty) {
            EXPECT_EQ(ReadFile(dir / "stream/data.kpl"), ReadFile(dir / "file/data.kpl")) << c.feed;
            EXPECT_EQ(ReadFile(dir / "stream/data.sha256"), ReadFile(dir / "file/data.sha256"))
                << c.feed;
        } else {
            EXPECT_EQ(::access((dir / "stream/data.kpl").c_str(), F_OK), 0);
        }
    }
}

TEST(CliStreams, WhatAStreamCannotDoIsAUsageError) {
    TempDir dir;
    WriteFile(dir / "a.bin", "some bytes");
    // Leaves a valid set behind (a.kpl and three pieces of 4, 4 and 2 bytes), so that the commands
    // below are refused for the stream and not for a missing set.
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "4", dir / "a.bin"}).status, 0);
    ASSERT_EQ(Shell(dir.Path(), "mkfifo fifo"), 0);
    struct Case {
        const char* command;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"cut - < a.bin", "'-' is a stream: give --name NAME"},
        {"cut --name x a.bin", "--name names a stream (-, a pipe or a FIFO); 'a.bin' is a file"},
        {"cut --name x - fifo < a.bin", "only one stream can be cut at a time"},
        {"cut --name x --pieces 2 - < a.bin", "--pieces needs the size of what is cut"},
        {"cut --name x --recovery 10% - < a.bin", "no recovery data over a stream"},
        {"cut --name x/y - < a.bin", "x/y"},
        {"show -", "'-' is a stream: show reads a set's log file or pieces"},
        {"verify fifo", "'fifo' is a stream: verify reads"},
        {"show --json <(cat a.kpl)", "is a stream: show reads"},
        {"join --out - a.kpl a.kpl", "--out - joins one set to standard output"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bash(dir, std::string("$K ") + c.command + "\n"), 2) << c.command;
        const std::string err = ReadFile(dir / "out.txt");
        EXPECT_TRUE(Contains(err, c.says)) << c.command << "\n" << err;
        EXPECT_FALSE(Contains(err, "x.kpl")) << c.command;
    }
    EXPECT_EQ(::access((dir / "x.000").c_str(), F_OK), -1);
}

// The data is far more than a pipe holds, so the join is still writing when head leaves after 10
// bytes and has to meet the closed pipe. The scripts exit with PIPESTATUS[0] because a pipeline's
// own status would be head's.
TEST(CliStreams, JoinToStandardOutputThatFailsOrLiesEndsWithOne) {
    TempDir dir;
    const std::string data = test_support::Pattern(5 * 1024 * 1024, 9);
    WriteFile(dir / "m", data);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "1M", "--checksum", dir / "m"}).status, 0);

    // Every write to /dev/full fails with ENOSPC, which stands in for a full disk.
    EXPECT_EQ(Bash(dir, "$K join --out - m.kpl > /dev/full\n"), 1);
    EXPECT_TRUE(Contains(ReadFile(dir / "out.txt"), "No space left on device"))
        << ReadFile(dir / "out.txt");

    // SIGPIPE ignored, as a service may start it: the write's error says so.
    EXPECT_EQ(Bash(dir,
                   "trap '' PIPE\n$K join -o - m.kpl | head -c 10 >/dev/null\n"
                   "exit ${PIPESTATUS[0]}\n"),
              1);
    EXPECT_TRUE(Contains(ReadFile(dir / "out.txt"), "Broken pipe")) << ReadFile(dir / "out.txt");
    // At its default action it ends the program as it ends cat.
    EXPECT_EQ(Bash(dir, "$K join -o - m.kpl | head -c 10 >/dev/null\nexit ${PIPESTATUS[0]}\n"),
              128 + SIGPIPE);

    // A damaged piece: every byte reaches the reader, then the status and the message say it.
    std::string piece = ReadFile(dir / "m.002");
    // One flipped bit keeps the piece's length, so the checksum has to find the damage.
    piece[1000] ^= 1;
    WriteFile(dir / "m.002", piece);
    EXPECT_EQ(Bash(dir, "$K join --out - m.kpl > joined 2> err.txt\n"), 1);
    EXPECT_EQ(ReadFile(dir / "joined").size(), data.size());
    const std::string err = ReadFile(dir / "err.txt");
    EXPECT_TRUE(Contains(err, "m.002: does not match m.sha256")) << err;
    EXPECT_TRUE(Contains(err, "the reader already has the bytes")) << err;
}

TEST(CliStreams, ACutSizeTheOutputCannotHoldIsRefusedBeforeAPiece) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0 ||
        std::system("command -v fusefat >/dev/null") != 0) {
        GTEST_SKIP() << "no /dev/fuse or no fusefat here: the FAT image cannot be mounted";
    }
    TempDir dir;
    WriteFile(dir / "small", std::string(3000, 'x'));
    // Both the image and big are sparse, so the 4500 MiB source takes next to no disk space.
    ASSERT_EQ(Shell(dir.Path(),
                    "mkdir mnt && truncate -s 32M fat.img && mkfs.vfat fat.img >/dev/null && "
                    "fusefat -o rw+ fat.img mnt >/dev/null 2>&1 && truncate -s 4500M big"),
              0)
        << ReadFile(dir / "out.txt");
    // Unmounted however the test ends, before its folder goes.
    struct Unmount {
        // Declared after dir and so destroyed before it, also when a later assertion returns
        // early.
        const TempDir& dir;
        ~Unmount() { Shell(dir.Path(), "fusermount -u mnt || umount mnt"); }
    } unmount{dir};
    struct Case {
        const char* command;
        int status;
    };
    // FAT holds files up to 4294967295 bytes. 4G is one byte more and big is long enough to fill
    // such a piece, so it is refused, while 4294967295 itself passes. A stream's length is not
    // known beforehand, so 5G is refused even for one that turns out empty; small is a file of
    // known size.
    const std::vector<Case> cases = {
        {"$K cut --size 4G --out mnt big", 1},
        {"$K cut --size 5G --name s --out mnt - < /dev/null", 1},
        {"$K cut --size 5G --out mnt small", 0},  // a piece of its own size fits
        {"$K cut --size 4294967295 --name t --out mnt - < small", 0},
    };
    for (const Case& c : cases) {
        const int status = Bash(dir, std::string(c.command) + "\n");
        const std::string err = ReadFile(dir / "out.txt");
        EXPECT_EQ(status, c.status) << c.command << "\n" << err;
        EXPECT_EQ(Contains(err, "its file system holds no file of the cut size (FAT: 4 GiB - 1"),
                  c.status != 0)
            << c.command << "\n"
            << err;
    }
    EXPECT_EQ(::access((dir / "mnt/big.000").c_str(), F_OK), -1);
    EXPECT_EQ(::access((dir / "mnt/s.kpl").c_str(), F_OK), -1);
    EXPECT_EQ(ReadFile(dir / "mnt/small.000").size(), 3000U);
    EXPECT_EQ(ReadFile(dir / "mnt/t.000").size(), 3000U);
}

TEST(CliStreams, AStreamStoppedByASignalLeavesWholePiecesAndNoLog) {
    TempDir dir;
    const std::string data = test_support::Pattern(3 * 65536 + 100, 4);
    WriteFile(dir / "data", data);
    ASSERT_EQ(Shell(dir.Path(), "mkfifo feed"), 0);
    // Bash starts a script's background job with SIGINT ignored, so the 128 + 2 = 130 expected
    // here needs the program to set its own action for that signal.
    for (const int signal : {SIGINT, SIGTERM}) {
        // The stream stays open and silent after its first bytes: the cut waits in the middle
        // of its fourth piece. The writer is a job of its own, so that the cut's is the cut.
        EXPECT_EQ(Bash(dir,
                       "rm -f x.*\n"
                       "{ cat data; exec sleep 60; } > feed &\n"
                       "writer=$!\n"
                       "$K cut --size 64K --name x - < feed &\n"
                       "cut=$!\n"
                       "for i in $(seq 600); do [ -e x.002 ] && break; sleep 0.1; done\n"
                       "kill -" +
                           std::to_string(signal) +
                           " $cut\n"
                           "wait $cut; status=$?\n"
                           "kill $writer\n"
                           "exit $status\n"),
                  128 + signal)
            << signal << "\n"
            << ReadFile(dir / "out.txt");
        // Listing every name that starts with "x." also shows a partial fourth piece or a log,
        // either of which would break the exact match.
        Shell(dir.Path(), "ls -A | grep '^x\\.' | tr '\\n' ' '");
        EXPECT_EQ(ReadFile(dir / "out.txt"), "x.000 x.001 x.002 ") << signal;
        EXPECT_EQ(ReadFile(dir / "x.002"), data.substr(2 * 65536, 65536)) << signal;
    }
}

// The earlier set has ten pieces and the new stream makes three, so x.003 to x.009 would remain as
// strays if the new pieces were merely written over the old ones.
TEST(CliStreams, AnEarlierSetIsReplacedWholeOnlyOnceItsFirstPieceMayGo) {
    TempDir dir;
    WriteFile(dir / "x", test_support::Pattern(10000, 1));
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "1000", dir / "x"}).status, 0);
    WriteFile(dir / "new", test_support::Pattern(2500, 2));
    // No terminal answers No: nothing of the earlier set changes.
    EXPECT_EQ(Bash(dir, "$K cut --size 1000 --name x - < new\n"), 1);
    EXPECT_EQ(ReadFile(dir / "x.009"), test_support::Pattern(10000, 1).substr(9000));
    // Yes: the stream's three pieces, and none of the earlier ones past them.
    EXPECT_EQ(Bash(dir, "$K cut --yes --size 1000 --name x - < new\n"), 0)
        << ReadFile(dir / "out.txt");
    EXPECT_EQ(ReadFile(dir / "x.002"), test_support::Pattern(2500, 2).substr(2000));
    for (const char* gone : {"x.003", "x.009"}) {
        EXPECT_EQ(::access((dir / gone).c_str(), F_OK), -1) << gone;
    }
    // Joined into another folder, so that the result is not mistaken for the source x still lying
    // beside the pieces.
    ASSERT_EQ(RunCli(dir, {"join", "--out", "joined", dir / "x.kpl"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "joined/x"), test_support::Pattern(2500, 2));
}

// Bytes sent to standard output cannot be taken back, so the missing piece must be rebuilt before
// the join writes. That piece is a third of the data, within the 40% of recovery data.
TEST(CliStreams, ARepairAskedForComesBeforeTheFirstByte) {
    TempDir dir;
    const std::string data = test_support::Pattern(300000, 6);
    WriteFile(dir / "m", data);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "100000", "--recovery", "40%", dir / "m"}).status, 0);
    ASSERT_EQ(::unlink((dir / "m.001").c_str()), 0);
    EXPECT_EQ(Bash(dir, "$K join --yes -o - m.kpl > joined 2> err.txt\n"), 0)
        << ReadFile(dir / "err.txt");
    EXPECT_EQ(ReadFile(dir / "joined"), data);
    const std::string err = ReadFile(dir / "err.txt");
    // The order of the two messages stands for the order of the two steps.
    EXPECT_LT(err.find("m.001: rebuilt"), err.find("standard output: 3 of 3 pieces joined")) << err;
}
