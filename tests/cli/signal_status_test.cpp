#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Shell;
using test_support::Exists;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// A cut stopped by a signal in the background of a shell script (where bash has SIGINT
// ignored) is wound down as usual and then ends by that signal, so the shell sees 128 + its
// number and a loop over files can stop; "cancelled" or "terminated" is still said.
TEST(CliSignalStatus, TheShellSeesTheSignalThatStoppedTheRun) {
    const struct {
        const char* signal;
        const char* status;
        const char* said;
    } cases[] = {
        {"INT", "130\n", ": 2 pieces, cancelled"},
        {"TERM", "143\n", ": 1 piece, terminated"},
        {"HUP", "129\n", ": 1 piece, terminated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const TempDir dir;
        WriteFile(dir / "m.avi", Pattern(3 * (200 << 10)));
        // The second piece's first write waits (tests/support/write_interposer.cpp) until the
        // signal has been taken, so the run cannot end before it. AddressSanitizer's runtime then
        // comes second, which it accepts when told.
        WriteFile(dir / "run.sh",
                  std::string("KESTRUP_TEST_WRITE_RULE='m.001|0|hold:") + dir.Path() +
                      "' LD_PRELOAD='" KESTRUP_WRITE_INTERPOSER_PATH
                      "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" " KESTRUP_CLI_PATH
                      " cut --jobs 1 --size 200K m.avi 2>err.txt &\n"
                      "until [ -e held ]; do sleep 0.05; done\n"
                      "kill -" +
                      c.signal +
                      " $!\n"
                      "until grep -q 'kestrup-cli: [ct]' err.txt; do sleep 0.05; done\n"
                      "touch release\n"
                      "wait $!\n"
                      "echo $? >status.txt\n");
        ASSERT_EQ(Shell(dir.Path(), "timeout 60 bash run.sh"), 0) << ReadFile(dir / "out.txt");
        EXPECT_EQ(ReadFile(dir / "status.txt"), c.status);
        EXPECT_TRUE(Contains(ReadFile(dir / "err.txt"), c.said)) << ReadFile(dir / "err.txt");
        EXPECT_FALSE(Exists(dir / "m.kpl"));
    }
}
