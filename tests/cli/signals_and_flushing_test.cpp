#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "res/string_table.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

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

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        lines.push_back(text.substr(begin, end - begin));
    }
    return lines;
}

// The index of the first line at or after from holding every part; lines.size() if none.
std::size_t Find(const std::vector<std::string>& lines, std::size_t from,
                 const std::vector<std::string>& parts) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        bool all = true;
        for (const std::string& part : parts) all = all && Contains(lines[i], part);
        if (all) return i;
    }
    return lines.size();
}

// The index of the last line holding every part; lines.size() if none.
std::size_t FindLast(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    std::size_t found = lines.size();
    for (std::size_t i = Find(lines, 0, parts); i < lines.size(); i = Find(lines, i + 1, parts)) {
        found = i;
    }
    return found;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Waits (up to a minute) until a file whose name holds part, under a temporary name or its
// own, has size bytes.
// Until a file has exactly this name (a piece takes it only once it is whole).
bool WaitForName(const TempDir& dir, const std::string& name) {
    for (int i = 0; i < 6000; ++i) {
        std::error_code error;
        if (std::filesystem::exists(dir / name, error)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool WaitForWhole(const TempDir& dir, const std::string& part, std::size_t size) {
    for (int i = 0; i < 6000; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            std::error_code error;
            if (Contains(entry.path().filename().string(), part) &&
                std::filesystem::file_size(entry.path(), error) == size) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

constexpr const char* kTraced =
    "write,pwrite64,splice,copy_file_range,fdatasync,fsync,syncfs,sync_file_range,rename,"
    "renameat,renameat2,linkat";

}  // namespace

// strace shows each call with its descriptors decoded to paths (-y), so the order of the
// writes to the pieces, the flushes and the line that reports the end can be read off.
// --sync flushes as on a removable disk, --no-sync leaves the end to the kernel as on a fixed
// one; which of the two a plain run takes is up to the disk (the engine's tests show both).
TEST(CliFlush, SyncFlushesBeforeTheEndAndNoSyncLeavesItToTheKernel) {
    TempDir dir;
    const std::string bytes = Pattern(3000);
    WriteFile(dir / "m.avi", bytes);
    const Launch traced = Launch::Traced(kTraced, dir / "trace");
    for (const std::string flag : {"--sync", "--no-sync"}) {
        SCOPED_TRACE(flag);
        const Result r = RunCli(dir, {"cut", flag, "--yes", "--size", "1K", dir / "m.avi"}, traced);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> trace = Lines(ReadFile(dir / "trace"));
        const std::size_t logFlushed = Find(trace, 0, {"fdatasync(", "/.m.kpl."});
        const std::size_t renamed = Find(trace, 0, {"rename", "/.m.kpl.", "m.kpl\""});
        const std::size_t reported = Find(trace, 0, {"write(2", "3 pieces, completed"});
        ASSERT_LT(reported, trace.size());
        EXPECT_LT(logFlushed, renamed) << "the log is flushed before its rename, either way";
        ASSERT_LT(renamed, reported);
        EXPECT_EQ(ReadFile(dir / "m.kpl"), LogBytes("m.avi", {"m.000", "m.001", "m.002"}));
        if (flag == "--sync") {
            // Each piece's write-back starts once it is whole, while the next is written; each
            // is written into a file without a name (strace shows its descriptor as
            // "N</folder/#inode>(deleted)"), synced, and only then linked into place.
            for (const std::string piece : {"m.000", "m.001", "m.002"}) {
                const std::size_t linked = Find(trace, 0, {"linkat(", dir / (piece + "\"")});
                ASSERT_LT(linked, reported) << piece;
                const std::string& link = trace[linked];
                const std::size_t fd = link.find("/proc/self/fd/");
                ASSERT_NE(fd, std::string::npos) << link;
                const std::string descriptor =
                    link.substr(fd + 14, link.find('"', fd) - fd - 14) + "</";
                std::size_t last = trace.size();
                for (std::size_t i = 0; i < linked; ++i) {
                    if (trace[i].find("write(" + descriptor) != std::string::npos) last = i;
                }
                ASSERT_LT(last, linked) << piece;
                const std::size_t unnamed = trace[last].find("/#");
                ASSERT_NE(unnamed, std::string::npos) << trace[last];
                const std::string file =
                    trace[last].substr(unnamed, trace[last].find('>', unnamed) - unnamed);
                EXPECT_LT(Find(trace, last, {"sync_file_range(", file}), linked) << piece;
                EXPECT_LT(Find(trace, last, {"fdatasync(", file}), linked) << piece;
            }
            EXPECT_LT(Find(trace, renamed, {"syncfs("}), reported)
                << "pieces and the log's name flushed before completed is shown";
        } else {
            EXPECT_EQ(Find(trace, 0, {"syncfs("}), trace.size());
            EXPECT_EQ(Find(trace, 0, {"sync_file_range("}), trace.size());
        }
    }

    // A full disk: what is on the disk is flushed before the question that invites changing it,
    // even with --no-sync.
    WriteFile(dir / "d.avi", bytes);
    Launch fullDisk = Launch::FailingWrites("d.001", ENOSPC);
    fullDisk.traceCalls = kTraced;
    fullDisk.traceFile = dir / "trace";
    const Result full =
        RunCli(dir, {"cut", "--no-sync", "--size", "1K", "--jobs", "1", dir / "d.avi"}, fullDisk);
    EXPECT_EQ(full.status, 1);
    std::vector<std::string> trace = Lines(ReadFile(dir / "trace"));
    const std::size_t firstPiece = Find(trace, 0, {"rename", dir / "d.000\""});
    const std::size_t asked = Find(trace, 0, {"write(2", " -> Cancel"});
    ASSERT_LT(asked, trace.size()) << full.err;
    EXPECT_LT(firstPiece, asked);
    EXPECT_LT(Find(trace, firstPiece, {"syncfs("}), asked);

    // The joined file, before its completion is reported, with --sync only.
    for (const std::string flag : {"--sync", "--no-sync"}) {
        SCOPED_TRACE(flag);
        const Result joined =
            RunCli(dir, {"join", flag, "--yes", "--out", dir / "back", dir / "m.kpl"}, traced);
        ASSERT_EQ(joined.status, 0) << joined.err;
        EXPECT_EQ(ReadFile(dir / "back/m.avi"), bytes);
        trace = Lines(ReadFile(dir / "trace"));
        // The join moves its bytes with copy_file_range (pieces this small) or splice, or
        // with write where neither is taken.
        std::size_t lastWrite = trace.size();
        for (const char* call : {"copy_file_range(", "splice(", "write("}) {
            const std::size_t last = FindLast(trace, {call, dir / "back/m.avi>"});
            if (last < trace.size() && (lastWrite == trace.size() || last > lastWrite)) {
                lastWrite = last;
            }
        }
        ASSERT_LT(lastWrite, trace.size());
        const std::size_t done = Find(trace, 0, {"write(2", "3 of 3 pieces joined, completed"});
        ASSERT_LT(done, trace.size());
        EXPECT_LT(lastWrite, done);
        if (flag == "--sync") {
            EXPECT_LT(Find(trace, 0, {"sync_file_range(", dir / "back/m.avi>"}), done);
            EXPECT_LT(Find(trace, lastWrite, {"syncfs("}), done);
        } else {
            EXPECT_EQ(Find(trace, 0, {"syncfs("}), trace.size());
        }
    }
}

TEST(CliFileSizeLimit, AWriteBeyondTheLimitIsAWriteErrorNotADeath) {
    TempDir dir;
    const std::string bytes = Pattern(3000);
    WriteFile(dir / "m.avi", bytes);
    const Launch limited = Launch::WithFileSizeLimit(1500);
    Result r = RunCli(dir, {"cut", "--size", "1K", dir / "m.avi"}, limited);
    EXPECT_EQ(r.status, 0) << "pieces under the limit cut as usual: " << r.err;

    r = RunCli(dir, {"cut", "--size", "2K", "--yes", dir / "m.avi"}, limited);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(
        Contains(r.err, "kestrup-cli: cannot write '" + (dir / "m.000") + "': File too large\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, ": 0 pieces, failed")) << r.err;
    EXPECT_FALSE(Exists(dir / "m.000")) << "the short piece is removed";
    EXPECT_FALSE(Exists(dir / "m.kpl"));

    WriteFile(dir / "j.000", bytes.substr(0, 1000));
    WriteFile(dir / "j.001", bytes.substr(1000));
    WriteFile(dir / "j.kpl", LogBytes("j.avi", {"j.000", "j.001"}));
    r = RunCli(dir, {"join", "--out", "", dir / "j.kpl"}, limited);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(
        Contains(r.err, "kestrup-cli: cannot write '" + (dir / "j.avi") + "': File too large\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, ": 1 of 2 pieces joined, failed")) << r.err;
    EXPECT_EQ(ReadFile(dir / "j.avi"), bytes.substr(0, 1500));
}

TEST(CliTerminate, SigtermAndSighupRemoveThePieceUnderWayAndEndTheRun) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::size_t kPiece = 200 << 10;
        const std::string bytes = Pattern(3 * kPiece);
        WriteFile(dir / "m.avi", bytes);
        WriteFile(dir / "z.avi", "later");
        // The signal comes while the second piece, over an earlier one, is under way.
        WriteFile(dir / "m.001", "earlier");
        const cli_test::WriteHold hold(dir.Path());
        CliProcess process(dir, {"cut", "--size", "200K", "--yes", dir / "m.avi", dir / "z.avi"},
                           Launch::HoldingWrite("m.001", 0, hold));
        ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
        process.Signal(signal);
        ASSERT_TRUE(process.WaitForErr("terminated; the piece under way is removed"))
            << process.Err();
        hold.Release();
        EXPECT_EQ(process.Wait(), 128 + signal) << process.Err();
        EXPECT_EQ(ReadFile(dir / "m.000"), bytes.substr(0, kPiece));
        EXPECT_FALSE(Exists(dir / "m.001"));
        EXPECT_FALSE(Exists(dir / "m.002"));
        EXPECT_FALSE(Exists(dir / "m.kpl"));
        EXPECT_FALSE(Exists(dir / "z.000"));
        EXPECT_TRUE(Contains(process.Err(), ": 1 piece, terminated")) << process.Err();
    }
}

// Held in the flush that follows the last piece (strace delays that syncfs), a run that comes
// to its end completes whatever signal came meanwhile, and the exit status says so alike.
TEST(CliTerminate, ASignalAfterTheLastPieceLeavesACompletedRunCompleted) {
    for (const bool join : {false, true}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(join ? "join" : "cut") + ", signal " + std::to_string(signal));
            TempDir dir;
            const std::string bytes = Pattern(3000);
            WriteFile(dir / "m.avi", bytes);
            std::vector<std::string> args = {"cut", "--sync", "--size", "1K", dir / "m.avi"};
            if (join) {
                ASSERT_EQ(RunCli(dir, args).status, 0);
                std::filesystem::remove(dir / "m.avi");
                args = {"join", "--sync", dir / "m.kpl"};
            }
            Launch launch = Launch::Traced("syncfs", dir / "trace.txt");
            launch.traceInject = "syncfs:delay_enter=1000000";
            CliProcess process(dir, args, launch);
            ASSERT_TRUE(process.WaitForCall(SYS_syncfs)) << process.Err();
            process.Signal(signal);
            EXPECT_EQ(process.Wait(), 0) << process.Err();
            // Seen by the run: it came while the run was still under way.
            EXPECT_TRUE(Contains(process.Err(), signal == SIGINT ? "kestrup-cli: cancelled;"
                                                                 : "kestrup-cli: terminated;"))
                << process.Err();
            EXPECT_TRUE(Contains(process.Err(), join ? ": 3 of 3 pieces joined, completed\n"
                                                     : ": 3 pieces, completed\n"))
                << process.Err();
            EXPECT_EQ(ReadFile(dir / "m.avi"), bytes);
        }
    }
}

// However a run with several writers ends early, the pieces left are its first ones, each
// whole, and the outcome counts them: none of the pieces written ahead of the one that failed
// or was under way is left after a gap.
TEST(CliEarlyEnd, SeveralWritersLeaveExactlyTheFirstPieces) {
    {
        SCOPED_TRACE("a file size limit stops the first piece, the second one fits");
        TempDir dir;
        const std::string bytes = Pattern(3000000);
        WriteFile(dir / "m.avi", bytes);
        const Result r = RunCli(dir, {"cut", "--size", "2M", "--jobs", "8", dir / "m.avi"},
                                Launch::WithFileSizeLimit(1 << 20));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, ": 0 pieces, failed")) << r.err;
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"cli.stderr", "cli.stdout", "m.avi"}));
    }
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::size_t kPiece = 100 << 10;
        const std::string bytes = Pattern(8 * kPiece);
        WriteFile(dir / "m.avi", bytes);
        // The second piece is held while the other writers finish the ones after it.
        const cli_test::WriteHold hold(dir.Path());
        CliProcess process(dir, {"cut", "--size", "100K", "--jobs", "4", dir / "m.avi"},
                           Launch::HoldingWrite("m.001", 0, hold));
        ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
        ASSERT_TRUE(WaitForWhole(dir, "m.003", kPiece)) << process.Err();
        // The first piece takes its name on the worker, in piece order, some time after its
        // writer is done: a signal before that leaves no piece at all, which is right too.
        ASSERT_TRUE(WaitForName(dir, "m.000")) << process.Err();
        process.Signal(signal);
        ASSERT_TRUE(process.WaitForErr("terminated; the piece under way is removed"))
            << process.Err();
        hold.Release();
        EXPECT_EQ(process.Wait(), 128 + signal) << process.Err();
        EXPECT_TRUE(Contains(process.Err(), ": 1 piece, terminated")) << process.Err();
        EXPECT_EQ(ReadFile(dir / "m.000"), bytes.substr(0, kPiece));
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"cli.stderr", "cli.stdout", "held", "m.000",
                                                        "m.avi", "release"}));
    }
}

