#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::CliProcess;
using cli_test::Contains;
using test_support::TempDir;

// A log of count entries p.0000000, p.0000001... none of which is there: each is looked for,
// so that listing it takes seconds.
void WriteLongLog(const std::string& path, std::uint32_t count) {
    std::string bytes = "\x01x\xff\xff";
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(count >> shift);
    bytes.reserve(bytes.size() + std::size_t{count} * 10);
    char entry[16];
    for (std::uint32_t i = 0; i < count; ++i) {
        const int n = std::snprintf(entry + 1, sizeof entry - 1, "p.%07u", i);
        entry[0] = static_cast<char>(n);
        bytes.append(entry, static_cast<std::size_t>(n) + 1);
    }
    test_support::WriteFile(path, bytes);
}

// Ctrl+C or SIGTERM while a long log is listed ends the listing between two entries: the
// program exits at once (the bound is far beyond what it needs, and far below the listing's
// own length) by that signal, saying so, after whole lines only.
TEST(CliShow, ALongListingStopsAtCtrlCOrSigterm) {
    TempDir dir;
    const std::string log = dir / "long.kpl";
    WriteLongLog(log, 5000000);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        // A folder of its own for each run's output: the last run's is not this one's.
        TempDir run;
        CliProcess process(run, {"show", log});
        // Under way: lines are out.
        for (int i = 0; i < 6000 && process.OutSize() < 100000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(process.OutSize(), 100000U) << process.Err();
        process.Signal(signal);
        const std::optional<int> status = process.WaitFor(std::chrono::seconds(5));
        ASSERT_TRUE(status.has_value()) << "still listing 5 s after the signal";
        EXPECT_EQ(*status, 128 + signal);
        EXPECT_EQ(process.Err(), "kestrup-cli: " + log + ": interrupted\n");
        const std::string out = process.Out();
        EXPECT_TRUE(out.starts_with("target: x\nlog folder: " + dir.Path() + "/\n"))
            << out.substr(0, 200);
        EXPECT_TRUE(out.ends_with("\n"));
        EXPECT_FALSE(Contains(out, "total:"));
    }
}

}  // namespace
