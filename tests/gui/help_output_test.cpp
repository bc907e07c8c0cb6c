/*
 * Runs the built program through the shell with its standard output on a device that refuses
 * writes, and checks that the failure reaches both the exit status and standard error.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

// The window's exit status for arguments, its standard output at target, its standard error
// in dir/err.txt.
int RunWithOutput(const test_support::TempDir& dir, const std::string& args,
                  const std::string& target) {
    // The outer redirection also catches what the inner shell reports. The inner command is
    // single-quoted, so args and target must hold no single quote.
    const std::string command = "sh -c 'XDG_CONFIG_HOME=" + dir.Path() +
                                " XDG_DATA_HOME=" + dir.Path() + " " KESTRUP_PATH " " + args +
                                " >" + target + "' 2>" + (dir / "err.txt");
    const int status = std::system(command.c_str());
    // system returns a wait status, in which exit code 1 is not the number 1, so it is unpacked
    // first.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(KestrupHelpOutput, AnAnswerThatCannotBeWrittenIsAnError) {
    test_support::TempDir dir;
    for (const char* args : {"--help", "--version"}) {
        EXPECT_EQ(RunWithOutput(dir, args, "/dev/full"), 1) << args;
        // Read before the next run, which truncates err.txt.
        const std::string err = test_support::ReadFile(dir / "err.txt");
        EXPECT_NE(err.find("kestrup: write error"), std::string::npos) << args << "\n" << err;
        // The same arguments succeed on a device that accepts writes, so the 1 above comes from
        // the output.
        EXPECT_EQ(RunWithOutput(dir, args, "/dev/null"), 0) << args;
    }
}
