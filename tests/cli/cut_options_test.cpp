/*
 * Checks how the cut command's arguments become settings and which of them are refused. The size
 * tests call ParseCutSize, which returns the byte count, or nullopt with the reason put into the
 * caller's string. The other tests go through ParseCutArguments, which fills options the caller
 * has prepared and answers run, help or usage error. The flush test gives the same arguments to
 * the join parser as well. No cut is started here, so names such as a.bin are only strings.
 */
#include "cli/cut_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "cli/cli_texts.h"
#include "cli/join_options.h"

// A bare letter or a KiB-style suffix counts by 1024 and a KB-style one by 1000, in upper or lower
// case: 4K is 4096 but 100KB is 100000. The floppy labels are the exceptions: 720kb is 730112, not
// 720000. A fraction is accepted when the product is whole, as 0.0009765625K is 1/1024 of 1024,
// one byte. The largest size is 2^63 - 1, so 8388607T, which is 2^63 - 2^40, still fits.
TEST(CutOptions, SizesFromLabelsAndSuffixes) {
    constexpr std::uint64_t kGi = std::uint64_t{1} << 30;
    const struct {
        const char* text;
        std::uint64_t size;
    } cases[] = {
        // The floppy labels win over the suffixes' meaning.
        {"640KB", 637952},
        {"720kb", 730112},
        {"1.2Mb", 1250304},
        {"1.44MB", 1457152},
        {"1", 1},
        {"0100", 100},
        {"4K", 4096},
        {"4k", 4096},
        {"3m", 3 << 20},
        {"1.5K", 1536},
        {".5k", 512},
        {"7.", 7},
        {"0.0009765625K", 1},
        {"1.50000000000000000000000000000K", 1536},
        {"1KiB", 1024},
        {"1MiB", 1 << 20},
        {"1GiB", kGi},
        {"1tib", kGi * 1024},
        {"1T", kGi * 1024},
        {"4G", 4 * kGi},
        {"4294967296", 4 * kGi},
        {"100KB", 100000},
        {"4.7GB", 4700000000},
        {"25GB", 25000000000},
        {"1.5MB", 1500000},
        {"2TB", 2000000000000},
        {"9223372036854775807", 9223372036854775807},
        {"8388607T", 8388607 * kGi * 1024},
    };
    for (const auto& c : cases) {
        // Declared anew for each case, so that a failure prints this case's reason and not one
        // left by an earlier case.
        std::string reason;
        EXPECT_EQ(ParseCutSize(c.text, reason), c.size) << c.text << ": " << reason;
    }
}

TEST(CutOptions, SizesRefusedWithTheirReason) {
    const struct {
        const char* text;
        Text reason;
    } cases[] = {
        {"", Text::kSizeNotNumber},
        {"K", Text::kSizeNotNumber},
        {".", Text::kSizeNotNumber},
        {"-5", Text::kSizeNotNumber},
        {"+5", Text::kSizeNotNumber},
        {" 5", Text::kSizeNotNumber},
        {"4.7G", Text::kSizeNotWhole},
        {"1.44", Text::kSizeNotWhole},
        {"0.5", Text::kSizeNotWhole},
        {"1.0000000001K", Text::kSizeNotWhole},
        {"0", Text::kSizeOutOfRange},
        {"0K", Text::kSizeOutOfRange},
        {"0.0GB", Text::kSizeOutOfRange},
        {"9223372036854775808", Text::kSizeOutOfRange},
        {"8388608T", Text::kSizeOutOfRange},
        {"99999999999999999999999", Text::kSizeOutOfRange},
        {"9223372036854775807.5K", Text::kSizeOutOfRange},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(ParseCutSize(c.text, reason), std::nullopt) << c.text;
        // The range text has a place for the largest size and must be formatted with it; the other
        // reasons are compared as they stand.
        EXPECT_EQ(reason, c.reason == Text::kSizeOutOfRange
                              ? FormatText(c.reason, {"9223372036854775807"})
                              : std::string(GetText(c.reason)))
            << c.text;
    }
    // Whatever follows the number is the suffix, and the message quotes it unchanged, with its
    // space in the case of " K". Ki is refused without its B, a lone B is no unit, and e3 is not
    // read as an exponent.
    for (const char* suffix : {"X", "KBB", "Ki", "B", " K", "e3", "K5"}) {
        std::string reason;
        EXPECT_EQ(ParseCutSize(std::string("5") + suffix, reason), std::nullopt) << suffix;
        EXPECT_EQ(reason, FormatText(Text::kSizeBadSuffix, {suffix})) << suffix;
    }
    // A number has one point at most: 1.2.3 is read as 1.2 with the suffix .3.
    std::string reason;
    EXPECT_EQ(ParseCutSize("1.2.3", reason), std::nullopt);
    EXPECT_EQ(reason, FormatText(Text::kSizeBadSuffix, {".3"}));

    // On the command line the reason is wrapped in a message that also quotes the size as it was
    // typed.
    CutOptions options = DefaultCutOptions();
    std::string error;
    ASSERT_EQ(ParseCutArguments({"--size", "4.7G", "a"}, options, error), ParseResult::kUsageError);
    EXPECT_EQ(error, FormatText(Text::kNotCutSize, {"4.7G", GetText(Text::kSizeNotWhole)}));
}

TEST(CutOptions, ArgumentsFillTheOptions) {
    CutOptions options = DefaultCutOptions();
    // The default size is that of the 1.44MB label.
    EXPECT_EQ(options.settings.cutSize, 1457152u);
    EXPECT_TRUE(options.settings.logging);
    std::string error;
    // Values are given both as the next argument and after an equals sign. After "--" nothing is
    // an option any more, so --b.bin is a file; a lone "-" is kept as a file name too.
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

    // The percent sign is optional, and each of the two options leaves the other's setting at 0.
    // 100 and 32768 are the highest values accepted: UsageErrorsAndHelp has 101% and 32769
    // refused. The U suffixes give the tuples one type, without which the braced list could not be
    // deduced.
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

// Options without a file are an error, and so is an option whose value is missing at the end.
// --sizes shows that a name merely starting with a known option is not taken for it. --recovery=5%
// and --recovery-blocks=3 are each valid alone but exclude each other. Help is answered after a
// file name and also without any.
TEST(CutOptions, UsageErrorsAndHelp) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
    } cases[] = {
        {{}, ParseResult::kUsageError},
        {{"--text"}, ParseResult::kUsageError},
        {{"--size", "0", "a"}, ParseResult::kUsageError},
        {{"--size=4.7G", "a"}, ParseResult::kUsageError},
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
        // A usage error has to come with a message; for help the string is not checked.
        if (c.result == ParseResult::kUsageError) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// --sync and --no-sync force the flush either way for cut and join alike; the last one given
// counts, and without either the stored choice does (automatic when it names none).
TEST(CutOptions, SyncAndNoSyncForceTheFlush) {
    using Mode = COutputFlush::Mode;
    // In the last case "--" makes --sync a file name, which leaves the mode automatic and still
    // gives both parsers the file they need to answer kRun.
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
    // A stored number that names no mode, such as 7, falls back to automatic instead of failing.
    EXPECT_EQ(COutputFlush::ModeOf(2), Mode::kNever);
    EXPECT_EQ(COutputFlush::ModeOf(7), Mode::kAutomatic);
    EXPECT_NE(CutUsage(CutOptions{}).find("--no-sync"), std::string::npos);
}
