/*
 * Checks that CRegionCombiner keeps to its bound on blocks in flight and that the bound does not
 * change the sums. A reader takes a block, fills it and hands it back through Add with one
 * coefficient per output; Finish then completes the work before the outputs are read. The first
 * test runs four readers against a plain sequential reference, and the second holds every allowed
 * block to see the next take wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/recovery/region_combiner.h"

namespace {

constexpr std::size_t kBlock = 4096;
// More than the largest number tried as a bound, 200, so blocks have to be reused to get through
// all inputs.
constexpr int kInputs = 400;

void Fill(unsigned char* block, int input) {
    for (std::size_t b = 0; b < kBlock; ++b) block[b] = static_cast<unsigned char>(input * 13 + b);
}

// One coefficient for each of the two outputs, never zero and well within 16 bits: input 0 gives 1
// and 7, input 399 gives 400 and 1204.
std::vector<std::uint16_t> CoefficientsOf(int input) {
    return {static_cast<std::uint16_t>(input + 1), static_cast<std::uint16_t>(3 * input + 7)};
}

std::vector<std::vector<unsigned char>> OutputsOf(const CRegionCombiner& combiner) {
    std::vector<std::vector<unsigned char>> outputs;
    for (std::size_t k = 0; k < combiner.Outputs(); ++k) {
        outputs.emplace_back(combiner.Output(k), combiner.Output(k) + kBlock);
    }
    return outputs;
}

}  // namespace

// Blocks are only ever allocated while none is spare, and kept until the end: the distinct
// blocks handed out are the most that were in flight at once. Several readers at once, as a
// cut reads pieces, and the same sums whatever the bound.
TEST(CombinerInFlight, ReadersNeverHoldMoreThanTheBoundAndTheSumsStay) {
    CRegionCombiner reference(2, kBlock, 0);
    for (int i = 0; i < kInputs; ++i) {
        CRegionCombiner::Block block = reference.TakeBlock();
        Fill(block.get(), i);
        reference.Add(std::move(block), CoefficientsOf(i));
    }
    reference.Finish();
    const auto expected = OutputsOf(reference);
    // If the sums were all zero, a combiner that did nothing would match them too.
    ASSERT_NE(expected[0], std::vector<unsigned char>(kBlock, 0));

    for (const std::size_t most : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{17},
                                   CRegionCombiner::kMostInFlight, std::size_t{200}}) {
        for (const unsigned threads : {0U, 3U}) {
            SCOPED_TRACE(testing::Message() << "most " << most << ", threads " << threads);
            CRegionCombiner combiner(2, kBlock, threads, most);
            std::mutex mutex;
            std::set<const unsigned char*> seen;
            std::atomic<int> next{0};
            std::vector<std::thread> readers;
            for (int r = 0; r < 4; ++r) {
                readers.emplace_back([&] {
                    // The shared counter gives each input to exactly one reader; a value of 400 or
                    // more ends that reader's loop.
                    for (int i = next++; i < kInputs; i = next++) {
                        // Taken before the mutex is locked, because this call may wait. With a
                        // bound of 1, a reader waiting here under the lock would keep the holder
                        // of the only block from reaching Add, and neither could go on.
                        CRegionCombiner::Block block = combiner.TakeBlock();
                        Fill(block.get(), i);
                        std::lock_guard lock(mutex);
                        // The address is noted before Add, which takes the block away.
                        seen.insert(block.get());
                        combiner.Add(std::move(block), CoefficientsOf(i));
                    }
                });
            }
            for (std::thread& reader : readers) reader.join();
            combiner.Finish();
            EXPECT_LE(seen.size(), most);
            EXPECT_EQ(combiner.InputsDone(), static_cast<std::uint64_t>(kInputs));
            // The readers add inputs in an order that changes from run to run, and the sums must
            // not depend on it.
            EXPECT_EQ(OutputsOf(combiner), expected);
        }
    }
}

// The block past the bound waits until the inputs held are combined, and a bound of 0 is one.
TEST(CombinerInFlight, ATakePastTheBoundWaitsForTheInputsToBeCombined) {
    for (const std::size_t most : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(most);
        const std::size_t held = std::max<std::size_t>(most, 1);
        CRegionCombiner combiner(1, kBlock, 2, most);
        std::vector<CRegionCombiner::Block> blocks;
        for (std::size_t i = 0; i < held; ++i) blocks.push_back(combiner.TakeBlock());
        std::atomic<bool> taken{false};
        std::thread late([&] {
            CRegionCombiner::Block block = combiner.TakeBlock();
            EXPECT_TRUE(block);
            taken = true;
        });
        // Gives the late thread time to get through TakeBlock, which it would do if the bound were
        // not kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(taken.load());
        for (std::size_t i = 0; i < held; ++i) {
            combiner.Add(std::move(blocks[i]), {static_cast<std::uint16_t>(i + 1)});
        }
        // Finish comes before the join: the late thread can only return once a held input is
        // combined and its block is free again.
        combiner.Finish();
        late.join();
        EXPECT_TRUE(taken.load());
        // The late block is never added, so it does not count as an input.
        EXPECT_EQ(combiner.InputsDone(), held);
    }
}
