/*
 * Compares the recovery data the CLI writes with what the par2 tool makes of the same pieces, then
 * checks its size on disk and its block size. In the comparison, the slice size and block count of
 * par2's set decide how much damage is done. That damage goes alike into three folders: the CLI's
 * set, par2's set, and the CLI's recovery data for par2 to use. Both sets are checked while whole,
 * and par2 must repair its own before the other repairs are judged against the original bytes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Result;
using cli_test::RunCli;
using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The output of the last run stays in folder/out.txt, where a failure message can read it; the
// next run there overwrites it. A shell that did not exit normally gives -1, which no exit status
// equals. The folder goes between single quotes, so its name must not hold one.
int Shell(const std::string& folder, const std::string& command) {
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >out.txt 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pads to three digits: 7 gives m.007, 999 gives m.999 and 1000 gives m.1000. The length is
// compared before subtracting because the difference is unsigned and would wrap.
std::string Piece(std::size_t n) {
    std::string number = std::to_string(n);
    return "m." + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;
}

// The order is that of the names in CaseName, which uses the value as an index.
enum class Damage { kFlips, kSectors, kInsertions };

struct Case {
    std::size_t pieces;
    std::size_t pieceSize;
    unsigned percent;
    Damage damage;
};

// The slice size par2 chose, from its main packet.
std::uint64_t Par2SliceSize(const std::string& index) {
    // The 16 bytes searched for are a packet's type; the length is passed because the text holds
    // zero bytes, at the first of which a plain literal would end.
    const std::string bytes = ReadFile(index);
    const std::size_t main = bytes.find(std::string("PAR 2.0\0Main\0\0\0\0", 16));
    std::uint64_t size = 0;
    // The size is the eight bytes after the type, lowest first, so they are taken from the last
    // back: 00 20 and six zeros give 0x2000, 8192.
    for (int i = 7; i >= 0; --i) {
        size = size << 8 | static_cast<unsigned char>(bytes[main + 16 + i]);
    }
    return size;
}

// The same damage to the pieces of both folders, of an amount par2's set of the given slice
// size and block count just survives.
void Spoil(const std::vector<std::string>& folders, const Case& c, std::uint64_t slice,
           std::size_t blocks) {
    // Seeded from the case alone, so a failing case meets the same damage when run again.
    std::mt19937_64 random(c.pieces * 131 + c.percent);
    std::vector<std::string> pieces(c.pieces);
    for (std::size_t i = 0; i < c.pieces; ++i) pieces[i] = ReadFile(folders[0] + "/" + Piece(i));
    std::vector<bool> touched(c.pieces, false);
    switch (c.damage) {
        case Damage::kFlips:
            // Each in a slice of par2's of its own, four in five of its blocks.
            for (std::size_t n = 0; n < blocks * 4 / 5; ++n) {
                const std::size_t piece = random() % c.pieces;
                // Picks a whole slice, then a byte in it, so a short slice at the piece's end is
                // never hit: with 524288-byte pieces and slices of 5000, one of 104. The slice
                // must not be longer than a piece, or the remainder would be by zero. Draws may
                // land on one slice twice, which costs fewer blocks, not more.
                const std::size_t at = random() % (c.pieceSize / slice) * slice + random() % slice;
                pieces[piece][at] = static_cast<char>(pieces[piece][at] ^ 0x5A);
                touched[piece] = true;
            }
            break;
        case Damage::kSectors: {
            // A 4 KiB sector takes up to this many of par2's slices.
            const std::uint64_t perSector = (4096 + slice - 1) / slice + 1;
            // With slices of 1000 bytes perSector is 5 + 1 = 6, as a sector may start on the last
            // byte of one slice and end in the sixth. Of 50 blocks, 40 are spent: 6 sectors, at
            // most 36 slices.
            for (std::size_t n = 0; n < blocks * 4 / 5 / perSector; ++n) {
                const std::size_t piece = random() % c.pieces;
                const std::size_t at = random() % (c.pieceSize / 4096) * 4096;
                for (std::size_t b = 0; b < 4096; ++b) pieces[piece][at + b] = '\0';
                touched[piece] = true;
            }
            break;
        }
        case Damage::kInsertions: {
            // A byte inserted or deleted near the start of as many pieces as par2 has blocks,
            // short of half of them (more of other lengths would be taken for another cut's
            // set): found shifted, the slices after it cost nothing.
            const std::size_t count = std::min((c.pieces - 1) / 2, blocks * 4 / 5);
            for (std::size_t n = 0; n < count; ++n) {
                // Spreads the damage over the set without hitting a piece twice, as count is below
                // the number of pieces: 9 of 20 gives 0, 2, 4, 6, 8, 11, 13, 15, 17.
                const std::size_t piece = n * c.pieces / count;
                // Alternating leaves some pieces a byte longer and others a byte shorter.
                if (n % 2 == 0) {
                    pieces[piece].insert(7 + n % 50, 1, 'x');
                } else {
                    pieces[piece].erase(7 + n % 50, 1);
                }
                touched[piece] = true;
            }
            break;
        }
    }
    // Only damaged pieces are written, so each folder must already hold the whole set.
    for (const std::string& folder : folders) {
        for (std::size_t i = 0; i < c.pieces; ++i) {
            if (touched[i]) WriteFile(folder + "/" + Piece(i), pieces[i]);
        }
    }
}

// GoogleTest finds this by the type's namespace and uses it to show the parameter in its messages.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.pieces << " pieces of " << c.pieceSize << " at " << c.percent << " %";
}

// Test names take only letters, digits and underscores, and must differ within the suite:
// 20PiecesAt5PercentFlips.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    const char* const damage[] = {"Flips", "Sectors", "Insertions"};
    return std::to_string(info.param.pieces) + "PiecesAt" + std::to_string(info.param.percent) +
           "Percent" + damage[static_cast<int>(info.param.damage)];
}

}  // namespace

// Cut with recovery data at P %, and the same pieces given to par2 at P % with its defaults:
// whatever damage par2's set survives, ours does, every piece rebuilt as it was, by us and by
// par2 from our recovery data; we read par2's set.
class CliRecoveryCapacityVsPar2 : public testing::TestWithParam<Case> {};

TEST_P(CliRecoveryCapacityVsPar2, RepairsWhatPar2RepairsAtTheSamePercentage) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    const Case& c = GetParam();
    TempDir dir;
    const std::string ours = dir / "ours";
    const std::string theirs = dir / "theirs";
    std::filesystem::create_directory(ours);
    std::filesystem::create_directory(theirs);
    const std::string bytes = RandomBytes(c.pieces * c.pieceSize, 5);
    WriteFile(ours + "/m.bin", bytes);
    ASSERT_EQ(RunCli(dir, {"cut", "--size", std::to_string(c.pieceSize), "--recovery",
                           std::to_string(c.percent) + "%", ours + "/m.bin"})
                  .status,
              0);
    for (std::size_t i = 0; i < c.pieces; ++i) {
        std::filesystem::copy_file(ours + "/" + Piece(i), theirs + "/" + Piece(i));
    }
    // With the log beside them, the CLI can verify these pieces against par2's set. The pattern
    // given to par2 below wants a digit after the dot, so the log is not protected as a piece.
    std::filesystem::copy_file(ours + "/m.kpl", theirs + "/m.kpl");
    ASSERT_EQ(Shell(theirs, "OMP_NUM_THREADS=2 par2 create -q -q -r" + std::to_string(c.percent) +
                                " m.par2 m.[0-9]*"),
              0);
    ASSERT_EQ(Shell(ours, "OMP_NUM_THREADS=2 par2 verify -q -q m.par2"), 0)
        << ReadFile(ours + "/out.txt");
    ASSERT_EQ(RunCli(dir, {"verify", theirs + "/m.kpl"}).status, 0);

    const std::uint64_t slice = Par2SliceSize(theirs + "/m.par2");
    std::size_t par2Blocks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(theirs)) {
        const std::string name = entry.path().filename();
        const std::size_t plus = name.find('+');
        if (name.starts_with("m.vol") && plus != std::string::npos) {
            // The number after the plus is the volume's count of blocks: m.vol07+08.par2 adds 8,
            // as stoul reads decimal and stops at the dot.
            par2Blocks += std::stoul(name.substr(plus + 1));
        }
    }
    // Our recovery data, repaired by par2.
    const std::string mixed = dir / "mixed";
    // Without m.bin in this folder, par2 has only the pieces and the recovery data to rebuild
    // from.
    std::filesystem::create_directory(mixed);
    for (const auto& entry : std::filesystem::directory_iterator(ours)) {
        if (entry.path().extension() != ".bin" && entry.path().extension() != ".kpl") {
            std::filesystem::copy_file(entry.path(), mixed / entry.path().filename());
        }
    }
    Spoil({ours, theirs, mixed}, c, slice, par2Blocks);
    ASSERT_EQ(Shell(theirs, "OMP_NUM_THREADS=2 par2 repair -q -q m.par2"), 0)
        << "par2 itself cannot repair this: the case shows nothing";
    const Result repaired = RunCli(dir, {"repair", ours + "/m.kpl"});
    EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
    EXPECT_EQ(Shell(mixed, "OMP_NUM_THREADS=2 par2 repair -q -q m.par2"), 0)
        << ReadFile(mixed + "/out.txt");
    for (const std::string& folder : {ours, theirs, mixed}) {
        for (std::size_t i = 0; i < c.pieces; ++i) {
            // Compared inside ASSERT_TRUE so that a failure names the piece instead of printing
            // its bytes.
            ASSERT_TRUE(ReadFile(folder + "/" + Piece(i)) ==
                        bytes.substr(i * c.pieceSize, c.pieceSize))
                << folder << "/" << Piece(i);
        }
    }
}

// Piece sizes are multiples of 4096, as the sector damage needs to stay inside a piece, and the
// highest piece number, 999, still has three digits.
INSTANTIATE_TEST_SUITE_P(Sets, CliRecoveryCapacityVsPar2,
                         testing::Values(Case{20, 512 << 10, 5, Damage::kFlips},
                                         Case{20, 512 << 10, 5, Damage::kSectors},
                                         Case{20, 512 << 10, 5, Damage::kInsertions},
                                         Case{100, 128 << 10, 10, Damage::kFlips},
                                         Case{100, 128 << 10, 10, Damage::kSectors},
                                         Case{100, 128 << 10, 10, Damage::kInsertions},
                                         Case{1000, 8 << 10, 30, Damage::kFlips},
                                         Case{1000, 8 << 10, 30, Damage::kSectors},
                                         Case{1000, 8 << 10, 30, Damage::kInsertions}),
                         CaseName);

// The recovery files of P % stay within P % + 1 % of the set where the index is small beside
// it, and each volume fits in a piece.
TEST(CliRecoveryCapacity, PPercentWritesAboutPPercent) {
    const struct {
        std::size_t pieces;
        std::size_t pieceSize;
        unsigned percent;
    } cases[] = {{20, 2 << 20, 5}, {20, 2 << 20, 30}, {100, 512 << 10, 10}, {100, 512 << 10, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pieces) + " pieces at " + std::to_string(c.percent) + " %");
        TempDir dir;
        const std::uint64_t set = std::uint64_t{c.pieces} * c.pieceSize;
        WriteFile(dir / "m.bin", RandomBytes(set, 9));
        ASSERT_EQ(RunCli(dir, {"cut", "--size", std::to_string(c.pieceSize), "--recovery",
                               std::to_string(c.percent) + "%", dir / "m.bin"})
                      .status,
                  0);
        std::uint64_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().extension() != ".par2") continue;
            total += entry.file_size();
            EXPECT_LE(entry.file_size(), c.pieceSize) << entry.path();
        }
        // The sum takes in the index and the packet headers. For 20 pieces of 2 MiB at 5 % it must
        // lie between 2097152 and 2516582 bytes.
        EXPECT_GE(total, set * c.percent / 100);
        EXPECT_LE(total, set * (c.percent + 1) / 100);
    }
}

// --recovery-block-size sets the size par2 reads back; a size --size would refuse is refused.
TEST(CliRecoveryCapacity, TheBlockSizeCanBeChosen) {
    TempDir dir;
    WriteFile(dir / "m.bin", RandomBytes(std::size_t{1} << 20, 4));
    Result r = RunCli(dir, {"cut", "--size", "256K", "--recovery", "10%", "--recovery-block-size",
                            "12x", dir / "m.bin"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--recovery-block-size"), std::string::npos) << r.err;
    r = RunCli(dir, {"cut", "--size", "256K", "--recovery", "10%", "--recovery-block-size", "8K",
                     dir / "m.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The skip comes after the checks that do without par2, so those still run where it is absent.
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    // Run without -q, since the lines looked for below are in its output.
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2"), 0);
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_NE(out.find("The block size used was 8192 bytes"), std::string::npos) << out;
    // 1 MiB in blocks of 8192 bytes is 128: four pieces of 32 blocks, none of them partly filled.
    EXPECT_NE(out.find("There are a total of 128 data blocks"), std::string::npos) << out;
}
