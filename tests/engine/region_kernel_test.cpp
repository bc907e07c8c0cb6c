/*
 * Checks that each path the kernel offers gives, byte for byte, what GF-Complete gives when
 * several sources, each times its own 16-bit factor, are added into one destination. For a case
 * the test lays out random regions at chosen misalignments, takes the expected bytes from
 * Reference while the destination is still untouched, then runs the kernel once and compares.
 * Random bytes around the destination show whether the kernel wrote outside it.
 */
#include "engine/recovery/region_kernel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/recovery/gf16.h"

namespace {

// GF-Complete's region product, one source at a time, on 64-byte aligned copies so that its
// own vector code (not the word-by-word head) does the work.
std::vector<unsigned char> Reference(const std::vector<const unsigned char*>& sources,
                                     const std::vector<std::uint16_t>& factors,
                                     const unsigned char* destination, std::size_t bytes) {
    const CGf16& field = CGf16::Field();
    // A case may be at most 1 << 20 bytes long, the size of these buffers; the longest in kCases
    // is half that. Being static they stay off the stack, but calls share them and must not
    // overlap.
    alignas(64) static unsigned char in[1 << 20];
    alignas(64) static unsigned char out[1 << 20];
    // The products are added to what the destination already holds, so the sum starts from its
    // bytes and not from zero.
    std::memcpy(out, destination, bytes);
    for (std::size_t t = 0; t < sources.size(); ++t) {
        std::memcpy(in, sources[t], bytes);
        field.MultiplyRegion(in, out, factors[t], bytes, true);
    }
    return {out, out + bytes};
}

struct Case {
    std::size_t bytes;
    std::size_t terms;
    std::size_t sourceOffset;  // from a 64-byte boundary
    std::size_t destinationOffset;
};

// Lengths either side of each path's chunk (2, 128 and 256 bytes), single and many sources,
// starts on no common boundary, and sources whose alignment differs from one another.
const Case kCases[] = {
    {2, 1, 0, 0},     {6, 3, 1, 5},      {126, 2, 0, 2},     {130, 16, 3, 0},
    {254, 5, 7, 9},   {256, 1, 0, 0},    {258, 17, 2, 2},    {1022, 16, 33, 1},
    {4098, 3, 0, 63}, {65538, 16, 5, 0}, {99990, 20, 11, 7}, {1 << 19, 16, 0, 0},
};

TEST(RegionKernel, EveryPathMatchesGfCompleteOnRandomRegions) {
    const std::vector<CRegionKernel::EPath> paths = CRegionKernel::Paths();
    ASSERT_EQ(paths.front(), CRegionKernel::EPath::Portable);
    EXPECT_EQ(CRegionKernel::Best().Path(), paths.back());
    // The fixed seed gives the same bytes and factors on each run, so a mismatch can be repeated.
    std::mt19937 random(20270103);
    for (const CRegionKernel::EPath path : paths) {
        SCOPED_TRACE(CRegionKernel::Name(path));
        const CRegionKernel kernel(path);
        for (const Case& test : kCases) {
            SCOPED_TRACE(testing::Message() << test.bytes << " bytes, " << test.terms << " terms");
            constexpr std::size_t kGuard = 64;
            std::vector<std::vector<unsigned char>> storage;
            std::vector<const unsigned char*> sources;
            std::vector<std::uint16_t> factors;
            std::vector<CRegionKernel::Factor> prepared;
            for (std::size_t t = 0; t < test.terms; ++t) {
                // The 128 spare bytes cover the start offset below: at most 63 to reach a boundary
                // and 63 past it, 126 together.
                storage.emplace_back(test.bytes + 128);
                for (unsigned char& byte : storage.back())
                    byte = static_cast<unsigned char>(random());
                const auto base = reinterpret_cast<std::uintptr_t>(storage.back().data());
                // A block 16 bytes past a boundary, with sourceOffset 5 and t 2, gives 48 + 7 =
                // 55. The outer % 64 turns 64 into 0 for a block already aligned.
                const std::size_t offset = (64 - base % 64) % 64 + (test.sourceOffset + t) % 64;
                // When storage grows, the inner vectors are moved and keep their heap blocks, so
                // the pointers taken earlier stay valid.
                sources.push_back(storage.back().data() + offset);
                // The edges of the field among random factors: 0, 1 and the largest.
                const std::uint16_t edges[] = {0, 1, 0xFFFF};
                factors.push_back(t < 3 && test.terms > 3 ? edges[t]
                                                          : static_cast<std::uint16_t>(random()));
                prepared.push_back(kernel.Prepare(factors.back()));
            }
            // The terms point into prepared, so they are built only after its last push_back,
            // which could have moved its elements.
            std::vector<CRegionKernel::Term> terms;
            for (std::size_t t = 0; t < test.terms; ++t)
                terms.push_back({sources[t], &prepared[t]});

            // The destination starts 64 to 190 bytes in, which leaves at least 66 of the 256 extra
            // bytes behind it.
            std::vector<unsigned char> buffer(test.bytes + 2 * kGuard + 128);
            for (unsigned char& byte : buffer) byte = static_cast<unsigned char>(random());
            const auto base = reinterpret_cast<std::uintptr_t>(buffer.data() + kGuard);
            unsigned char* destination =
                buffer.data() + kGuard + (64 - base % 64) % 64 + test.destinationOffset;
            const std::vector<unsigned char> before = buffer;
            const std::vector<unsigned char> expected =
                Reference(sources, factors, destination, test.bytes);

            kernel.MultiplyAccumulate(terms.data(), terms.size(), destination, test.bytes);
            const std::size_t at = static_cast<std::size_t>(destination - buffer.data());
            ASSERT_EQ(std::memcmp(destination, expected.data(), test.bytes), 0);
            EXPECT_EQ(std::memcmp(buffer.data(), before.data(), at), 0);
            EXPECT_EQ(std::memcmp(buffer.data() + at + test.bytes, before.data() + at + test.bytes,
                                  buffer.size() - at - test.bytes),
                      0);
        }
    }
}

}  // namespace
