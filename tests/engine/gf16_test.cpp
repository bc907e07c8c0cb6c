#include "engine/recovery/gf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/recovery/gf_matrix.h"

namespace {

// Carry-less product reduced by 0x1100B, bit by bit: the field's definition, not its tables.
std::uint16_t Reference(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (; b != 0; b >>= 1, a <<= 1) {
        if (a & 0x10000) a ^= 0x1100B;
        if (b & 1) product ^= a;
    }
    return static_cast<std::uint16_t>(product);
}

TEST(Gf16Test, ProductsAndInversesMatchTheFieldsDefinition) {
    const CGf16& field = CGf16::Field();
    struct Case {
        std::uint16_t a, b, product;
    };
    // x * x^15 = x^16 = x^12 + x^3 + x + 1; 3 * 3 = x^2 + 1; x^15 * x^15 = x^30 reduced by hand.
    const Case known[] = {{2, 0x8000, 0x100B}, {3, 3, 5},           {0x100, 0x100, 0x100B},
                          {0, 0x1234, 0},      {1, 0xBEEF, 0xBEEF}, {0x8000, 0x8000, 0x8EFA}};
    for (const Case& c : known) {
        EXPECT_EQ(field.Multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(Reference(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const auto a = static_cast<std::uint16_t>(random());
        const auto b = static_cast<std::uint16_t>(random());
        ASSERT_EQ(field.Multiply(a, b), Reference(a, b)) << a << " * " << b;
        if (a != 0) {
            ASSERT_EQ(field.Multiply(a, field.Inverse(a)), 1) << a;
        }
    }
    // 2 generates the whole group: its powers repeat first at 65535.
    EXPECT_EQ(field.Exp(65535), 1);
    EXPECT_EQ(field.Power(2, 16), 0x100B);
    EXPECT_EQ(field.Log(0x100B), 16U);
}

TEST(Gf16Test, RegionProductsAreWordByWordLittleEndian) {
    const CGf16& field = CGf16::Field();
    // Odd sizes of whole words, at an offset, so the library's unaligned head and tail count.
    for (const std::size_t words : {1U, 3U, 7U, 64U, 1000U}) {
        alignas(64) static unsigned char source[4096 + 32];
        alignas(64) static unsigned char destination[4096 + 32];
        std::mt19937 random(static_cast<unsigned>(words));
        for (unsigned char& byte : source) byte = static_cast<unsigned char>(random());
        for (unsigned char& byte : destination) byte = static_cast<unsigned char>(random());
        std::vector<unsigned char> before(destination, destination + sizeof destination);
        const std::uint16_t factor = 0x5A3C;
        field.MultiplyRegion(source + 2, destination + 2, factor, words * 2, true);
        for (std::size_t w = 0; w < words; ++w) {
            const unsigned char* in = source + 2 + 2 * w;
            const std::uint16_t value = static_cast<std::uint16_t>(in[0] | in[1] << 8);
            const std::uint16_t old =
                static_cast<std::uint16_t>(before[2 + 2 * w] | before[3 + 2 * w] << 8);
            const std::uint16_t expected = old ^ Reference(value, factor);
            const unsigned char* out = destination + 2 + 2 * w;
            ASSERT_EQ(static_cast<std::uint16_t>(out[0] | out[1] << 8), expected) << w;
        }
        EXPECT_EQ(std::memcmp(destination + 2 + 2 * words, before.data() + 2 + 2 * words,
                              sizeof destination - 2 - 2 * words),
                  0);
    }
}

TEST(GfMatrixTest, SolvesAKnownSystemAndRefusesASingularOne) {
    const CGf16& field = CGf16::Field();
    // x = (3, 7, 0x1234) under a Vandermonde matrix of 2, 4, 8: b = A x, then A^-1 b = x.
    CGfMatrix a(3, 3);
    const std::uint16_t bases[] = {2, 4, 8};
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c)
            a.At(r, c) = field.Power(bases[c], static_cast<std::uint32_t>(r));
    }
    CGfMatrix x(3, 1);
    x.At(0, 0) = 3;
    x.At(1, 0) = 7;
    x.At(2, 0) = 0x1234;
    const CGfMatrix b = a * x;
    // Row 0 is all ones: its sum is the plain exclusive or.
    EXPECT_EQ(b.At(0, 0), 3 ^ 7 ^ 0x1234);
    const std::optional<CGfMatrix> inverse = a.Inverse();
    ASSERT_TRUE(inverse);
    EXPECT_EQ(*inverse * b, x);
    CGfMatrix identity(3, 3);
    for (std::size_t i = 0; i < 3; ++i) identity.At(i, i) = 1;
    EXPECT_EQ(a * *inverse, identity);

    // A zero in the first pivot's place takes a row swap.
    CGfMatrix swapped(2, 2);
    swapped.At(0, 1) = 5;
    swapped.At(1, 0) = 9;
    swapped.At(1, 1) = 1;
    const std::optional<CGfMatrix> swappedInverse = swapped.Inverse();
    ASSERT_TRUE(swappedInverse);
    CGfMatrix two(2, 2);
    two.At(0, 0) = two.At(1, 1) = 1;
    EXPECT_EQ(swapped * *swappedInverse, two);

    // The third row is the sum of the first two: no inverse.
    CGfMatrix singular(3, 3);
    for (std::size_t c = 0; c < 3; ++c) {
        singular.At(0, c) = a.At(1, c);
        singular.At(1, c) = a.At(2, c);
        singular.At(2, c) = a.At(1, c) ^ a.At(2, c);
    }
    EXPECT_FALSE(singular.Inverse());
    EXPECT_FALSE(CGfMatrix(2, 3).Inverse());
}

}  // namespace
