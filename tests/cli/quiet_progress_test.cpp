#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The bar is redrawn in place: a carriage return, then the bar, here one that has moved (how far
// it gets before the run ends is the run's timing).
bool HasBar(const std::string& err) {
    return Contains(err, "\r[#");
}

}  // namespace

// Quiet leaves out the lines of runs that completed, and nothing else; --progress draws the bar
// where standard error is a file, as here, and wins over quiet.
TEST(CliQuietProgress, QuietDropsTheOutcomeLinesAndProgressForcesTheBar) {
    const struct {
        std::vector<std::string> options;
        bool outcome;
        bool bar;
    } cases[] = {
        {{}, true, false},
        {{"-q"}, false, false},
        {{"--quiet"}, false, false},
        {{"--progress"}, true, true},
        {{"-q", "--progress"}, false, true},
    };
    for (const auto& c : cases) {
        const std::string name = ::testing::PrintToString(c.options);
        TempDir dir;
        const std::string bytes = RandomBytes(2500, 7);
        WriteFile(dir / "m.avi", bytes);
        std::vector<std::string> cut = {"cut", "--size", "1K", "--recovery", "50%"};
        cut.insert(cut.end(), c.options.begin(), c.options.end());
        cut.push_back(dir / "m.avi");
        const Result cutRun = RunCli(dir, cut);
        EXPECT_EQ(cutRun.status, 0) << name << cutRun.err;
        ASSERT_TRUE(Exists(dir / "m.002")) << name;
        EXPECT_EQ(Contains(cutRun.err, "m.avi: 3 pieces, completed"), c.outcome) << name;
        EXPECT_EQ(Contains(cutRun.err, "m.par2: recovery data, "), c.outcome) << name;
        EXPECT_EQ(HasBar(cutRun.err), c.bar) << name << cutRun.err;

        std::vector<std::string> join = {"join", "--out", "j"};
        join.insert(join.end(), c.options.begin(), c.options.end());
        join.push_back(dir / "m.kpl");
        const Result joinRun = RunCli(dir, join);
        EXPECT_EQ(joinRun.status, 0) << name << joinRun.err;
        EXPECT_EQ(ReadFile(dir / "j/m.avi"), bytes) << name;
        EXPECT_EQ(Contains(joinRun.err, "3 of 3 pieces joined, completed"), c.outcome) << name;
        EXPECT_EQ(HasBar(joinRun.err), c.bar) << name << joinRun.err;
        if (c.outcome && !c.bar) {
            EXPECT_EQ(cutRun.err.find('\r'), std::string::npos) << name;
        }
        if (!c.outcome && !c.bar) {
            EXPECT_EQ(cutRun.err, "") << name;
            EXPECT_EQ(joinRun.err, "") << name;
        }

        // verify and repair print their results on standard output; the options touch only
        // the bar there.
        for (const char* command : {"verify", "repair"}) {
            std::vector<std::string> check = {command};
            check.insert(check.end(), c.options.begin(), c.options.end());
            check.push_back(dir / "m.kpl");
            const Result checkRun = RunCli(dir, check);
            EXPECT_EQ(checkRun.status, 0) << name << command << checkRun.err;
            EXPECT_FALSE(checkRun.out.empty()) << name << command;
            EXPECT_EQ(Contains(checkRun.err, "\r["), c.bar) << name << command << checkRun.err;
        }
    }
}

// What went wrong, and the questions answered in the user's place, are said however quiet.
TEST(CliQuietProgress, QuietStillSaysWhatWentWrongAndWhatItAsked) {
    TempDir dir;
    WriteFile(dir / "m.avi", RandomBytes(2500, 3));
    WriteFile(dir / "m.001", "in the way");
    const Result cut = RunCli(dir, {"cut", "-q", "--size", "1K", dir / "m.avi", dir / "none"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(Contains(cut.err, "m.001")) << cut.err;
    EXPECT_TRUE(Contains(cut.err, "-> No")) << cut.err;
    EXPECT_TRUE(Contains(cut.err, "m.avi: 1 piece, stopped at an existing piece")) << cut.err;
    EXPECT_TRUE(Contains(cut.err, "cannot open '" + (dir / "none") + "'")) << cut.err;

    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--yes", "--size", "1K", dir / "m.avi"}).status, 0);
    std::filesystem::remove(dir / "m.002");
    const Result join = RunCli(dir, {"join", "-q", "--out", "j", dir / "m.kpl"});
    EXPECT_EQ(join.status, 1);
    EXPECT_TRUE(Contains(join.err, "cannot open '" + (dir / "m.002") + "'")) << join.err;
    EXPECT_TRUE(Contains(join.err, "2 of 3 pieces joined, failed")) << join.err;
}
