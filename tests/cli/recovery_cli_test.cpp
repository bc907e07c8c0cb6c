#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The exit status of a shell command run in folder, its output in folder/out.txt.
// par2 runs on one thread: its OpenMP threads spin, and on a loaded machine a set that takes
// it a fraction of a second on one took over a minute on all.
int Shell(const std::string& folder, const std::string& command) {
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >out.txt 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Piece(int n) {
    return std::string("m.") + (n < 10 ? "00" : "0") + std::to_string(n);
}

// m.bin of 20 pieces of 4000 bytes (the last 1000), cut with 10 % recovery data: 40 slices,
// 4 recovery blocks, so any two pieces may be lost.
std::string CutWithRecovery(const TempDir& dir) {
    const std::string bytes = RandomBytes(77000, 5);
    WriteFile(dir / "m.bin", bytes);
    const Result r =
        RunCli(dir, {"cut", "--size", "4000", "--recovery", "10%", "--checksum", dir / "m.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "m.par2: recovery data, 4 volumes")) << r.err;
    return bytes;
}

void Flip(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
    WriteFile(path, bytes);
}

}  // namespace

TEST(CliRecovery, Par2VerifiesACutSetAndRepairsWhatItProtects) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const std::string bytes = CutWithRecovery(dir);
    EXPECT_TRUE(Exists(dir / "m.vol000+01.par2"));
    EXPECT_TRUE(Exists(dir / "m.vol003+01.par2"));
    // Too small for a copy of the index each, the volumes share two copies of it beside their
    // blocks (2000 bytes and a header of 68 each), and a creator packet each.
    std::size_t volumes = 0;
    for (int v = 0; v < 4; ++v) {
        volumes += ReadFile(dir / ("m.vol00" + std::to_string(v) + "+01.par2")).size();
    }
    EXPECT_LE(volumes, 4 * (2000 + 68 + 100) + 3 * ReadFile(dir / "m.par2").size());
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2"), 0)
        << ReadFile(dir / "out.txt");

    // One piece deleted, one cut short: four slices, all four blocks.
    unlink((dir / Piece(3)).c_str());
    WriteFile(dir / Piece(19), ReadFile(dir / Piece(19)).substr(0, 10));
    EXPECT_NE(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2"), 0);
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 repair m.par2"), 0)
        << ReadFile(dir / "out.txt");
    ASSERT_EQ(Shell(dir.Path(), "sha256sum -c m.sha256"), 0) << ReadFile(dir / "out.txt");

    // Bytes flipped in four pieces, one slice each.
    for (const int n : {0, 7, 8, 15}) Flip(dir / Piece(n), n * 100);
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 repair m.par2"), 0)
        << ReadFile(dir / "out.txt");
    EXPECT_EQ(Shell(dir.Path(), "sha256sum -c m.sha256"), 0) << ReadFile(dir / "out.txt");
}

TEST(CliRecovery, RepairRebuildsWhatIsLostOrTellsHowManyBlocksItLacks) {
    TempDir dir;
    CutWithRecovery(dir);
    Result r = RunCli(dir, {"verify", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "m.bin (20 pieces): intact, 4 recovery blocks")) << r.out;

    unlink((dir / Piece(4)).c_str());
    Flip(dir / Piece(11), 3999);
    r = RunCli(dir, {"verify", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.out, Piece(4) + ": missing")) << r.out;
    EXPECT_TRUE(Contains(r.out, Piece(11) + ": damaged (1 of 2 blocks intact)")) << r.out;
    EXPECT_TRUE(Contains(r.out,
                         "m.bin (20 pieces): 1 missing, 1 damaged, repairable with 3 of 4 "
                         "recovery blocks"))
        << r.out;

    r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, Piece(4) + ": rebuilt")) << r.out;
    EXPECT_TRUE(Contains(r.out, Piece(11) + ": rebuilt")) << r.out;
    ASSERT_EQ(Shell(dir.Path(), "sha256sum -c m.sha256"), 0) << ReadFile(dir / "out.txt");
    // A whole set is left as it is, named by the file given.
    r = RunCli(dir, {"repair", dir / "m.par2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "m.par2 (20 pieces): intact")) << r.out;

    // Three pieces lost (six slices) and one volume gone: three blocks, three more needed.
    for (const int n : {1, 2, 3}) unlink((dir / Piece(n)).c_str());
    unlink((dir / "m.vol002+01.par2").c_str());
    r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.out,
                         "3 missing, not repairable: 6 blocks are lost and 3 recovery "
                         "blocks are there; 3 more needed"))
        << r.out;
    EXPECT_FALSE(Exists(dir / Piece(1)));

    // More recovery blocks than the set has slices: as many as it has (every piece may go).
    WriteFile(dir / "s.bin", RandomBytes(9000, 3));
    r = RunCli(dir, {"cut", "--size", "4000", "--recovery-blocks", "32768", dir / "s.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "s.par2: recovery data, 5 volumes")) << r.err;

    r = RunCli(dir, {"repair", dir / "none.kpl"});
    EXPECT_EQ(r.status, 1);
    unlink((dir / "m.par2").c_str());
    for (const char* volume : {"m.vol000+01.par2", "m.vol001+01.par2", "m.vol003+01.par2"}) {
        unlink((dir / volume).c_str());
    }
    r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "m.kpl: no recovery data beside it")) << r.err;
}

