/*
 * Sets up a GF-Complete field of 16-bit words and derives from it a pair of power and logarithm
 * tables. Products, inverses and powers of single words then become sums, differences and
 * multiples of logarithms modulo 65535, with zero handled apart because it has no logarithm. Whole
 * regions go to the library instead, except for the bytes its alignment rules exclude, which pass
 * through the single-word product.
 */
#include "engine/recovery/gf16.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>

const CGf16& CGf16::Field() {
    static const CGf16 field;
    return field;
}

void CGf16::FreeScratch::operator()(void* memory) const {
    std::free(memory);
}

CGf16::CGf16() : m_exp(kOrder), m_log(kOrder + 1, 0) {
    const int size =
        gf_scratch_size(16, GF_MULT_DEFAULT, GF_REGION_DEFAULT, GF_DIVIDE_DEFAULT, 0, 0);
    if (size <= 0) throw std::runtime_error("GF(2^16) cannot be set up");
    // Out of memory is std::bad_alloc, as for any other allocation.
    m_scratch.reset(std::aligned_alloc(64, (static_cast<std::size_t>(size) + 63) / 64 * 64));
    if (!m_scratch) throw std::bad_alloc();
    if (gf_init_hard(&m_gf, 16, GF_MULT_DEFAULT, GF_REGION_DEFAULT, GF_DIVIDE_DEFAULT, kPolynomial,
                     0, 0, nullptr, m_scratch.get()) == 0) {
        throw std::runtime_error("GF(2^16) cannot be set up");
    }
    // Multiplying by 2 runs through all 65535 nonzero words before it returns to 1, so each gets
    // one power and one logarithm; m_log[0] keeps its filler 0 and must not be read as a
    // logarithm.
    std::uint32_t value = 1;
    for (std::uint32_t n = 0; n < kOrder; ++n) {
        m_exp[n] = static_cast<std::uint16_t>(value);
        m_log[value] = n;
        value = m_gf.multiply.w32(&m_gf, value, 2);
    }
}

CGf16::~CGf16() {
    gf_free(&m_gf, 0);
}

std::uint16_t CGf16::Multiply(std::uint16_t a, std::uint16_t b) const {
    if (a == 0 || b == 0) return 0;
    return m_exp[(m_log[a] + m_log[b]) % kOrder];
}

std::uint16_t CGf16::Inverse(std::uint16_t a) const {
    // The remainder matters for a = 1: its logarithm 0 gives 65535, one past the table, which
    // wraps to m_exp[0] = 1.
    return m_exp[(kOrder - m_log[a]) % kOrder];
}

std::uint16_t CGf16::Power(std::uint16_t base, std::uint32_t exponent) const {
    if (exponent == 0) return 1;
    if (base == 0) return 0;
    // Widened first, as 65534 times a 32-bit exponent can overflow 32 bits.
    return m_exp[static_cast<std::uint64_t>(m_log[base]) * exponent % kOrder];
}

void CGf16::MultiplyRegion(const void* source, void* destination, std::uint16_t factor,
                           std::size_t bytes, bool accumulate) const {
    auto* from = static_cast<unsigned char*>(const_cast<void*>(source));
    auto* to = static_cast<unsigned char*>(destination);
    // The library works a region's unaligned head as a whole 16-byte unit, writing past a
    // region that ends inside it, and needs both regions aligned alike: such bytes are done
    // here word by word.
    const auto offset = reinterpret_cast<std::uintptr_t>(to) % 16;
    // With the destination 6 bytes past a 16-byte boundary, head is 10; a shorter region, or a
    // source at another offset, is done wholly here.
    std::size_t head = offset == 0 ? 0 : 16 - offset;
    if (reinterpret_cast<std::uintptr_t>(from) % 16 != offset || head > bytes) head = bytes;
    for (std::size_t i = 0; i + 1 < head; i += 2) {
        const auto word = static_cast<std::uint16_t>(from[i] | from[i + 1] << 8);
        std::uint16_t product = Multiply(word, factor);
        if (accumulate) product ^= static_cast<std::uint16_t>(to[i] | to[i + 1] << 8);
        to[i] = static_cast<unsigned char>(product & 0xFF);
        to[i + 1] = static_cast<unsigned char>(product >> 8);
    }
    from += head;
    to += head;
    bytes -= head;
    // It takes an int count and a non-const source it does not write.
    constexpr std::size_t kMost = (INT_MAX / 64) * 64;
    while (bytes > 0) {
        const std::size_t part = bytes < kMost ? bytes : kMost;
        m_gf.multiply_region.w32(&m_gf, from, to, factor, static_cast<int>(part),
                                 accumulate ? 1 : 0);
        from += part;
        to += part;
        bytes -= part;
    }
}
