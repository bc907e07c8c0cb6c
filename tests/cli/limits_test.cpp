#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/path_rules.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using engine::PieceExtension;
using test_support::Exists;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

std::string Message(platform::StringId id) {
    return std::string(res::LoadString(id));
}

}  // namespace

// Each job opens its source only for its run: thirty files are cut with twenty descriptors
// (`ulimit -n 20`), by the default pool of writers.
TEST(CliLimits, ManyFilesAreCutWithFewDescriptors) {
    TempDir dir;
    std::vector<std::string> args = {"cut", "--size", "1K"};
    for (int i = 0; i < 30; ++i) {
        const std::string file = dir / ("f" + std::to_string(i) + ".bin");
        WriteFile(file, Pattern(3000, static_cast<unsigned>(i)));
        args.push_back(file);
    }
    const Result r = RunCli(dir, args, Launch::Limited(RLIMIT_NOFILE, 20));
    EXPECT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 30; ++i) {
        const std::string stem = dir / ("f" + std::to_string(i));
        EXPECT_TRUE(Exists(stem + ".kpl")) << stem;
        EXPECT_EQ(ReadFile(stem + ".002"), Pattern(3000, static_cast<unsigned>(i)).substr(2048));
    }
}

// With recovery data the pieces are read back as they are written: at every descriptor limit
// up to what the cut needs, a run that cannot open a file says which, and leaves no recovery
// file or temporary; a log only beside whole pieces whose recovery data could not be written.
TEST(CliLimits, FewDescriptorsEndACutWithRecoveryDataWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own reports need more descriptors than the limits tried";
#endif
    TempDir dir;
    const std::string bytes = Pattern(300000, 7);
    WriteFile(dir / "m.avi", bytes);
    bool completed = false;
    for (std::uint64_t limit = 6; limit < 64 && !completed; ++limit) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        const Result r =
            RunCli(dir, {"cut", "--yes", "--size", "10K", "--recovery", "30%", dir / "m.avi"},
                   Launch::Limited(RLIMIT_NOFILE, limit));
        ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
        completed = r.status == 0;
        if (!completed) {
            EXPECT_TRUE(Contains(r.err, "': Too many open files")) << r.err;
            EXPECT_EQ(Exists(dir / "m.kpl"), Contains(r.err, "cannot write the recovery data"))
                << r.err;
            EXPECT_FALSE(Exists(dir / "m.par2"));
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        }
    }
    // Which call meets the limit first (a writer, a reader of the pieces) depends on how the
    // threads overlap, so no one of them is required; each run is told and leaves no half.
    ASSERT_TRUE(completed);
    EXPECT_EQ(RunCli(dir, {"verify", dir / "m.kpl"}).status, 0);
}

// Pieces held open until their batch is synced stay within a low limit of open files: a
// --sync cut of small pieces completes under it as one without --sync does.
TEST(CliLimits, SyncedSmallPiecesKeepWithinTheLimitOfOpenFiles) {
    TempDir dir;
    const std::string bytes = Pattern(2000 * 4096);
    WriteFile(dir / "m.avi", bytes);
    const Result r = RunCli(dir, {"cut", "--size", "4K", "--sync", "--jobs", "4", dir / "m.avi"},
                            Launch::Limited(RLIMIT_NOFILE, 64));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / ("m" + PieceExtension(1999))), bytes.substr(1999 * 4096));
}

// With no descriptor left for the source, the message says so, not that it cannot be opened.
TEST(CliLimits, NoDescriptorLeftIsSaidAsSuch) {
    TempDir dir;
    WriteFile(dir / "m.avi", Pattern(3000));
    const Result r =
        RunCli(dir, {"cut", "--size", "1K", dir / "m.avi"}, Launch::Limited(RLIMIT_NOFILE, 5));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(
        r.err, "kestrup-cli: cannot open '" + (dir / "m.avi") + "': Too many open files\n"))
        << r.err;
    EXPECT_FALSE(Exists(dir / "m.000"));
}

