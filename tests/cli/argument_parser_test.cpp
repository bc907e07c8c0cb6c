/*
 * Feeds argument lists to CArgumentParser inside the test process and compares what comes out.
 * Parse builds a new parser with a fixed set of options, runs it once and returns the result, the
 * operands, the error text and a record of the handlers' calls. The tests, two of them driven by
 * tables, compare these parts, so the option names registered in Parse decide what the expected
 * texts say.
 */
#include "cli/argument_parser.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    ParseResult result;
    std::vector<std::string> operands;
    std::string error;
    std::vector<std::string> seen;  // the handlers' calls, in order
};

// The handlers hold references to the local record, which is valid because they run inside
// parser.Parse and the parser ends with this function.
Parsed Parse(const std::vector<std::string>& args) {
    Parsed parsed;
    CArgumentParser parser;
    parser.AddFlag("--yes", [&] { parsed.seen.push_back("yes"); });
    parser.AddValue("--out", [&](const std::string& value) {
        parsed.seen.push_back("out=" + value);
        return std::string();
    });
    // A value handler answers with an error text, and an empty one accepts the value. This one
    // refuses anything but "0" and records nothing in seen.
    parser.AddValue("--start", [&](const std::string& value) {
        return value == "0" ? std::string() : "not 0: " + value;
    });
    parser.AddFlag("--sync", [&] { parsed.seen.push_back("sync"); });
    // These names share beginnings on purpose: --size competes with --start and --sync for "--s",
    // and --recovery is itself the beginning of --recovery-blocks. The handler copies the pointer
    // because the loop variable changes, and name + 2 drops the dashes, so "5" for --size is
    // recorded as "size=5".
    for (const char* name : {"--size", "--recovery", "--recovery-blocks"}) {
        parser.AddValue(name, [&parsed, name](const std::string& value) {
            parsed.seen.push_back(std::string(name + 2) + "=" + value);
            return std::string();
        });
    }
    parsed.result = parser.Parse(args, parsed.operands, parsed.error);
    return parsed;
}

}  // namespace

TEST(ArgumentParser, OptionsAndOperandsInOrder) {
    // A lone "-" is an operand, "--out=" passes an empty value, and "--out=x=y" is split at its
    // first equals sign. After "--" even "--yes" and "-h" are operands, so "yes" is recorded once.
    const Parsed parsed =
        Parse({"a", "--out", "d1", "-", "--out=", "--yes", "--out=x=y", "--", "--yes", "-h"});
    EXPECT_EQ(parsed.result, ParseResult::kRun) << parsed.error;
    EXPECT_EQ(parsed.operands, (std::vector<std::string>{"a", "-", "--yes", "-h"}));
    EXPECT_EQ(parsed.seen, (std::vector<std::string>{"out=d1", "out=", "yes", "out=x=y"}));
}

// The first thing wrong ends the parse, help included; what follows it is not looked at.
TEST(ArgumentParser, TheFirstErrorOrHelpEndsTheParse) {
    const struct {
        std::vector<std::string> args;
        ParseResult result;
        std::string error;
    } cases[] = {
        {{"a", "--help", "--bad"}, ParseResult::kHelp, ""},
        {{"--bad", "-h"}, ParseResult::kUsageError, "unknown option --bad"},
        {{"--yes=1"}, ParseResult::kUsageError, "option '--yes' takes no value"},
        {{"--outdir=x"}, ParseResult::kUsageError, "unknown option --outdir=x"},
        {{"a", "--out"}, ParseResult::kUsageError, "--out needs a value"},
        {{"--start", "1", "--help"}, ParseResult::kUsageError, "not 0: 1"},
        {{"--\x1b[2J"}, ParseResult::kUsageError, "unknown option --\\x1B[2J"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.args);
        EXPECT_EQ(parsed.result, c.result) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.args);
    }
}

// Long options shortened as getopt_long allows them: an exact name wins over a longer one it
// begins, and a prefix of several names is refused with all of them.
TEST(ArgumentParser, UniquePrefixesStandForLongOptions) {
    // The possibilities of an ambiguous prefix are expected in the order Parse registers the
    // options, so moving a registration changes these texts. An error about a missing or unwanted
    // value gives the full name: "--siz" is reported as "--size".
    const struct {
        std::vector<std::string> args;
        ParseResult result;
        std::string error;
        std::vector<std::string> seen;
    } cases[] = {
        {{"--siz", "5", "--o=d", "--ye", "--sy"},
         ParseResult::kRun,
         "",
         {"size=5", "out=d", "yes", "sync"}},
        {{"--recovery", "5%", "--recovery-b=2"},
         ParseResult::kRun,
         "",
         {"recovery=5%", "recovery-blocks=2"}},
        {{"--he"}, ParseResult::kHelp, "", {}},
        {{"--h", "--bad"}, ParseResult::kHelp, "", {}},
        {{"--s"},
         ParseResult::kUsageError,
         "option '--s' is ambiguous; possibilities: '--start' '--sync' '--size'",
         {}},
        {{"--rec", "5%"},
         ParseResult::kUsageError,
         "option '--rec' is ambiguous; possibilities: '--recovery' '--recovery-blocks'",
         {}},
        {{"--ye=1"}, ParseResult::kUsageError, "option '--yes' takes no value", {}},
        {{"--help=x"}, ParseResult::kUsageError, "option '--help' takes no value", {}},
        {{"--siz"}, ParseResult::kUsageError, "--size needs a value", {}},
        // Only long options are abbreviated, and "--" alone names none of them.
        {{"-y"}, ParseResult::kUsageError, "unknown option -y", {}},
        {{"--=x"}, ParseResult::kUsageError, "unknown option --=x", {}},
        {{"--x\x1b"}, ParseResult::kUsageError, "unknown option --x\\x1B", {}},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.args);
        EXPECT_EQ(parsed.result, c.result) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.seen, c.seen) << ::testing::PrintToString(c.args);
    }
}
