#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
        if (!test_support::Exists(leadsTo)) WriteFile(leadsTo, "EARLIER");
        const std::string earlier = ReadFile(leadsTo);
        ASSERT_EQ(c.hardLink ? ::link(leadsTo.c_str(), (dir / c.output).c_str())
                             : ::symlink(leadsTo.c_str(), (dir / c.output).c_str()),
                  0);

        const Result cut = RunCli(
            dir, {"cut", "--size", "1K", "--checksum", "--yes", "--jobs", "1", dir / "m.avi"});
        EXPECT_EQ(cut.status, 0) << cut.err;
        const Result joined = RunCli(dir, {"join", "--yes", "--out", dir / "back", dir / "m.kpl"});
        EXPECT_EQ(joined.status, 0) << joined.err;
        EXPECT_TRUE(Contains(joined.err, "completed, matches m.sha256")) << joined.err;

        EXPECT_FALSE(std::filesystem::is_symlink(dir / c.output));
        EXPECT_EQ(std::filesystem::hard_link_count(dir / c.output), 1u);
        if (std::string(c.leadsTo) == "secret") {
            EXPECT_EQ(ReadFile(leadsTo), earlier);
        }
        EXPECT_EQ(ReadFile(dir / "back/m.avi"), bytes);
        EXPECT_EQ(ReadFile(dir / "m.000"), bytes.substr(0, 1024));
        EXPECT_EQ(Shell(dir.Path(), "sha256sum -c m.sha256"), 0) << ReadFile(dir / "out.txt");
    }
}
