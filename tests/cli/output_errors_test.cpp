#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The program run by a shell with its standard output at target; its standard error is kept
// in dir/out.txt.
int RunWithOutput(const TempDir& dir, const std::string& args, const std::string& target) {
    return Shell(dir.Path(), "sh -c '" KESTRUP_CLI_PATH " " + args + " >" + target + "'");
}

}  // namespace

TEST(CliOutputErrors, OutputThatCannotBeWrittenIsAnError) {
    TempDir dir;
    WriteFile(dir / "a.bin", test_support::Pattern(5000, 7));
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "1K", "--checksum", dir / "a.bin"}).status, 0);
    for (const char* args : {"--help", "--version", "show a.kpl", "verify a.kpl"}) {
        EXPECT_EQ(RunWithOutput(dir, args, "/dev/full"), 1) << args;
        const std::string err = ReadFile(dir / "out.txt");
        EXPECT_TRUE(Contains(err, "kestrup-cli: write error: No space left on device\n"))
            << args << "\n"
            << err;
        // Said once, by the exit path, not by each failed write.
        EXPECT_EQ(err.find("write error"), err.rfind("write error")) << args << "\n" << err;

        EXPECT_EQ(RunWithOutput(dir, args, "/dev/null"), 0) << args;
        EXPECT_FALSE(Contains(ReadFile(dir / "out.txt"), "write error")) << args;
    }
}

TEST(CliOutputErrors, AClosedOutputIsAnErrorOnlyWhenWrittenTo) {
    TempDir dir;
    WriteFile(dir / "a.bin", "some bytes");
    // The cut writes nothing to standard output: closed, it is not missed.
    EXPECT_EQ(RunWithOutput(dir, "cut a.bin", "&-"), 0) << ReadFile(dir / "out.txt");
    EXPECT_EQ(RunWithOutput(dir, "--help", "&-"), 1);
    EXPECT_TRUE(Contains(ReadFile(dir / "out.txt"), "kestrup-cli: write error: Bad file"));
}
