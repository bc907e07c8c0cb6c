#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Shell;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// A run killed outright while a piece is half written (into a file without a name, which
// vanishes with the process) leaves only the pieces before it: no hidden file for the next run
// to clear, and no piece of that name.
TEST(CliUnnamedPiece, AKillInTheMiddleOfAPieceLeavesNothingOfIt) {
    const TempDir dir;
    WriteFile(dir / "half", Pattern(1500));
    // The stream gives one piece and a half, then waits: the second piece is open, unnamed,
    // when the kill comes (seen in the process's descriptors).
    WriteFile(dir / "run.sh",
              "mkfifo in\n"
              "(cat half; exec sleep 60) >in &\n"
              "feeder=$!\n" KESTRUP_CLI_PATH
              " cut --yes -q --size 1000 --name m - <in 2>err.txt &\n"
              "cli=$!\n"
              "for i in $(seq 1000); do\n"
              "  ls -l /proc/$cli/fd 2>/dev/null | grep -q \"$PWD/#\" && break\n"
              "  sleep 0.01\n"
              "done\n"
              "ls -l /proc/$cli/fd | grep -q \"$PWD/#\" || echo 'no unnamed piece seen' >>out.txt\n"
              "kill -KILL $cli\n"
              "wait $cli\n"
              "kill $feeder\n"
              "rm in\n");
    ASSERT_EQ(Shell(dir.Path(), "timeout 60 bash run.sh"), 0) << ReadFile(dir / "out.txt");
    EXPECT_EQ(ReadFile(dir / "out.txt").find("no unnamed piece seen"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // The set's lock stays, as after any run.
    EXPECT_EQ(names, (std::vector<std::string>{".m.kpl.lock", "err.txt", "half", "m.000", "out.txt",
                                               "run.sh"}));
    EXPECT_EQ(ReadFile(dir / "m.000"), Pattern(1500).substr(0, 1000));
}
