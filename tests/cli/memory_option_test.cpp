/*
 * Checks the --memory option at three levels: the argument parser called in-process, the help text
 * printed by the real program, and the recovery files a cut writes. The parser test needs no
 * files, while the other two launch the program in a temporary folder and look at its status and
 * output. The last test compares two runs that differ only in the bound, so a difference in the
 * files comes from how the work is grouped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cut_options.h"
#include "cli/parse_result.h"
#include "engine/recovery/recovery_memory.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// --memory takes a size as --size does, the bound the recovery blocks keep to.
TEST(CliMemoryOption, TakesASizeAsSizeDoes) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
        // Compared only in the kRun rows. 1.5M is 1.5 * 2^20 = 3 * 2^19 = 1572864 bytes.
        std::uint64_t memory;
    } cases[] = {
        {{"a"}, ParseResult::kRun, kRecoveryMemory},
        {{"--memory", "1G", "a"}, ParseResult::kRun, std::uint64_t{1} << 30},
        {{"--memory=1.5M", "a"}, ParseResult::kRun, std::uint64_t{3} << 19},
        {{"--memory", "4096", "a"}, ParseResult::kRun, 4096},
        {{"--memory", "0", "a"}, ParseResult::kUsageError, kRecoveryMemory},
        {{"--memory", "lots", "a"}, ParseResult::kUsageError, kRecoveryMemory},
        {{"--memory", "2Q", "a"}, ParseResult::kUsageError, kRecoveryMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // Fresh for each row, so a bound set by one row cannot pass for the default in another.
        CutOptions options;
        std::string error;
        EXPECT_EQ(ParseCutArguments(c.args, options, error), c.result);
        if (c.result == ParseResult::kRun) {
            EXPECT_EQ(options.settings.recoveryMemory, c.memory);
        } else {
            EXPECT_TRUE(Contains(error, "--memory")) << error;
        }
    }
}

// The help of either language tells the option and its default bound.
TEST(CliMemoryOption, TheHelpTellsItInEitherLanguage) {
    TempDir dir;
    for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        const Result r = RunCli(dir, {"cut", "--help"}, Launch::InLocale(locale));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, "[--memory SIZE]")) << r.out;
        EXPECT_TRUE(Contains(r.out, "  --memory SIZE\n")) << r.out;
        // The leading space keeps a longer number ending in 128M from matching.
        EXPECT_TRUE(Contains(r.out, " 128M)")) << r.out;
    }
}

// The program given room for ten blocks (three groups of the 23) writes the recovery files
// it writes with room for them all.
TEST(CliMemoryOption, ACutWithinASmallBoundWritesTheSameFiles) {
    std::map<std::string, std::string> files[2];
    const char* bounds[] = {"1G", "40K"};
    for (int i = 0; i < 2; ++i) {
        // A folder per run, so the second cut never meets the first one's files.
        TempDir dir;
        WriteFile(dir / "m.avi", RandomBytes(300000, 4));
        // 40K / 4K = 10 blocks at a time, so 23 go as 10, 10 and 3.
        const Result r =
            RunCli(dir, {"cut", "--size", "20000", "--recovery", "30%", "--recovery-block-size",
                         "4K", "--memory", bounds[i], dir / "m.avi"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".par2")) files[i][name] = ReadFile(entry.path().string());
        }
    }
    // Without this, two empty maps would compare equal and the test would pass with nothing
    // written.
    ASSERT_GE(files[0].size(), 4U);
    // Compares names and bytes together; EXPECT_TRUE keeps binary contents out of a failure
    // message.
    EXPECT_TRUE(files[0] == files[1]);
}
