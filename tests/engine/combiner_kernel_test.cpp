#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/recovery/gf16.h"
#include "engine/recovery/region_combiner.h"

// The combiner's sums, its batches passed to the kernel many inputs at a time, against
// GF-Complete's products added one input at a time: a last batch short of full, zero
// coefficients among the rest, and stripes and runs that end inside a vector's chunk.
TEST(RegionCombiner, ItsSumsAreGfCompletesProductsAdded) {
    constexpr std::size_t kBlock = 70000;  // a multiple of 4, not of 64 or 256
    constexpr std::size_t kOutputs = 3;
    constexpr int kInputs = 37;
    const CGf16& field = CGf16::Field();
    std::mt19937 random(37);
    std::vector<CRegionCombiner::Block> expected;
    for (std::size_t k = 0; k < kOutputs; ++k) {
        expected.push_back(CRegionCombiner::AllocateBlock(kBlock));
    }
    CRegionCombiner combiner(kOutputs, kBlock, 3);
    for (int i = 0; i < kInputs; ++i) {
        CRegionCombiner::Block block = combiner.TakeBlock();
        ASSERT_TRUE(block);
        for (std::size_t b = 0; b < kBlock; ++b) block[b] = static_cast<unsigned char>(random());
        std::vector<std::uint16_t> coefficients;
        for (std::size_t k = 0; k < kOutputs; ++k) {
            coefficients.push_back(
                i % 5 == static_cast<int>(k) ? 0 : static_cast<std::uint16_t>(random()));
            field.MultiplyRegion(block.get(), expected[k].get(), coefficients.back(), kBlock, true);
        }
        combiner.Add(std::move(block), std::move(coefficients));
    }
    combiner.Finish();
    ASSERT_EQ(combiner.InputsDone(), static_cast<std::uint64_t>(kInputs));
    for (std::size_t k = 0; k < kOutputs; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::vector<unsigned char>(combiner.Output(k), combiner.Output(k) + kBlock),
                  std::vector<unsigned char>(expected[k].get(), expected[k].get() + kBlock));
    }
}