TEST(CliRecovery, ASetProtectedByPar2IsRepaired) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const std::string bytes = RandomBytes(100000, 8);
    WriteFile(dir / "m.bin", bytes);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "5000", "--checksum", dir / "m.bin"}).status, 0);
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 create -r10 -n4 m.kpl.par2 m.0*"), 0)
        << ReadFile(dir / "out.txt");
    // par2 chose its own block size: 2000 blocks, ten per cent of them more than a piece.
    unlink((dir / Piece(2)).c_str());
    const Result r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, Piece(2) + ": rebuilt")) << r.out;
    EXPECT_EQ(Shell(dir.Path(), "sha256sum -c m.sha256"), 0) << ReadFile(dir / "out.txt");
    EXPECT_EQ(RunCli(dir, {"verify", dir / "m.kpl"}).status, 0);
}

TEST(CliRecovery, JoinOffersTheRepairAndJoinsTheRightBytes) {
    TempDir dir;
    const std::string bytes = CutWithRecovery(dir);
    unlink((dir / "m.bin").c_str());
    unlink((dir / Piece(6)).c_str());
    // Without a terminal and without --yes, the join goes on as it is and meets the gap.
    Result r = RunCli(dir, {"join", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "Rebuild the pieces before joining? -> Join")) << r.err;
    EXPECT_FALSE(Exists(dir / Piece(6)));

    r = RunCli(dir, {"join", "--yes", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "-> Repair")) << r.err;
    EXPECT_TRUE(Contains(r.err, Piece(6) + ": rebuilt")) << r.err;
    EXPECT_TRUE(Contains(r.err, "20 of 20 pieces joined, completed, matches m.sha256")) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.bin"), bytes);

    // Too little recovery data: no offer, the missing-piece question as before.
    for (const int n : {1, 2, 3}) unlink((dir / Piece(n)).c_str());
    r = RunCli(dir, {"join", "--yes", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(Contains(r.err, "Rebuild")) << r.err;
    EXPECT_TRUE(Contains(r.err, "not repairable")) << r.err;
}

TEST(CliRecovery, VerifyExitsTwoWhenTheLossIsBeyondTheRecoveryBlocks) {
    TempDir dir;
    WriteFile(dir / "m.bin", RandomBytes(12000, 9));
    ASSERT_EQ(
        RunCli(dir, {"cut", "--size", "4000", "--recovery-blocks", "1", dir / "m.bin"}).status, 0);
    unlink((dir / Piece(0)).c_str());
    const Result r = RunCli(dir, {"verify", dir / "m.kpl"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out,
                         "1 missing, not repairable: 2 blocks are lost and 1 recovery block is "
                         "there; 1 more needed"))
        << r.out;
}

// The index gone, a volume that carries its copy stands for it, in verify, repair and join.
TEST(CliRecovery, WithoutTheIndexTheVolumesStandForIt) {
    TempDir dir;
    const std::string bytes = RandomBytes(300000, 10);
    WriteFile(dir / "m.bin", bytes);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "100000", "--recovery", "50%", dir / "m.bin"}).status,
              0);
    const std::string lost = ReadFile(dir / Piece(1));
    unlink((dir / "m.par2").c_str());
    unlink((dir / Piece(1)).c_str());
    Result r = RunCli(dir, {"verify", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.out, "m.bin (3 pieces): 1 missing, repairable")) << r.out;
    r = RunCli(dir, {"repair", dir / "m.vol000+01.par2"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "m.vol000+01.par2 (3 pieces): 1 missing, repairable with"))
        << r.out;
    EXPECT_EQ(ReadFile(dir / Piece(1)), lost);
    unlink((dir / Piece(1)).c_str());
    unlink((dir / "m.bin").c_str());
    r = RunCli(dir, {"join", "--yes", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.bin"), bytes);
}

TEST(CliRecovery, RecoveryDataOfOtherFilesThanTheLogsPiecesIsNotUsed) {
    TempDir dir;
    CutWithRecovery(dir);
    // The log now names fewer pieces than the recovery data describes.
    WriteFile(dir / "x.bin", RandomBytes(8000, 12));
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "4000", dir / "x.bin"}).status, 0);
    std::filesystem::rename(dir / "x.kpl", dir / "m.kpl");
    const std::string piece = ReadFile(dir / "x.000");
    const Result r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "not used: the recovery data describes 20 files, the log 2 pieces"))
        << r.err;
    EXPECT_EQ(ReadFile(dir / "x.000"), piece);
}

