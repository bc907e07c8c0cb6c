/*
 * Runs cut and join as a user would, in temporary folders where an output's name is already taken,
 * either by a link or by another run that is still writing. The outcome is judged by exit status,
 * by messages and by the bytes left on disk. The link cases go through a whole round, a cut and
 * then a join of its pieces into another folder, so a fault in either step shows in the final
 * comparison. The lock cases stop a first process in the middle of a write, start a second on
 * overlapping files, then let the first finish.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// A link or another name of a file standing where an output goes counts as an existing file:
// Yes replaces the name, and the file it leads to keeps its bytes. Every set left behind
// checks out with sha256sum and joins back whole.
TEST(CliOutputNames, ALinkOrAHardLinkWhereAnOutputGoesIsReplacedNotWrittenThrough) {
    const struct {
        const char* output;
        const char* leadsTo;  // "secret": the file outside; else a name beside the output
        bool hardLink;
    } cases[] = {
        {"m.001", "secret", false},     {"m.001", "secret", true},
        {"m.002", "m.000", false},      {"m.kpl", "secret", false},
        {"m.kpl", "secret", true},      {"m.sha256", "secret", false},
        {"m.sha256", "secret", true},   {"back/m.avi", "secret", false},
        {"back/m.avi", "secret", true}, {"back/m.avi", "m.000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " -> " + c.leadsTo + (c.hardLink ? " (hard)" : ""));
        TempDir dir;
        TempDir outside;
        WriteFile(outside / "secret", "SECRET");
        const std::string bytes = Pattern(3000);
        WriteFile(dir / "m.avi", bytes);
        std::filesystem::create_directory(dir / "back");
        const std::string leadsTo =
            std::string(c.leadsTo) == "secret" ? outside / "secret" : dir / c.leadsTo;
        // A link to m.000 has no target yet, so one is made here; the cut then finds both names
        // taken.
        if (!test_support::Exists(leadsTo)) WriteFile(leadsTo, "EARLIER");
        const std::string earlier = ReadFile(leadsTo);
        ASSERT_EQ(c.hardLink ? ::link(leadsTo.c_str(), (dir / c.output).c_str())
                             : ::symlink(leadsTo.c_str(), (dir / c.output).c_str()),
                  0);

        // At 1K the 3000 bytes make pieces of 1024, 1024 and 952 bytes, m.000 to m.002, so the
        // links in the table stand at real output names.
        const Result cut = RunCli(
            dir, {"cut", "--size", "1K", "--checksum", "--yes", "--jobs", "1", dir / "m.avi"});
        EXPECT_EQ(cut.status, 0) << cut.err;
        const Result joined = RunCli(dir, {"join", "--yes", "--out", dir / "back", dir / "m.kpl"});
        EXPECT_EQ(joined.status, 0) << joined.err;
        EXPECT_TRUE(Contains(joined.err, "completed, matches m.sha256")) << joined.err;

        // The symlink test comes first because hard_link_count follows symlinks. A count of 2
        // would mean the output still shares its bytes with the file outside.
        EXPECT_FALSE(std::filesystem::is_symlink(dir / c.output));
        EXPECT_EQ(std::filesystem::hard_link_count(dir / c.output), 1u);
        // When the link leads to m.000 the target is itself an output, which the cut rightly
        // replaces, so only the outside file must stay as it was.
        if (std::string(c.leadsTo) == "secret") {
            EXPECT_EQ(ReadFile(leadsTo), earlier);
        }
        EXPECT_EQ(ReadFile(dir / "back/m.avi"), bytes);
        // Shows writing through a link inside the set: m.002 followed to m.000 would leave the
        // last 952 bytes here, and back/m.avi followed to it would leave the joined file.
        EXPECT_EQ(ReadFile(dir / "m.000"), bytes.substr(0, 1024));
        EXPECT_EQ(Shell(dir.Path(), "sha256sum -c m.sha256"), 0) << ReadFile(dir / "out.txt");
    }
}

// A second run on the outputs of one under way (the same pieces or the same joined file) is
// told at once, by name, writes nothing and exits 1; the first one ends as if alone.
TEST(CliLock, ASecondRunOnTheSameOutputsIsRefusedAtOnce) {
    const std::vector<std::string> cut = {"cut", "--size", "100K", "--yes", "m.avi"};
    const std::vector<std::string> join = {"join", "--yes", "--out", "back", "m.kpl"};
    const struct {
        const char* label;
        std::vector<std::string> first;
        const char* held;  // the file the first one is writing
        std::vector<std::string> second;
        // The end of the path the refusal must quote. It can differ from the held file: a cut
        // stopped at m.001 also keeps m.000 in use.
        const char* named;
    } cases[] = {
        {"two cuts of one source", cut, "m.001", cut, "/m.000"},
        {"two joins into one file", join, "m.avi", join, "/back/m.avi"},
        {"a join of pieces being cut",
         {"cut", "--size", "100K", "--out", "fresh", "m.avi"},
         "m.001",
         {"join", "--out", "other", "fresh/m.000"},
         "/fresh/m.000"},
        {"a cut of pieces being joined", join, "m.avi", cut, "/m.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::size_t kPiece = 100 << 10;
        const std::string bytes = Pattern(3 * kPiece);
        WriteFile(dir / "m.avi", bytes);
        // Leaves m.kpl and three pieces for the joins to read, and makes the later cuts in this
        // folder meet existing outputs, hence their --yes.
        ASSERT_EQ(RunCli(dir, cut, cli_test::Launch::In(dir.Path())).status, 0);
        std::filesystem::create_directory(dir / "back");
        std::filesystem::create_directory(dir / "other");

        const cli_test::WriteHold hold(dir / "other");
        cli_test::Launch holding = cli_test::Launch::HoldingWrite(c.held, 0, hold);
        holding.workingDir = dir.Path();
        cli_test::CliProcess first(dir, c.first, holding);
        // Without this wait the second run could start before the first has reached its outputs,
        // and would not be refused.
        ASSERT_TRUE(hold.WaitUntilHeld()) << first.Err();
        TempDir second;
        // Shares the first run's working folder, so the relative names in both command lines mean
        // the same files.
        const Result refused = RunCli(second, c.second, cli_test::Launch::In(dir.Path()));
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_TRUE(
            Contains(refused.err, c.named + std::string("' is in use by another cut or join")))
            << refused.err;
        // Released only after the second run has returned: had that run waited for the first
        // instead of giving up, neither would end.
        hold.Release();
        EXPECT_EQ(first.Wait(), 0) << first.Err();

        // Holds in all cases, since a repeated cut of the same source at the same size gives the
        // same three pieces.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ReadFile(dir / ("m.00" + std::to_string(i))),
                      bytes.substr(i * kPiece, kPiece));
        }
        EXPECT_FALSE(test_support::Exists(dir / "m.003"));
        if (c.first == join) {
            EXPECT_EQ(ReadFile(dir / "back/m.avi"), bytes);
        }
        EXPECT_FALSE(test_support::Exists(dir / "other/m.avi"));
        // Looks at the top folder only, for hidden files that either run might leave behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        }
    }
}
