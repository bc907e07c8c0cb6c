// The region multiply-accumulate rate on one core, the unit every recovery block costs: the
// field library's one source at a time (the reference), each of our kernel's paths one source
// and 16 sources a pass, and the combiner's pass of many inputs into many blocks. Rates are
// input bytes times blocks per second, for blocks that stay in the core's caches and for
// blocks that do not.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/recovery/gf16.h"
#include "engine/recovery/region_combiner.h"
#include "engine/recovery/region_kernel.h"

namespace {

constexpr std::size_t kSmall = 16 << 10;
constexpr std::size_t kLarge = 728576;  // 712 KiB, 92 of them are 64 MiB
constexpr std::size_t kLargeCount = 92;

std::vector<CRegionCombiner::Block> Inputs(std::size_t blockSize, std::size_t blocks) {
    std::vector<CRegionCombiner::Block> inputs;
    for (std::size_t i = 0; i < blocks; ++i) {
        inputs.push_back(CRegionCombiner::AllocateBlock(blockSize));
        for (std::size_t b = 0; b < blockSize; ++b) {
            inputs.back()[b] = static_cast<unsigned char>(b * 31 + i * 7);
        }
    }
    return inputs;
}

template <typename Pass>
double Rate(std::size_t bytes, int repeats, Pass pass) {
    pass(0);  // pages touched, caches as they will be
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) pass(r);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(bytes) * repeats / seconds / 1e9;
}

double Reference(std::size_t blockSize, std::size_t blocks, int repeats) {
    const CGf16& field = CGf16::Field();
    const auto inputs = Inputs(blockSize, blocks);
    CRegionCombiner::Block output = CRegionCombiner::AllocateBlock(blockSize);
    return Rate(blockSize * blocks, repeats, [&](int r) {
        for (std::size_t i = 0; i < blocks; ++i) {
            field.MultiplyRegion(inputs[i].get(), output.get(),
                                 static_cast<std::uint16_t>(0x1234 + i + r), blockSize, true);
        }
    });
}

// sources: how many the kernel adds in one pass over the output.
double Kernel(const CRegionKernel& kernel, std::size_t sources, std::size_t blockSize,
              std::size_t blocks, int repeats) {
    const auto inputs = Inputs(blockSize, blocks);
    CRegionCombiner::Block output = CRegionCombiner::AllocateBlock(blockSize);
    std::vector<CRegionKernel::Factor> factors;
    for (std::size_t i = 0; i < blocks; ++i) {
        factors.push_back(kernel.Prepare(static_cast<std::uint16_t>(0x1234 + i)));
    }
    std::vector<CRegionKernel::Term> terms(sources);
    return Rate(blockSize * blocks, repeats, [&](int) {
        for (std::size_t i = 0; i < blocks; i += sources) {
            const std::size_t count = std::min(sources, blocks - i);
            for (std::size_t t = 0; t < count; ++t)
                terms[t] = {inputs[i + t].get(), &factors[i + t]};
            kernel.MultiplyAccumulate(terms.data(), count, output.get(), blockSize);
        }
    });
}

// The combiner on the caller's thread: every input into each of `outputs` blocks.
double Pass(std::size_t outputs, std::size_t blockSize, std::size_t blocks, int repeats) {
    const auto inputs = Inputs(blockSize, 1);
    return Rate(blockSize * blocks * outputs, repeats, [&](int r) {
        CRegionCombiner combiner(outputs, blockSize, 0);
        std::vector<std::uint16_t> coefficients(outputs);
        for (std::size_t i = 0; i < blocks; ++i) {
            CRegionCombiner::Block block = combiner.TakeBlock();
            std::memcpy(block.get(), inputs[0].get(), blockSize);
            for (std::size_t k = 0; k < outputs; ++k) {
                coefficients[k] = static_cast<std::uint16_t>(1 + i * 131 + k * 7 + r);
            }
            combiner.Add(std::move(block), coefficients);
        }
        combiner.Finish();
    });
}

}  // namespace

int main() {
    std::printf("region multiply-accumulate, one thread, GB/s of input bytes x blocks:\n");
    std::printf("%-34s %10s %10s\n", "", "in cache", "712 KiB");
    const double reference = Reference(kLarge, kLargeCount, 20);
    std::printf("%-34s %10.2f %10.2f\n", "GF-Complete, 1 source a pass",
                Reference(kSmall, 16, 4000), reference);
    for (const CRegionKernel::EPath path : CRegionKernel::Paths()) {
        const CRegionKernel kernel(path);
        for (const std::size_t sources : {std::size_t{1}, std::size_t{16}}) {
            char name[64];
            std::snprintf(name, sizeof name, "%s, %zu source%s a pass", CRegionKernel::Name(path),
                          sources, sources == 1 ? "" : "s");
            std::printf("%-34s %10.2f %10.2f\n", name, Kernel(kernel, sources, kSmall, 16, 4000),
                        Kernel(kernel, sources, kLarge, kLargeCount, 20));
        }
    }
    // The blocks of a recovery cut: 92 inputs of 712 KiB (64 MiB) into 16 and into 64 blocks.
    for (const std::size_t outputs : {std::size_t{16}, std::size_t{64}}) {
        const double rate = Pass(outputs, kLarge, kLargeCount, 3);
        std::printf("combiner, 64 MiB into %2zu blocks     %10s %10.2f  (%.2f x GF-Complete)\n",
                    outputs, "", rate, rate / reference);
    }
    return 0;
}
