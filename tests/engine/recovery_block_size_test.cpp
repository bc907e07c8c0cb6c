#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/recovery/recovery_creator.h"

namespace {

std::vector<std::uint64_t> Pieces(std::size_t count, std::uint64_t size, std::uint64_t last) {
    std::vector<std::uint64_t> lengths(count, size);
    lengths.back() = last;
    return lengths;
}

// par2's default: the least multiple of 4 giving at most its 2000 slices, last ones whole.
std::uint64_t Par2Size(const std::vector<std::uint64_t>& lengths) {
    std::uint64_t total = 0;
    for (const std::uint64_t length : lengths) total += length;
    for (std::uint64_t size = (total / CRecoveryCreator::kPar2Slices + 3) / 4 * 4;; size += 4) {
        std::uint64_t slices = 0;
        for (const std::uint64_t length : lengths) slices += (length + size - 1) / size;
        if (slices <= CRecoveryCreator::kPar2Slices) return size;
    }
}

}  // namespace

// The size chosen: no larger than par2's (so no fewer slices) unless a sector is, a whole
// fraction of a piece, sectors whole in it or it whole in a sector, where the sizes allow.
TEST(RecoveryBlockSize, WholeInAPieceSectorsWholeInItNoLargerThanPar2s) {
    const struct {
        const char* label;
        std::vector<std::uint64_t> lengths;
        std::uint64_t expected;
    } cases[] = {
        // 100 floppies of 1423 KiB: par2 takes 72860; no multiple of a sector is a fraction
        // of a piece, 45536 (32 x 1423) is.
        {"100 x 1.44 MB", Pieces(100, 1457152, 1000), 45536},
        {"100 x 128 KiB", Pieces(100, 128 << 10, 5), 4096},
        // par2 takes 998644: the largest multiple of a sector below it in a piece.
        {"20 x 100 MiB", Pieces(20, 100 << 20, 77), 819200},
        // par2 takes 4508, above a sector; 4000 is a fraction of a piece.
        {"10 x 1 MB", Pieces(10, 1000000, 999), 4000},
        // At most half a piece, the volume's room.
        {"1000 x 4 KiB", Pieces(1000, 4096, 100), 2048},
        // An odd piece has no fraction: par2's own size.
        {"3 x 10000019", Pieces(3, 10000019, 5), 10012},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint64_t size = CRecoveryCreator::ChooseSliceSize(c.lengths, c.lengths.front());
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(size % 4, 0U);
        EXPECT_LE(size, std::max<std::uint64_t>(Par2Size(c.lengths), 4096));
    }
}

// A size asked for stands, rounded up to a multiple of 4, within half the volume limit; more
// than kMostSlices slices raise it.
TEST(RecoveryBlockSize, TheSizeAskedForStandsWithinTheLimits) {
    EXPECT_EQ(CRecoveryCreator::ChooseSliceSize(Pieces(4, 1 << 20, 10), 1 << 20, 8190), 8192U);
    EXPECT_EQ(CRecoveryCreator::ChooseSliceSize(Pieces(4, 1 << 20, 10), 1 << 20, 4 << 20),
              512U << 10);
    const std::vector<std::uint64_t> lengths = Pieces(4, 1 << 20, 10);
    const std::uint64_t raised = CRecoveryCreator::ChooseSliceSize(lengths, 1 << 20, 4);
    std::uint64_t slices = 0;
    for (const std::uint64_t length : lengths) slices += (length + raised - 1) / raised;
    EXPECT_LE(slices, CRecoveryCreator::kMostSlices);
    EXPECT_GT(slices, CRecoveryCreator::kMostSlices * 9 / 10);
}
