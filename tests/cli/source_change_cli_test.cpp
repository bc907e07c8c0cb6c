#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::CliProcess;
using cli_test::Contains;
using cli_test::Launch;
using test_support::Exists;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr std::size_t kPiece = 4096;

// A source written to while it is cut (held in the write of one piece), before or after the
// piece under way, or cut short: the run fails saying so, keeps the whole pieces before, and
// leaves nothing (log, checksums, recovery data) that would vouch for a set of mixed bytes. A
// shortened source is told as such, never as a piece that cannot be written, nor a crash.
TEST(CliSourceChange, ASourceChangedWhileCutFailsTheRunAndBlessesNothing) {
    const struct Case {
        const char* label;
        const char* heldPiece;
        off_t writeAt;  // -1: truncated to shortenTo instead
        off_t shortenTo;
        const char* told;
        std::size_t kept;  // the first pieces left whole
    } cases[] = {
        {"overwritten where it was cut", "chg.002", 10, 0, "changed while it was cut", 3},
        {"overwritten ahead of the cut", "chg.002", 3 * kPiece + 10, 0, "changed while it was cut",
         3},
        {"overwritten as its last piece is cut", "chg.003", 10, 0, "changed while it was cut", 4},
        {"shortened within the piece under way", "chg.002", -1, 2 * kPiece + 100,
         "became shorter while it was cut", 2},
        {"shortened before the piece under way", "chg.002", -1, kPiece + 100,
         "became shorter while it was cut", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string bytes = Pattern(4 * kPiece, 3);
        const std::string source = dir / "chg.bin";
        WriteFile(source, bytes);
        // Long ago: the write below cannot fall in the same tick of the clock.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), old, 0), 0);

        const cli_test::WriteHold hold(dir.Path());
        CliProcess process(
            dir, {"cut", "--size", "4K", "--jobs", "1", "--checksum", "--recovery", "10%", source},
            Launch::HoldingWrite(c.heldPiece, 0, hold));
        ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
        if (c.writeAt >= 0) {
            const int fd = ::open(source.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, "CHANGED", 7, c.writeAt), 7);
            ::close(fd);
        } else {
            ASSERT_EQ(::truncate(source.c_str(), c.shortenTo), 0);
        }
        hold.Release();
        EXPECT_EQ(process.Wait(), 1) << process.Err();
        EXPECT_TRUE(Contains(process.Err(), "the source '" + source + "' " + c.told))
            << process.Err();
        EXPECT_FALSE(Contains(process.Err(), "cannot write")) << process.Err();
        EXPECT_TRUE(Contains(process.Err(), "failed")) << process.Err();
        for (std::size_t n = 0; n < c.kept; ++n) {
            const std::string piece = dir / ("chg.00" + std::to_string(n));
            if (n + 1 < c.kept || c.writeAt < 0 || c.writeAt >= off_t((n + 1) * kPiece)) {
                EXPECT_EQ(ReadFile(piece), bytes.substr(n * kPiece, kPiece)) << piece;
            } else {
                // The piece under way when its bytes changed: whole, of one source or the other.
                EXPECT_EQ(ReadFile(piece).size(), kPiece) << piece;
            }
        }
        EXPECT_FALSE(Exists(dir / ("chg.00" + std::to_string(c.kept))));
        for (const char* blessing : {"chg.kpl", "chg.sha256", "chg.par2"}) {
            EXPECT_FALSE(Exists(dir / blessing)) << blessing;
        }
    }
}

}  // namespace