TEST(CliRecovery, ASetOfFilesInSubfoldersIsSaidToBeUnsupported) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    WriteFile(dir / "sub/a", RandomBytes(5000, 13));
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 create -r10 -n1 s.par2 sub/a"), 0)
        << ReadFile(dir / "out.txt");
    const Result r = RunCli(dir, {"repair", dir / "s.par2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "s.par2: its files are in subfolders, which are not supported"))
        << r.err;
}

// With few descriptors a piece that cannot be opened is told as such: never "missing", never
// rebuilt over. From too few to read the log to enough for a few threads at once.
TEST(CliRecovery, NoDescriptorLeftIsNeverAMissingPiece) {
    TempDir dir;
    CutWithRecovery(dir);
    std::vector<std::string> before;
    for (int n = 0; n < 20; ++n) before.push_back(ReadFile(dir / Piece(n)));
    bool told = false;
    for (const int limit : {5, 6, 7, 8, 9}) {
        for (const char* command : {"verify", "repair"}) {
            SCOPED_TRACE(std::string(command) + " with " + std::to_string(limit));
            const Result r = RunCli(dir, {command, dir / "m.kpl"},
                                    cli_test::Launch::Limited(RLIMIT_NOFILE, limit));
            told = told || Contains(r.out + r.err, "Too many open files");
            EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
            EXPECT_FALSE(Contains(r.out, ": missing\n") || Contains(r.out, " missing,")) << r.out;
            EXPECT_FALSE(Contains(r.out, "rebuilt")) << r.out;
            for (int n = 0; n < 20; ++n) EXPECT_EQ(ReadFile(dir / Piece(n)), before[n]) << n;
            EXPECT_FALSE(Exists(dir / (Piece(0) + ".1")));
        }
    }
    EXPECT_TRUE(told);
}

// Recovery data of an earlier cut of the same names and count, left beside a later cut of
// other lengths: not used, so it cannot turn the pieces back into the earlier bytes.
TEST(CliRecovery, RecoveryDataOfPiecesOfOtherLengthsIsNotUsed) {
    TempDir dir;
    CutWithRecovery(dir);
    const std::string keep = dir / "keep";
    std::filesystem::create_directory(keep);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().extension() == ".par2") {
            std::filesystem::rename(entry.path(), keep + "/" + entry.path().filename().string());
        }
    }
    WriteFile(dir / "m.bin", RandomBytes(58000, 14));
    ASSERT_EQ(RunCli(dir, {"cut", "--yes", "--size", "3000", dir / "m.bin"}).status, 0);
    for (const auto& entry : std::filesystem::directory_iterator(keep)) {
        std::filesystem::rename(entry.path(), dir / entry.path().filename().string());
    }
    std::vector<std::string> pieces;
    for (int n = 0; n < 20; ++n) pieces.push_back(ReadFile(dir / Piece(n)));
    Result r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "not used: most pieces there are not of the lengths")) << r.err;
    unlink((dir / "m.bin").c_str());
    r = RunCli(dir, {"join", "--yes", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Contains(r.err, "-> Repair")) << r.err;
    for (int n = 0; n < 20; ++n) EXPECT_EQ(ReadFile(dir / Piece(n)), pieces[n]) << n;
}

