#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::CliProcess;
using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::Exists;
using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The names in the folder that hold part.
std::vector<std::string> Named(const TempDir& dir, const std::string& part) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each file's bytes, by name.
std::vector<std::string> Contents(const TempDir& dir, const std::vector<std::string>& names) {
    std::vector<std::string> contents;
    for (const std::string& name : names) contents.push_back(ReadFile(dir / name));
    return contents;
}

}  // namespace

// A re-cut without recovery data takes the earlier cut's away with its log: a join then joins
// the new pieces as they are, not "repaired" back into the old source. Recovery files it did
// not write stay.
TEST(CliRecoveryCut, AReCutTakesTheEarlierRecoveryDataAwayWithItsLog) {
    TempDir dir;
    WriteFile(dir / "m.avi", RandomBytes(40000, 1));
    Result r = RunCli(dir, {"cut", "--size", "4000", "--recovery", "30%", dir / "m.avi"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Named(dir, ".vol").size(), 6U);
    // Not ours: no packets, and our index of another set's pieces.
    WriteFile(dir / "m.vol900+01.par2", "notes");
    WriteFile(dir / "n.avi", RandomBytes(9000, 2));
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "4000", "--recovery", "30%", dir / "n.avi"}).status, 0);
    std::filesystem::rename(dir / "n.par2", dir / "m.vol901+01.par2");
    const std::vector<std::string> others = {"m.vol900+01.par2", "m.vol901+01.par2"};
    const std::vector<std::string> kept = Contents(dir, others);

    const std::string bytes = RandomBytes(30000, 3);
    WriteFile(dir / "m.avi", bytes);
    r = RunCli(dir, {"cut", "--yes", "--size", "4000", dir / "m.avi"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(dir / "m.par2"));
    EXPECT_EQ(Named(dir, "m.vol"), others);
    EXPECT_EQ(Contents(dir, others), kept);
    std::filesystem::remove(dir / "m.avi");
    r = RunCli(dir, {"join", "--yes", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.avi"), bytes);
}

// A recovery file this run would replace that no earlier cut of the set wrote is asked about
// before any piece changes: No ends the run with nothing changed, Yes replaces only the files
// of this run's names.
TEST(CliRecoveryCut, ARecoveryFileOfAnotherIsAskedAboutBeforeAnyPiece) {
    TempDir dir;
    const std::string bytes = RandomBytes(40000, 4);
    WriteFile(dir / "m.avi", bytes);
    WriteFile(dir / "n.avi", RandomBytes(9000, 5));
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "4000", "--recovery", "30%", dir / "n.avi"}).status, 0);
    struct Case {
        std::string label;
        std::string command;  // in the folder, making the files in the way
        std::string asked;
    };
    std::vector<Case> cases = {
        {"a file of no packets at a volume's name", "echo notes >m.vol001+01.par2",
         "m.vol001+01.par2"},
        {"our index of another set's pieces", "cp n.par2 m.par2", "m.par2"},
    };
    if (HavePar2()) {
        cases.push_back({"par2's set of the source",
                         "OMP_NUM_THREADS=1 par2 create -q -r20 m.par2 m.avi", "m.par2"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string& name : Named(dir, "m.")) {
            if (name != "m.avi") std::filesystem::remove(dir / name);
        }
        ASSERT_EQ(Shell(dir.Path(), c.command), 0) << ReadFile(dir / "out.txt");
        std::filesystem::remove(dir / "out.txt");
        const std::vector<std::string> before = Named(dir, "m.");
        const std::vector<std::string> contents = Contents(dir, before);

        Result r = RunCli(dir, {"cut", "--size", "4000", "--recovery", "10%", dir / "m.avi"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "'" + (dir / c.asked) + "' already exists. Replace it? -> No"))
            << r.err;
        EXPECT_EQ(Named(dir, "m."), before);
        EXPECT_EQ(Contents(dir, before), contents);

        r = RunCli(dir, {"cut", "--yes", "--size", "4000", "--recovery", "10%", dir / "m.avi"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.err, "m.par2: recovery data, 2 volumes")) << r.err;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == "m.avi" || before[i] == c.asked) continue;
            EXPECT_EQ(ReadFile(dir / before[i]), contents[i]) << before[i] << " is not ours";
        }
        std::filesystem::remove(dir / "m.avi");
        r = RunCli(dir, {"join", "--yes", dir / "m.kpl"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(dir / "m.avi"), bytes);
        if (HavePar2()) {
            EXPECT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2"), 0)
                << ReadFile(dir / "out.txt");
        }
    }
}

// Ctrl+C or SIGTERM once every piece is written, while the recovery blocks are computed: the
// run ends so, not as a failure, with its pieces and no log, index, volume or temporary; the
// earlier cut's recovery data went with its log.
TEST(CliRecoveryCut, ASignalWhileTheBlocksAreFinishedEndsTheRunWithoutThem) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        // 512 pieces, 1024 slices and as many blocks: seconds of work after the last piece.
        const std::string bytes = RandomBytes(std::size_t{128} << 20, 6);
        WriteFile(dir / "m.avi", bytes);
        // The earlier set, of half as many pieces: m.511 is this run's.
        ASSERT_EQ(
            RunCli(dir, {"cut", "--size", "512K", "--recovery-blocks", "1", dir / "m.avi"}).status,
            0);
        ASSERT_TRUE(Exists(dir / "m.vol000+01.par2"));
        ASSERT_FALSE(Exists(dir / "m.511"));
        CliProcess process(dir,
                           {"cut", "--yes", "--size", "256K", "--recovery", "100%", dir / "m.avi"});
        // The last piece takes its name once every piece before it has its own.
        for (int i = 0; i < 6000 && !Exists(dir / "m.511"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(Exists(dir / "m.511")) << process.Err();
        process.Signal(signal);
        // Not a measure of speed: only that the run did not go on to its end.
        const std::optional<int> status = process.WaitFor(std::chrono::seconds(30));
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 128 + signal) << process.Err();
        EXPECT_TRUE(Contains(process.Err(), signal == SIGINT ? ", cancelled\n" : ", terminated\n"))
            << process.Err();
        EXPECT_FALSE(Contains(process.Err(), "cannot")) << process.Err();
        EXPECT_TRUE(Named(dir, ".par2").empty());
        EXPECT_TRUE(Named(dir, ".kpl").empty());
        for (const std::string& name : Named(dir, ".")) {
            EXPECT_FALSE(name.starts_with(".")) << name;
        }
        EXPECT_EQ(ReadFile(dir / "m.511"), bytes.substr(511 << 18));
        // Nothing holds the set.
        const Result again = RunCli(dir, {"cut", "--yes", "--size", "256K", dir / "m.avi"});
        EXPECT_EQ(again.status, 0) << again.err;
    }
}
