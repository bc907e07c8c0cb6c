/*
 * Checks how arguments become options by calling the parsers directly, without starting the
 * program. A parser fills the options object it is given, returns whether to run, show help or
 * refuse, and puts the reason for a refusal into a string. The tests go from single sizes to a
 * full command line, then to refusals and help, and end with the flush choice that cut and join
 * share.
 */
#include "cli/cut_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "cli/join_options.h"

// A size must come out between 1 and 4294967295: 4194303K is 4294966272 and fits, while 4G is
// 4294967296, one too many. The disk labels have values of their own, so 640KB is 637952 and not
// 640 times 1024. KB and MB count only as part of such a label, which is why 100KB is refused
// though 4K is not.
TEST(CutOptions, SizesFromLabelsAndByteCounts) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> size;
    } cases[] = {
        {"640KB", 637952},
        {"720kb", 730112},
        {"1.2Mb", 1250304},
        {"1.44MB", 1457152},
        {"1", 1},
        {"100", 100},
        {"0100", 100},
        {"4K", 4096},
        {"3m", 3 << 20},
        {"2G", 0x80000000u},
        {"4294967295", 0xFFFFFFFFu},
        {"4194303K", 4194303u << 10},
        {"0", std::nullopt},
        {"0K", std::nullopt},
        {"4G", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"K", std::nullopt},
        {"1.5M", std::nullopt},
        {"100KB", std::nullopt},
        {"1.44", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5T", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCutSize(c.text), c.size) << c.text;
}

TEST(CutOptions, ArgumentsFillTheOptions) {
    CutOptions options = DefaultCutOptions();
    // The default equals the size of the label 1.44MB in the table above.
    EXPECT_EQ(options.settings.cutSize, 1457152u);
    EXPECT_TRUE(options.settings.logging);
    std::string error;
    // Values are given both after a space and after an equals sign. Behind "--" even --b.bin is a
    // file name, and so is a lone "-".
    ASSERT_EQ(ParseCutArguments({"--size", "720KB", "--text", "--start=1", "--out", "parts",
                                 "--no-log", "--yes", "--jobs", "3", "a.bin", "--", "--b.bin", "-"},
                                options, error),
              ParseResult::kRun)
        << error;
    EXPECT_EQ(options.settings.cutSize, 730112u);
    EXPECT_TRUE(options.settings.textCutMode);
    EXPECT_EQ(options.settings.extStart, 1);
    EXPECT_EQ(options.settings.writeDir, "parts");
    EXPECT_FALSE(options.settings.logging);
    EXPECT_TRUE(options.yesToOverwrite);
    EXPECT_EQ(options.settings.jobs, 3u);
    EXPECT_EQ(options.files, (std::vector<std::string>{"a.bin", "--b.bin", "-"}));

    // The percent sign may be left out, and both ends, 0 and 100, are accepted. Setting one of the
    // two recovery fields leaves the other at 0.
    for (const auto& [arg, percent, blocks] :
         {std::tuple{"--recovery=10%", 10U, 0U}, std::tuple{"--recovery=0", 0U, 0U},
          std::tuple{"--recovery=100", 100U, 0U},
          std::tuple{"--recovery-blocks=32768", 0U, 32768U}}) {
        CutOptions recovery = DefaultCutOptions();
        ASSERT_EQ(ParseCutArguments({arg, "a"}, recovery, error), ParseResult::kRun) << arg;
        EXPECT_EQ(recovery.settings.recoveryPercent, percent) << arg;
        EXPECT_EQ(recovery.settings.recoveryBlocks, blocks) << arg;
    }
}

// 101% and 32769 blocks lie one beyond the largest values accepted above. --sizes shows that an
// option is not matched by its beginning, and the row with both recovery options that they exclude
// each other. Help needs no file and wins even after one.
TEST(CutOptions, UsageErrorsAndHelp) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
    } cases[] = {
        {{}, ParseResult::kUsageError},
        {{"--text"}, ParseResult::kUsageError},
        {{"--size", "0", "a"}, ParseResult::kUsageError},
        {{"--size=4G", "a"}, ParseResult::kUsageError},
        {{"a", "--size"}, ParseResult::kUsageError},
        {{"--start", "2", "a"}, ParseResult::kUsageError},
        {{"--colour", "a"}, ParseResult::kUsageError},
        {{"--jobs", "0", "a"}, ParseResult::kUsageError},
        {{"--jobs=65", "a"}, ParseResult::kUsageError},
        {{"--jobs", "two", "a"}, ParseResult::kUsageError},
        {{"--sizes=1", "a"}, ParseResult::kUsageError},
        {{"--recovery", "101%", "a"}, ParseResult::kUsageError},
        {{"--recovery", "ten", "a"}, ParseResult::kUsageError},
        {{"--recovery", "%", "a"}, ParseResult::kUsageError},
        {{"--recovery-blocks", "0", "a"}, ParseResult::kUsageError},
        {{"--recovery-blocks", "32769", "a"}, ParseResult::kUsageError},
        {{"--recovery=5%", "--recovery-blocks=3", "a"}, ParseResult::kUsageError},
        {{"a", "--help"}, ParseResult::kHelp},
        {{"-h"}, ParseResult::kHelp},
    };
    for (const auto& c : cases) {
        CutOptions options = DefaultCutOptions();
        std::string error;
        EXPECT_EQ(ParseCutArguments(c.args, options, error), c.result)
            << ::testing::PrintToString(c.args);
        // A refusal must also give its reason; for help nothing is asked of the string.
        if (c.result == ParseResult::kUsageError) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// --sync and --no-sync force the flush either way for cut and join alike; the last one given
// counts, and without either the stored choice does (automatic when it names none).
TEST(CutOptions, SyncAndNoSyncForceTheFlush) {
    using Mode = COutputFlush::Mode;
    // Each row goes through both parsers, so it may use only arguments that cut and join both
    // take. In the last one --sync stands behind "--" and is a file name, which leaves the mode
    // automatic.
    const struct {
        std::vector<std::string> args;
        Mode mode;
    } cases[] = {
        {{"a"}, Mode::kAutomatic},
        {{"--sync", "a"}, Mode::kAlways},
        {{"a", "--no-sync"}, Mode::kNever},
        {{"--no-sync", "--sync", "a"}, Mode::kAlways},
        {{"--", "--sync"}, Mode::kAutomatic},
    };
    for (const auto& c : cases) {
        std::string error;
        CutOptions cut;
        EXPECT_EQ(ParseCutArguments(c.args, cut, error), ParseResult::kRun) << error;
        EXPECT_EQ(cut.settings.flush, c.mode) << ::testing::PrintToString(c.args);
        JoinOptions join;
        EXPECT_EQ(ParseJoinArguments(c.args, join, error), ParseResult::kRun) << error;
        EXPECT_EQ(join.settings.flush, c.mode) << ::testing::PrintToString(c.args);
    }
    // A stored number that names no mode, such as 7, falls back to automatic.
    EXPECT_EQ(COutputFlush::ModeOf(2), Mode::kNever);
    EXPECT_EQ(COutputFlush::ModeOf(7), Mode::kAutomatic);
    EXPECT_NE(CutUsage(CutOptions{}).find("--no-sync"), std::string::npos);
}