// A byte lost near the start of every piece moves each length by one: the same set, damaged,
// which the shifted slices found in each piece repair (not another cut's pieces).
TEST(CliRecovery, AByteLostFromEveryPieceIsRepaired) {
    TempDir dir;
    const std::string bytes = RandomBytes(77000, 9);
    WriteFile(dir / "m.bin", bytes);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", "4000", "--recovery", "60%", dir / "m.bin"}).status, 0);
    unlink((dir / "m.bin").c_str());
    for (int n = 0; n < 20; ++n) {
        std::string piece = ReadFile(dir / Piece(n));
        piece.erase(5, 1);
        WriteFile(dir / Piece(n), piece);
    }
    const Result r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(ReadFile(dir / Piece(n)), bytes.substr(n * 4000, 4000)) << n;
    }
}

TEST(CliRecovery, JoinYesRepairsWithoutAskingOnATerminalToo) {
    TempDir dir;
    const std::string bytes = CutWithRecovery(dir);
    unlink((dir / "m.bin").c_str());
    unlink((dir / Piece(3)).c_str());
    cli_test::CliProcess process(dir, {"join", "--yes", dir / "m.kpl"},
                                 cli_test::Launch::OnTerminal());
    EXPECT_EQ(process.WaitFor(std::chrono::seconds(60)), 0) << process.Err();
    EXPECT_TRUE(Contains(process.Err(), "-> Repair")) << process.Err();
    EXPECT_EQ(ReadFile(dir / "m.bin"), bytes);
}

// A recovery file far longer than this set's can be is read only as far as they go, and said;
// a sparse one of 64 GiB costs nothing.
TEST(CliRecovery, RecoveryFilesAreReadOnlyAsFarAsTheSetCanHaveThem) {
    TempDir dir;
    CutWithRecovery(dir);
    unlink((dir / Piece(5)).c_str());
    WriteFile(dir / "m.vol099+01.par2", RandomBytes(4 << 20, 15));
    WriteFile(dir / "m.vol098+01.par2", "");
    ASSERT_EQ(truncate((dir / "m.vol098+01.par2").c_str(), std::int64_t{64} << 30), 0);
    const Result r = RunCli(dir, {"repair", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "m.vol099+01.par2: read in part")) << r.err;
    EXPECT_TRUE(Contains(r.out, Piece(5) + ": rebuilt")) << r.out;
}

// Something other than a lock file at the set's lock name would switch the lock off: a join
// and a repair refuse to go on, naming it, and write nothing.
TEST(CliRecovery, AFolderAtTheSetsLockNameStopsAJoinAndARepair) {
    TempDir dir;
    CutWithRecovery(dir);
    unlink((dir / "m.bin").c_str());
    unlink((dir / Piece(2)).c_str());
    ASSERT_EQ(mkdir((dir / ".m.kpl.lock").c_str(), 0755), 0);
    for (const char* command : {"join", "repair"}) {
        SCOPED_TRACE(command);
        const Result r = std::string(command) == "join"
                             ? RunCli(dir, {command, "--yes", dir / "m.kpl"})
                             : RunCli(dir, {command, dir / "m.kpl"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, ".m.kpl.lock")) << r.err;
        EXPECT_FALSE(Exists(dir / Piece(2)));
        EXPECT_FALSE(Exists(dir / "m.bin"));
    }
}
