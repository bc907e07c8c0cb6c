/*
 * Exercises recovery when many slices are lost, from the matrix inverse up to a whole repair. The
 * first two tests compare inverses computed on one and on several threads, for matrices that have
 * an inverse and for one that has none. The last writes recovery files for a random source,
 * damages 900 slices of a copy, and requires Verify to count them and Repair to restore the bytes
 * under two memory limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/recovery/gf_matrix.h"
#include "engine/recovery/recovery_check.h"
#include "engine/recovery/recovery_creator.h"
#include "engine/recovery/recovery_memory.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

CGfMatrix RandomMatrix(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    CGfMatrix matrix(n, n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) matrix.At(r, c) = static_cast<std::uint16_t>(random());
    }
    return matrix;
}

CGfMatrix Identity(std::size_t n) {
    CGfMatrix identity(n, n);
    for (std::size_t i = 0; i < n; ++i) identity.At(i, i) = 1;
    return identity;
}

}  // namespace

// Sizes that leave the threads uneven shares of rows, and zeros that make pivots swap mid-run.
TEST(ManyLostSlicesTest, TheInverseOnThreadsIsTheOneOnOneThread) {
    struct Case {
        std::size_t n;
        unsigned threads;
        std::size_t zeroRows;  // rows whose first quarter of columns is zero
    };
    for (const Case c : {Case{0, 4, 0}, Case{1, 4, 0}, Case{129, 2, 0}, Case{333, 4, 0},
                         Case{257, 3, 150}, Case{301, 5, 200}}) {
        SCOPED_TRACE(c.n);
        CGfMatrix a = RandomMatrix(c.n, static_cast<unsigned>(c.n));
        // For n = 257 columns 0 to 63 are zero in rows 0 to 149, so their pivots must come from
        // the 107 rows below. At least n / 4 rows have to stay untouched, or the matrix would have
        // no inverse.
        for (std::size_t r = 0; r < c.zeroRows; ++r) {
            for (std::size_t k = 0; k < c.n / 4; ++k) a.At(r, k) = 0;
        }
        const std::optional<CGfMatrix> serial = a.Inverse(1);
        const std::optional<CGfMatrix> parallel = a.Inverse(c.threads);
        ASSERT_TRUE(serial && parallel);
        EXPECT_EQ(*parallel, *serial);
        // Two equal results could both be wrong, so the product is checked as well.
        EXPECT_EQ(a * *parallel, Identity(c.n));
    }
}

// A dependent row found only late in the elimination, while the threads are at work.
TEST(ManyLostSlicesTest, ASingularMatrixHasNoInverseOnAnyThreads) {
    CGfMatrix a = RandomMatrix(255, 7);
    // Addition in this field is XOR, so row 250 is the sum of rows 3 and 140 and the rank is at
    // most 254.
    for (std::size_t c = 0; c < 255; ++c) a.At(250, c) = a.At(3, c) ^ a.At(140, c);
    for (const unsigned threads : {1U, 3U}) EXPECT_FALSE(a.Inverse(threads)) << threads;
}

// Far more lost slices than a span of the folding holds, rebuilt in one pass and in groups.
TEST(ManyLostSlicesTest, ThousandsOfScatteredLostSlicesAreRebuilt) {
    constexpr std::size_t kSlice = 64;
    constexpr std::size_t kSlices = 3300;
    constexpr std::size_t kLost = 900;
    constexpr unsigned kThreads = 3;
    TempDir made;
    // Ten bytes short of full, so the last slice holds 54 bytes instead of 64.
    const std::string bytes = RandomBytes(kSlices * kSlice - 10, 41);
    WriteFile(made / "m.000", bytes);
    std::vector<CRecoveryCreator::Planned> plans(1);
    ASSERT_TRUE(CRecoveryCreator::Plan(made / "m.000", "m.000", plans[0]));
    CRecoveryCreator creator(plans, kSlice, kLost + 20, kThreads);
    ASSERT_TRUE(creator.AddFile(0, made / "m.000"));
    std::vector<std::string> written;
    ASSERT_TRUE(creator.Write(made / "m", 100, false, written));
    std::string damaged = bytes;
    std::mt19937 random(5);
    std::vector<std::size_t> slices(kSlices);
    for (std::size_t i = 0; i < kSlices; ++i) slices[i] = i;
    // Taking the first 900 of a shuffled list gives distinct slices, so the number lost is exactly
    // kLost.
    std::shuffle(slices.begin(), slices.end(), random);
    for (std::size_t i = 0; i < kLost; ++i) {
        // An offset past the end of the short last slice is pulled back to the final byte, which
        // still lies in that slice.
        const std::size_t at = std::min(slices[i] * kSlice + random() % kSlice, bytes.size() - 1);
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    }
    // The second limit has room for 400 slices, fewer than the 900 to rebuild, and so forces the
    // work into groups.
    for (const std::uint64_t memory : {kRecoveryMemory, std::uint64_t{400 * kSlice}}) {
        SCOPED_TRACE(memory);
        TempDir dir;
        for (const auto& entry : std::filesystem::directory_iterator(made.Path())) {
            // Each round repairs a fresh copy, since Repair changes the files in its folder.
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
        }
        WriteFile(dir / "m.000", damaged);
        CRecoveryCheck check;
        ASSERT_EQ(check.Load(dir / "m.par2"), CRecoveryCheck::LoadResult::kRead);
        ASSERT_EQ(check.Verify(kThreads).missingSlices, kLost);
        std::string error;
        ASSERT_TRUE(check.Repair(kThreads, error, nullptr, memory)) << error;
        EXPECT_TRUE(ReadFile(dir / "m.000") == bytes);
    }
}
