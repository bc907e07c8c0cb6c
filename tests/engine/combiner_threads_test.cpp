#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/recovery/region_combiner.h"

// A combiner given no threads (the run's CPUs all taken) works its batches on the caller's
// thread and gives the same blocks as one with stripes on threads of its own.
TEST(RegionCombiner, WithoutThreadsTheCallerCombinesTheSameBlocks) {
    constexpr std::size_t kBlock = 4096;
    std::vector<std::vector<unsigned char>> outputs;
    for (const unsigned threads : {0U, 3U}) {
        SCOPED_TRACE(threads);
        CRegionCombiner combiner(2, kBlock, threads);
        for (int i = 0; i < 300; ++i) {
            CRegionCombiner::Block block = combiner.TakeBlock();
            ASSERT_TRUE(block);
            for (std::size_t b = 0; b < kBlock; ++b) {
                block[b] = static_cast<unsigned char>(i * 7 + b);
            }
            combiner.Add(std::move(block), {static_cast<std::uint16_t>(i + 1), 3});
        }
        combiner.Finish();
        EXPECT_EQ(combiner.InputsDone(), 300U);
        for (std::size_t k = 0; k < 2; ++k) {
            outputs.emplace_back(combiner.Output(k), combiner.Output(k) + kBlock);
        }
    }
    EXPECT_EQ(outputs[0], outputs[2]);
    EXPECT_EQ(outputs[1], outputs[3]);
    EXPECT_NE(outputs[0], std::vector<unsigned char>(kBlock, 0));
}
