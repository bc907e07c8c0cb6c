#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The region multiply-accumulate of GF(2^16) (polynomial 0x1100B, 16-bit little-endian words)
// over several sources at once: destination += f1 * s1 + f2 * s2 + ..., so the destination is
// read and written once for all of them. One path per instruction set, the best this CPU runs
// chosen at run time; any path gives the same bytes.
class CRegionKernel {
public:
    enum class EPath { Portable, Avx2, Gfni };

    // A factor in the form its path multiplies by: made once, used for any number of regions.
    struct alignas(64) Factor {
        unsigned char bytes[128];
    };
    struct Term {
        const unsigned char* source;
        const Factor* factor;
    };

    // The paths this CPU runs, the fastest last.
    static std::vector<EPath> Paths();
    static const char* Name(EPath path);
    // The fastest of them.
    static const CRegionKernel& Best();

    // path: one of Paths().
    explicit CRegionKernel(EPath path);

    EPath Path() const { return m_path; }
    Factor Prepare(std::uint16_t factor) const;
    // destination += the sum of each term's factor times its source, over bytes (even) bytes.
    // Any alignment; a source may not overlap the destination.
    void MultiplyAccumulate(const Term* terms, std::size_t count, unsigned char* destination,
                            std::size_t bytes) const;

private:
    using Body = void (*)(const Term* terms, std::size_t count, unsigned char* destination,
                          std::size_t chunks);

    EPath m_path;
    Body m_body;
    std::size_t m_nChunk;  // the bytes the body takes at a time
};
