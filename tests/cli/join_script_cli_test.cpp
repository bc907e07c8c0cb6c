#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::ProgramResult;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// A name the script must quote: its text holds it in four places.
const std::string kSource = "it's a $movie.avi";
const std::string kScript = "it's a $movie.join.sh";

// kSource of 50000 bytes in dir, cut by size with the options given.
std::string Cut(const TempDir& dir, const std::string& size, std::vector<std::string> options) {
    const std::string bytes = RandomBytes(50000, 5);
    WriteFile(dir / kSource, bytes);
    std::vector<std::string> args = {"cut", "--size", size, "--yes"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir / kSource);
    const Result r = RunCli(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return bytes;
}

// The script in folder run by dash in a new folder: what it joined, or "" when it failed.
std::string JoinedByScript(const std::string& folder) {
    const TempDir out;
    const ProgramResult r = RunProgram({"dash", folder + "/" + kScript}, out.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    return Exists(out / kSource) ? ReadFile(out / kSource) : std::string();
}

}  // namespace

TEST(CliJoinScript, ACutWithJoinScriptLeavesAScriptThatJoinsItsPiecesAndNoneWithout) {
    TempDir dir;
    const std::string bytes = Cut(dir, "8000", {"--checksum", "--join-script"});
    EXPECT_EQ(JoinedByScript(dir.Path()), bytes);

    TempDir without;
    Cut(without, "8000", {"--checksum"});
    EXPECT_FALSE(Exists(without / kScript));
}

TEST(CliJoinScript, TheSameSetGivesTheSameScriptWhereverAndWheneverItIsCut) {
    TempDir first;
    Cut(first, "8000", {"--join-script"});
    const std::string script = ReadFile(first / kScript);
    // Again in place, over its own pieces.
    Cut(first, "8000", {"--join-script"});
    EXPECT_EQ(ReadFile(first / kScript), script);
    // From another folder, into an output folder of its own.
    TempDir second;
    Cut(second, "8000", {"--join-script", "--out", "pieces"});
    EXPECT_EQ(ReadFile(second / ("pieces/" + kScript)), script);
    EXPECT_EQ(script.find(first.Path()), std::string::npos);
    EXPECT_EQ(script.find(second.Path()), std::string::npos);
}

TEST(CliJoinScript, AReCutTakesTheEarlierScriptAwayWithItsSet) {
    TempDir dir;
    Cut(dir, "8000", {"--join-script"});
    ASSERT_TRUE(Exists(dir / kScript));
    // What a killed run left under a temporary name goes too.
    WriteFile(dir / ("." + kScript + ".999999-0"), "half");

    // Cut again by another size and without the script: none describes the new pieces.
    Cut(dir, "20000", {});
    EXPECT_FALSE(Exists(dir / kScript));
    EXPECT_FALSE(Exists(dir / ("." + kScript + ".999999-0")));
    EXPECT_TRUE(Exists(dir / "it's a $movie.002"));
    EXPECT_FALSE(Exists(dir / "it's a $movie.003"));

    // With it again: the new sizes, which join.
    const std::string bytes = Cut(dir, "30000", {"--join-script"});
    EXPECT_EQ(JoinedByScript(dir.Path()), bytes);
}

TEST(CliJoinScript, AScriptThatCannotBeWrittenIsSaidAndThePiecesKeepTheirLog) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / kScript).c_str(), 0755), 0);
    WriteFile(dir / kSource, RandomBytes(5000, 1));
    const Result r = RunCli(dir, {"cut", "--size", "2000", "--join-script", dir / kSource});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "cannot write the join script '" + (dir / kScript) + "'")) << r.err;
    EXPECT_TRUE(Exists(dir / "it's a $movie.kpl"));
}