// A run killed outright (or a power loss) leaves no piece short under its name: the pieces
// there are whole and join into the start of the source. The next run over the same names
// removes what the killed one left under temporary names.
TEST(CliKilled, EveryPieceOnTheDiskIsWholeAndTheNextRunClearsTheRest) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        const std::size_t kPiece = 100 << 10;
        const std::string bytes = Pattern(6 * kPiece);
        WriteFile(dir / "m.avi", bytes);
        const cli_test::WriteHold hold(dir.Path());
        {
            CliProcess process(dir, {"cut", "--size", "100K", "--jobs", jobs, dir / "m.avi"},
                               Launch::HoldingWrite("m.003", 0, hold));
            ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
            process.Signal(SIGKILL);
            EXPECT_EQ(process.Wait(), 128 + SIGKILL);
        }
        std::size_t pieces = 0;
        for (; Exists(dir / ("m.00" + std::to_string(pieces))); ++pieces) {
            EXPECT_EQ(ReadFile(dir / ("m.00" + std::to_string(pieces))),
                      bytes.substr(pieces * kPiece, kPiece))
                << pieces;
        }
        EXPECT_LT(pieces, 4u);
        for (std::size_t i = pieces; i < 6; ++i) {
            EXPECT_FALSE(Exists(dir / ("m.00" + std::to_string(i)))) << "after a gap: " << i;
        }
        EXPECT_FALSE(Exists(dir / "m.kpl"));
        const Result joined = RunCli(dir, {"join", "--out", dir / "back", dir / "m.000"});
        if (pieces > 0) {
            EXPECT_EQ(joined.status, 0) << joined.err;
            EXPECT_EQ(ReadFile(dir / "back/m"), bytes.substr(0, pieces * kPiece));
        }

        const Result again = RunCli(dir, {"cut", "--size", "100K", "--yes", dir / "m.avi"});
        EXPECT_EQ(again.status, 0) << again.err;
        for (const std::string& name : Names(dir)) {
            EXPECT_FALSE(name.starts_with(".")) << "left from the killed run: " << name;
        }
        EXPECT_EQ(ReadFile(dir / "m.005"), bytes.substr(5 * kPiece));
    }
}