// Under `ulimit -v` at every level from the least the program starts with to well past what a
// cut with checksums and eight writers needs (and a join of what it left), each run ends with
// exit status 0, or 1 with a message that says why; never by a signal. What a failed cut leaves
// is its first pieces, whole, and a log file only when they are all there.
TEST(CliLimits, LowMemoryEndsARunWithAMessageNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves far more address space than the limits tried";
#endif
    TempDir dir;
    const std::string bytes = Pattern(3000000, 5);
    WriteFile(dir / "m.avi", bytes);
    // The least address space (in KiB) the program starts in, found by halving.
    std::uint64_t low = 1 << 10;
    std::uint64_t high = 1 << 20;
    while (high - low > 256) {
        const std::uint64_t mid = (low + high) / 2;
        const Result r = RunCli(dir, {"--version"}, Launch::Limited(RLIMIT_AS, mid << 10));
        (r.status == 0 ? high : low) = mid;
    }
    // In either language the command line speaks.
    const std::vector<std::string> reasons = {Message(IDP_OUT_OF_MEMORY),
                                              Message(IDP_CANNOT_START_THREAD),
                                              "out of memory",
                                              "cannot start a thread",
                                              std::strerror(ENOMEM),
                                              std::strerror(EAGAIN)};
    const auto toldWhy = [&reasons](const Result& r) {
        return std::any_of(reasons.begin(), reasons.end(),
                           [&](const std::string& why) { return Contains(r.err, why); });
    };
    // The last cut, with recovery data, leaves its pieces for the join.
    const std::vector<std::vector<std::string>> cuts = {
        {"--checksum", "--jobs", "8"},
        {"--recovery", "30%", "--jobs", "8"},
    };
    for (const std::vector<std::string>& options : cuts) {
        SCOPED_TRACE(options.front());
        bool completed = false;
        // In steps small enough to meet each allocation of the recovery data failing.
        for (std::uint64_t limit = high; limit < high + (64 << 10) && !completed; limit += 256) {
            SCOPED_TRACE("ulimit -v " + std::to_string(limit));
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                if (entry.path().filename() != "m.avi") std::filesystem::remove(entry.path());
            }
            std::vector<std::string> args = {"cut", "--size", "100K"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(dir / "m.avi");
            const Result r = RunCli(dir, args, Launch::Limited(RLIMIT_AS, limit << 10));
            ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
            completed = r.status == 0;
            if (!completed) {
                EXPECT_TRUE(toldWhy(r)) << r.err;
                // A log only beside all the pieces: what was missing was a side file.
                if (Exists(dir / "m.kpl")) {
                    EXPECT_TRUE(Exists(dir / "m.029")) << r.err;
                }
                EXPECT_FALSE(Exists(dir / "m.par2"));
                EXPECT_FALSE(Exists(dir / "m.vol000+01.par2"));
            }
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                EXPECT_FALSE(entry.path().filename().string().starts_with("."))
                    << "left half written: " << entry.path();
            }
            int pieces = 0;
            while (Exists(dir / ("m" + PieceExtension(pieces)))) ++pieces;
            for (int i = 0; i < pieces; ++i) {
                EXPECT_EQ(ReadFile(dir / ("m" + PieceExtension(i))),
                          bytes.substr(i * 102400, 102400))
                    << i;
            }
            for (int i = pieces; i < 30; ++i) {
                EXPECT_FALSE(Exists(dir / ("m" + PieceExtension(i))));
            }
        }
        ASSERT_TRUE(completed) << "not even 64 MiB past the least the program starts in";
    }
    // A join under the same levels.
    std::filesystem::rename(dir / "m.avi", dir / "source.avi");
    bool joined = false;
    for (std::uint64_t limit = high; limit < high + (64 << 10) && !joined; limit += 2 << 10) {
        SCOPED_TRACE("join, ulimit -v " + std::to_string(limit));
        const Result r =
            RunCli(dir, {"join", "--yes", dir / "m.kpl"}, Launch::Limited(RLIMIT_AS, limit << 10));
        ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
        joined = r.status == 0;
        if (!joined) {
            EXPECT_TRUE(toldWhy(r)) << r.err;
        }
    }
    ASSERT_TRUE(joined);
    EXPECT_EQ(ReadFile(dir / "m.avi"), bytes);

    // A check and a repair of the set with a piece lost and one damaged: the check tells what
    // it finds (1) or why it cannot; a failed repair leaves the pieces as they were.
    const std::string third = ReadFile(dir / ("m" + PieceExtension(3)));
    std::string fourth = ReadFile(dir / ("m" + PieceExtension(4)));
    fourth[100] = static_cast<char>(fourth[100] ^ 1);
    std::filesystem::remove(dir / ("m" + PieceExtension(3)));
    WriteFile(dir / ("m" + PieceExtension(4)), fourth);
    for (const char* command : {"verify", "repair"}) {
        bool done = false;
        for (std::uint64_t limit = high; limit < high + (64 << 10) && !done; limit += 1 << 10) {
            SCOPED_TRACE(std::string(command) + ", ulimit -v " + std::to_string(limit));
            const Result r =
                RunCli(dir, {command, dir / "m.kpl"}, Launch::Limited(RLIMIT_AS, limit << 10));
            ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
            const bool verify = std::string(command) == "verify";
            done = verify ? Contains(r.out, "1 missing, 1 damaged, repairable") : r.status == 0;
            if (!done) {
                EXPECT_TRUE(toldWhy(r)) << r.out << r.err;
            }
            if (r.status != 0) {
                EXPECT_FALSE(Exists(dir / ("m" + PieceExtension(3))));
                EXPECT_EQ(ReadFile(dir / ("m" + PieceExtension(4))), fourth);
            }
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                EXPECT_FALSE(entry.path().filename().string().starts_with("."))
                    << "left half written: " << entry.path();
            }
        }
        EXPECT_TRUE(done) << command;
    }
    EXPECT_EQ(ReadFile(dir / ("m" + PieceExtension(3))), third);
    EXPECT_EQ(ReadFile(dir / ("m" + PieceExtension(4))), bytes.substr(4 * 102400, 102400));
}
