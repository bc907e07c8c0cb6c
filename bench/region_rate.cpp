// The field library's region multiply-accumulate rate on one core: the unit every recovery
// block costs. Prints GB/s for blocks that stay in the core's caches and for blocks that do
// not.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/recovery/gf16.h"
#include "engine/recovery/region_combiner.h"

namespace {

double Rate(std::size_t blockSize, std::size_t blocks, int repeats) {
    const CGf16& field = CGf16::Field();
    std::vector<CRegionCombiner::Block> inputs;
    for (std::size_t i = 0; i < blocks; ++i) {
        inputs.push_back(CRegionCombiner::AllocateBlock(blockSize));
        std::memset(inputs.back().get(), static_cast<int>(i + 1), blockSize);
    }
    CRegionCombiner::Block output = CRegionCombiner::AllocateBlock(blockSize);
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) {
        for (std::size_t i = 0; i < blocks; ++i) {
            field.MultiplyRegion(inputs[i].get(), output.get(),
                                 static_cast<std::uint16_t>(0x1234 + i + r), blockSize, true);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(blockSize) * static_cast<double>(blocks) * repeats / seconds / 1e9;
}

}  // namespace

int main() {
    std::printf("region multiply-accumulate, one thread:\n");
    std::printf("  16 KiB runs in cache      %6.2f GB/s\n", Rate(16 << 10, 16, 4000));
    std::printf("  712 KiB blocks, 64 MiB    %6.2f GB/s\n", Rate(728576, 92, 20));
    return 0;
}
