#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// How often the program opened path, by strace's lines of openat.
std::size_t Opens(const std::string& trace, const std::string& path) {
    std::istringstream lines(trace);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("openat(") != std::string::npos &&
            line.find("\"" + path + "\"") != std::string::npos &&
            line.find("= -1") == std::string::npos) {
            ++count;
        }
    }
    return count;
}

}  // namespace

// A repair with room for one block at a time reads the intact pieces once for each lost
// slice; with the default it reads them once for all. Either way the lost piece comes back,
// from kestrup-cli repair and from a join that offers it.
TEST(RepairMemoryCli, MemoryBoundsTheBlocksARepairHoldsInRepairAndJoin) {
    TempDir dir;
    const std::string bytes = RandomBytes(600 * 1024, 5);
    WriteFile(dir / "data", bytes);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "100K", "--recovery-blocks", "40",
                           "--recovery-block-size", "8K", dir / "data"})
                  .status,
              0);
    const std::string lost = ReadFile(dir / "data.002");
    struct Run {
        std::vector<std::string> args;
        const char* memory;
        bool grouped;
    };
    for (const Run& run : std::vector<Run>{
             {{"repair", "-q"}, nullptr, false},
             {{"repair", "-q"}, "1", true},
             {{"join", "-q", "--yes", "--out", "joined"}, nullptr, false},
             {{"join", "-q", "--yes", "--out", "joined"}, "16K", true},
         }) {
        SCOPED_TRACE(run.args[0] + (run.memory != nullptr ? run.memory : ""));
        unlink((dir / "data.002").c_str());
        unlink((dir / "joined/data").c_str());
        std::vector<std::string> args = run.args;
        if (run.memory != nullptr) args.insert(args.end(), {"--memory", run.memory});
        args.push_back(dir / "data.kpl");
        const Result r = RunCli(dir, args, Launch::Traced("openat", dir / "trace"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ReadFile(dir / "data.002") == lost);
        // The lost piece is 13 slices of 8 KiB.
        const std::size_t opens = Opens(ReadFile(dir / "trace"), dir / "data.000");
        if (run.grouped) {
            EXPECT_GE(opens, 13U);
        } else {
            EXPECT_LE(opens, 4U);
        }
        if (run.args[0] == "join") {
            EXPECT_TRUE(ReadFile(dir / "joined/data") == bytes);
        }
    }
}

TEST(RepairMemoryCli, MemoryTakesASizeAsSizeDoes) {
    TempDir dir;
    for (const char* command : {"repair", "join"}) {
        SCOPED_TRACE(command);
        const Result r = RunCli(dir, {command, "--memory", "12Q", dir / "data.kpl"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(cli_test::Contains(r.err, "--memory takes a size as --size does")) << r.err;
    }
}
