#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Each job opens its source only for its run: thirty files are cut with twenty descriptors
// (`ulimit -n 20`), by the default pool of writers.
TEST(CliLimits, ManyFilesAreCutWithFewDescriptors) {
    TempDir dir;
    std::vector<std::string> args = {"cut", "--size", "1K"};
    for (int i = 0; i < 30; ++i) {
        const std::string file = dir / ("f" + std::to_string(i) + ".bin");
        WriteFile(file, Pattern(3000, static_cast<unsigned>(i)));
        args.push_back(file);
    }
    const Result r = RunCli(dir, args, Launch::Limited(RLIMIT_NOFILE, 20));
    EXPECT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 30; ++i) {
        const std::string stem = dir / ("f" + std::to_string(i));
        EXPECT_TRUE(Exists(stem + ".kpl")) << stem;
        EXPECT_EQ(ReadFile(stem + ".002"), Pattern(3000, static_cast<unsigned>(i)).substr(2048));
    }
}

// With no descriptor left for the source, the message says so, not that it cannot be opened.
TEST(CliLimits, NoDescriptorLeftIsSaidAsSuch) {
    TempDir dir;
    WriteFile(dir / "m.avi", Pattern(3000));
    const Result r =
        RunCli(dir, {"cut", "--size", "1K", dir / "m.avi"}, Launch::Limited(RLIMIT_NOFILE, 5));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(
        r.err, "kestrup-cli: cannot open '" + (dir / "m.avi") + "': Too many open files\n"))
        << r.err;
    EXPECT_FALSE(Exists(dir / "m.000"));
}
