#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Shell;
using test_support::ReadFile;
using test_support::TempDir;

// A source that is a device is refused by what it is, at once, and nothing is written beside
// it. A pipe or a FIFO is a stream (stream_test.cpp).
TEST(CliNotRegularSource, IsSaidToBeNoRegularFile) {
    const struct {
        const char* what;
        const char* command;  // run in the test's folder
        const char* shown;    // the source as the message names it
    } cases[] = {
        {"/dev/null", KESTRUP_CLI_PATH " cut /dev/null", "/dev/null"},
        {"/dev/zero", KESTRUP_CLI_PATH " cut --size 1 /dev/zero", "/dev/zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        // The timeout only keeps a fault from hanging the suite.
        EXPECT_EQ(Shell(dir.Path(), std::string("timeout 60 ") + c.command + " </dev/null"), 1);
        std::string shown = c.shown;
        if (shown.starts_with("@")) shown.replace(0, 1, dir.Path());
        EXPECT_EQ(ReadFile(dir / "out.txt"),
                  "kestrup-cli: cannot cut '" + shown +
                      "': it is not a regular file; use - to read a stream\n");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << "only the output";
    }
}
