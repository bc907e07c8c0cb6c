#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The library's header declares C functions without saying so.
extern "C" {
#include <gf_complete.h>
}

// GF(2^16) with the generator x^16 + x^12 + x^3 + x + 1 (0x1100B), the field of the PAR2
// Reed-Solomon code. Single products use log tables built once from GF-Complete; its region
// product (MultiplyRegion) is the reference the faster CRegionKernel is checked and timed
// against. Regions are 16-bit little-endian words, and a region and its destination must
// share their alignment modulo 16.
class CGf16 {
public:
    static constexpr std::uint32_t kPolynomial = 0x1100B;
    static constexpr std::uint32_t kOrder = 65535;  // of the multiplicative group

    // The one field, made on first use; safe to use from any thread.
    static const CGf16& Field();

    CGf16(const CGf16&) = delete;
    CGf16& operator=(const CGf16&) = delete;
    ~CGf16();

    std::uint16_t Multiply(std::uint16_t a, std::uint16_t b) const;
    // a must not be 0.
    std::uint16_t Inverse(std::uint16_t a) const;
    // 2 to the power n.
    std::uint16_t Exp(std::uint32_t n) const { return m_exp[n % kOrder]; }
    // a must not be 0.
    std::uint32_t Log(std::uint16_t a) const { return m_log[a]; }
    std::uint16_t Power(std::uint16_t base, std::uint32_t exponent) const;

    // destination = factor * source, or destination += factor * source when accumulate.
    // bytes is even.
    void MultiplyRegion(const void* source, void* destination, std::uint16_t factor,
                        std::size_t bytes, bool accumulate) const;

private:
    CGf16();

    struct FreeScratch {
        void operator()(void* memory) const;
    };
    // The library's tables, had here: its own allocation is not checked.
    std::unique_ptr<void, FreeScratch> m_scratch;
    mutable gf_t m_gf{};
    std::vector<std::uint16_t> m_exp;
    std::vector<std::uint32_t> m_log;
};
