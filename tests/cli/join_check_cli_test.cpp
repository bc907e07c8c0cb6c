/*
 * Runs the program on a cut set with one damaged byte and checks what the join does about it. Each
 * test cuts the same 50000 bytes with CutF, changes a byte of one piece with Flip, joins, and
 * compares the messages, the exit status and the joined file with the source. What the cut left
 * beside the pieces decides the outcome: recovery data allows a repair, a checksum file only shows
 * the damage. The joins write into the folder j because the source f still lies beside the pieces.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::CliProcess;
using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// As a user flips one: printf '\xff' | dd of=PIECE bs=1 seek=AT conv=notrunc.
void Flip(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    // A byte that is already 0xFF becomes 0, so the file changes whatever the random data holds.
    // The position must lie inside the file: the last piece, f.006, has 50000 - 6 * 8000 = 2000
    // bytes, so 1999 is its last one.
    bytes[at] = '\xff' == bytes[at] ? '\0' : '\xff';
    WriteFile(path, bytes);
}

// f of 50000 random bytes, cut by 8000 with the cut options given: f.000 to f.006 and f.kpl.
std::string CutF(const TempDir& dir, std::vector<std::string> options) {
    const std::string bytes = RandomBytes(50000, 3);
    WriteFile(dir / "f", bytes);
    std::vector<std::string> args = {"cut", "--size", "8000"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir / "f");
    const Result r = RunCli(dir, args);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a string.
    EXPECT_EQ(r.status, 0) << r.err;
    return bytes;
}

}  // namespace

TEST(CliJoinCheck, ADamagedPieceIsRebuiltWithYesOrJoinedAsItIsAndSaid) {
    TempDir dir;
    const std::string bytes = CutF(dir, {"--recovery", "20%"});
    Flip(dir / "f.003", 100);
    const std::string damaged = ReadFile(dir / "f.003");

    // Without a terminal and without --yes: joined as it is, which the run says and its
    // status tells.
    Result r = RunCli(dir, {"join", "--out", "j", dir / "f.kpl"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, (dir / "f.003") + ": does not match f.par2")) << r.err;
    EXPECT_TRUE(Contains(r.err, "1 damaged, repairable")) << r.err;
    EXPECT_TRUE(Contains(r.err, "-> Join")) << r.err;
    // All pieces are counted as joined, but the outcome must not read "completed", and the status
    // is 1.
    EXPECT_TRUE(Contains(r.err, "7 of 7 pieces joined, joined as it is, with damaged pieces"))
        << r.err;
    EXPECT_FALSE(Contains(r.err, "completed")) << r.err;
    // Joining as it is leaves the piece on disk untouched, so the second run below starts from the
    // same damage.
    EXPECT_EQ(ReadFile(dir / "f.003"), damaged);
    std::string expected = bytes;
    // Only the flipped byte may differ, at offset 24100 of the joined file.
    expected[3 * 8000 + 100] = damaged[100];
    EXPECT_EQ(ReadFile(dir / "j/f"), expected);

    // Here --yes answers two things: the file j/f of the first run may be replaced, and the piece
    // is to be repaired.
    r = RunCli(dir, {"join", "--yes", "--out", "j", dir / "f.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "-> Repair")) << r.err;
    EXPECT_TRUE(Contains(r.err, (dir / "f.003") + ": rebuilt")) << r.err;
    EXPECT_TRUE(Contains(r.err, "7 of 7 pieces joined, completed")) << r.err;
    EXPECT_EQ(ReadFile(dir / "j/f"), bytes);
    // The repair is written back into the piece itself, not just into the joined file.
    EXPECT_EQ(ReadFile(dir / "f.003"), bytes.substr(3 * 8000, 8000));
}

TEST(CliJoinCheck, OnATerminalRepairIsTypedAndTheJoinedFileIsTheSource) {
    TempDir dir;
    const std::string bytes = CutF(dir, {"--recovery", "20%"});
    Flip(dir / "f.006", 1999);
    CliProcess process(dir, {"join", "--out", "j", dir / "f.kpl"}, cli_test::Launch::OnTerminal());
    // The answer is typed once the question is there, and it chooses the repair without --yes.
    ASSERT_TRUE(process.WaitForErr("[r]epair/[j]oin as it is")) << process.Err();
    process.Type("r\n");
    EXPECT_EQ(process.Wait(), 0) << process.Err();
    EXPECT_TRUE(Contains(process.Err(), "7 of 7 pieces joined, completed")) << process.Err();
    EXPECT_EQ(ReadFile(dir / "j/f"), bytes);
}

TEST(CliJoinCheck, WithOnlyAChecksumFileADamagedPieceFailsTheJoinNamingIt) {
    TempDir dir;
    CutF(dir, {"--checksum"});
    Flip(dir / "f.005", 7);
    // A checksum can tell that the piece is wrong but not restore it, so --yes has nothing to
    // repair with: the pieces are still joined, and the run fails.
    const Result r = RunCli(dir, {"join", "--yes", "--out", "j", dir / "f.kpl"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, (dir / "f.005") + ": does not match f.sha256")) << r.err;
    EXPECT_TRUE(Contains(r.err, "7 of 7 pieces joined, failed")) << r.err;
    EXPECT_FALSE(Contains(r.err, "completed")) << r.err;
}

TEST(CliJoinCheck, ASetProtectedByPar2CreateIsCheckedAndRepairedTheSameWay) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const std::string bytes = CutF(dir, {});
    // par2 on one thread: its OpenMP threads spin on a loaded machine.
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 create -r20 -n2 f.par2 f.0*"), 0)
        << ReadFile(dir / "out.txt");
    Flip(dir / "f.002", 4321);
    const Result r = RunCli(dir, {"join", "--yes", "--out", "j", dir / "f.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, (dir / "f.002") + ": does not match f.par2")) << r.err;
    EXPECT_TRUE(Contains(r.err, (dir / "f.002") + ": rebuilt")) << r.err;
    EXPECT_EQ(ReadFile(dir / "j/f"), bytes);
    // par2 itself confirms that the rebuilt piece matches the recovery set it created.
    EXPECT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify f.par2"), 0)
        << ReadFile(dir / "out.txt");
}
