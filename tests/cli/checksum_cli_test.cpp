/*
 * Runs the built program and holds its checksum files against the system's sha256sum, then damages
 * pieces, names or sums and reads what verify and join report. Most tests start from
 * CutWithChecksum, which leaves a source, three pieces, a log and a checksum file in a temporary
 * folder. Steps within a test build on the files that earlier steps left, so their order matters.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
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
using test_support::Exists;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// a.bin of 2500 bytes cut by 1K with --checksum: a.000 to a.002, a.kpl, a.sha256.
std::string CutWithChecksum(const TempDir& dir) {
    // 2500 bytes at 1K give pieces of 1024, 1024 and 452 bytes. The check below is EXPECT because
    // GoogleTest's ASSERT macros need a function that returns void.
    const std::string bytes = Pattern(2500, 9);
    WriteFile(dir / "a.bin", bytes);
    const Result r = RunCli(dir, {"cut", "--size", "1K", "--checksum", dir / "a.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    return bytes;
}

}  // namespace

TEST(CliChecksum, CutWritesWhatSha256sumWritesAndChecks) {
    TempDir dir;
    CutWithChecksum(dir);
    // The names stand in the order the program writes its lines, pieces first and the whole last,
    // since the files are compared byte for byte. Shell puts the output in out.txt, which the next
    // Shell call overwrites, so the comparison comes first.
    ASSERT_EQ(Shell(dir.Path(), "sha256sum a.000 a.001 a.002 a.bin"), 0);
    EXPECT_EQ(ReadFile(dir / "a.sha256"), ReadFile(dir / "out.txt"));
    EXPECT_EQ(Shell(dir.Path(), "sha256sum -c a.sha256"), 0) << ReadFile(dir / "out.txt");

    // A name sha256sum escapes, cut into a folder of its own without a log file.
    TempDir odd;
    WriteFile(odd / "x\\y.bin", "abcdef");
    const Result r = RunCli(
        odd, {"cut", "--size", "4", "--checksum", "--no-log", "--out", "p", odd / "x\\y.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(odd / "p/x\\y.kpl"));
    // The checksum lines name files without a folder, so the source must lie beside its pieces in
    // p for sha256sum to find it there.
    std::filesystem::copy_file(odd / "x\\y.bin", odd / "p/x\\y.bin");
    ASSERT_EQ(Shell(odd / "p", "sha256sum 'x\\y.000' 'x\\y.001' 'x\\y.bin'"), 0);
    EXPECT_EQ(ReadFile(odd / "p/x\\y.sha256"), ReadFile(odd / "p/out.txt"));
    EXPECT_EQ(Shell(odd / "p", "sha256sum -c 'x\\y.sha256'"), 0) << ReadFile(odd / "p/out.txt");
}

TEST(CliChecksum, VerifyNamesEachBadOrMissingPieceThenTheWhole) {
    TempDir dir;
    CutWithChecksum(dir);
    Result r = RunCli(dir, {"verify", dir / "a.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.bin (3 pieces): OK\n");

    // The first piece keeps its length of 1024 bytes, so its content alone gives it away.
    WriteFile(dir / "a.000", std::string(1024, 'x'));   // corrupted
    std::filesystem::resize_file(dir / "a.001", 1000);  // truncated
    std::filesystem::remove(dir / "a.002");             // removed
    r = RunCli(dir, {"verify", dir / "a.kpl"});
    EXPECT_EQ(r.status, 1);
    // The report goes to standard output in piece order, and one bad piece does not stop the check
    // of the next. The whole gets no verdict of its own, because it cannot be put together without
    // a.002.
    EXPECT_EQ(r.out, (dir / "a.000") + ": FAILED: does not match its checksum\n" + (dir / "a.001") +
                         ": FAILED: does not match its checksum\n" + (dir / "a.002") +
                         ": FAILED: missing or cannot be read\n" +
                         "a.bin (3 pieces): not checked: a piece is missing\n");
}

TEST(CliChecksum, VerifyReportsAChecksumFileThatIsMissingOrDoesNotParse) {
    TempDir dir;
    CutWithChecksum(dir);
    const std::string good = ReadFile(dir / "a.sha256");
    WriteFile(dir / "a.sha256", good.substr(0, good.find('\n') + 1) + "garbage\n");
    Result r = RunCli(dir, {"verify", dir / "a.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, (dir / "a.sha256") + ":2: not a line of sha256sum's format"))
        << r.err;
    std::filesystem::remove(dir / "a.sha256");
    r = RunCli(dir, {"verify", dir / "a.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, (dir / "a.sha256") + ": no checksum file")) << r.err;
}

TEST(CliChecksum, JoinChecksTheJoinedFileAndKeepsOneThatDoesNotMatch) {
    TempDir dir;
    const std::string bytes = CutWithChecksum(dir);
    // With the source moved away, the join can write a.bin without a question about replacing it.
    std::filesystem::rename(dir / "a.bin", dir / "source.bin");
    Result r = RunCli(dir, {"join", dir / "a.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "a.bin: 3 of 3 pieces joined, completed, matches a.sha256"))
        << r.err;

    // Without its log file, by the one line that names no piece.
    r = RunCli(dir, {"join", dir / "a.001"});
    // Started from a piece, the join has no log to give it the extension, so the joined file is
    // "a".
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "/a: 3 of 3 pieces joined, completed, matches a.sha256")) << r.err;
    EXPECT_EQ(ReadFile(dir / "a"), bytes);

    // Every piece as its line says, the whole not as its own does.
    const std::string sums = ReadFile(dir / "a.sha256");
    // The search starts before the final line feed and so finds the one that ends the line before
    // the last; one further is where the whole file's line begins. Its first 64 characters are the
    // hexadecimal digest, replaced below while the name stays.
    const std::size_t whole = sums.rfind('\n', sums.size() - 2) + 1;
    WriteFile(dir / "a.sha256",
              sums.substr(0, whole) + std::string(64, '0') + sums.substr(whole + 64));
    // From here on a.bin exists from the first join, so --yes is needed to replace it.
    r = RunCli(dir, {"join", "--yes", dir / "a.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "completed, DOES NOT MATCH a.sha256 (the joined file is kept)"))
        << r.err;
    EXPECT_EQ(ReadFile(dir / "a.bin"), bytes);

    // A piece not as its line says is named, and the join fails there.
    WriteFile(dir / "a.sha256", sums);
    WriteFile(dir / "a.001", std::string(1024, 'x'));
    r = RunCli(dir, {"join", "--yes", dir / "a.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, (dir / "a.001") + ": does not match a.sha256")) << r.err;
    EXPECT_TRUE(Contains(r.err, "3 of 3 pieces joined, failed\n")) << r.err;
    // The bad piece has the right length and is still written, so a failed join leaves a file of
    // full size.
    EXPECT_EQ(ReadFile(dir / "a.bin").size(), bytes.size());

    // a.001 is still the corrupted piece, but without a readable checksum file nothing reveals it:
    // the join completes, claims no match, and the exit status alone turns to 1.
    WriteFile(dir / "a.sha256", "not a checksum\n");
    r = RunCli(dir, {"join", "--yes", dir / "a.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, (dir / "a.sha256") + ":1: not a line of sha256sum's format"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "3 of 3 pieces joined, completed\n")) << r.err;
}
