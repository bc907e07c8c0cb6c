#include "engine/recovery/region_kernel.h"

#include <immintrin.h>

#include <cstring>
#include <stdexcept>

// Every path works on its own form of a factor f: the products of f with each nibble (or byte)
// of a word, found from f * x^i by linearity. The vector paths first part a word's low and
// high bytes, since the lookups and matrices there act on single bytes.

namespace {

constexpr std::size_t kLargestChunk = 256;

using Basis = std::uint16_t[16];

// f * x^i for i = 0..15.
void MakeBasis(std::uint16_t factor, Basis& basis) {
    basis[0] = factor;
    for (int i = 1; i < 16; ++i) {
        const std::uint16_t last = basis[i - 1];
        basis[i] = static_cast<std::uint16_t>((last << 1) ^ ((last & 0x8000) != 0 ? 0x100B : 0));
    }
}

// The products of f with each nibble value at nibble p of a word, built by linearity.
void NibbleTable(const Basis& basis, unsigned p, std::uint16_t (&table)[16]) {
    table[0] = 0;
    for (unsigned bit = 0, step = 1; bit < 4; ++bit, step <<= 1) {
        for (unsigned i = 0; i < step; ++i) table[i + step] = table[i] ^ basis[4 * p + bit];
    }
}

// The 8x8 bit matrix taking the input byte at bit `from` of a word to the output byte at bit
// `to` of its product, in the affine instruction's form (output bit i is row 7 - i).
std::uint64_t ByteMatrix(const Basis& basis, int from, int to) {
    // Column j (the image of input bit j) in byte j, then transposed and the rows reversed.
    std::uint64_t x = 0;
    for (int j = 0; j < 8; ++j)
        x |= static_cast<std::uint64_t>((basis[from + j] >> to) & 0xFF) << (8 * j);
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x ^= t ^ (t << 28);
    return __builtin_bswap64(x);
}

// Portable: four tables of 16 products, one per nibble of the source word.
void PortableBody(const CRegionKernel::Term* terms, std::size_t count, unsigned char* destination,
                  std::size_t words) {
    for (std::size_t t = 0; t < count; ++t) {
        std::uint16_t table[64];
        std::memcpy(table, terms[t].factor->bytes, sizeof table);
        const unsigned char* source = terms[t].source;
        for (std::size_t w = 0; w < 2 * words; w += 2) {
            const unsigned low = source[w];
            const unsigned high = source[w + 1];
            const std::uint16_t product = table[low & 15] ^ table[16 + (low >> 4)] ^
                                          table[32 + (high & 15)] ^ table[48 + (high >> 4)];
            destination[w] ^= static_cast<unsigned char>(product & 0xFF);
            destination[w + 1] ^= static_cast<unsigned char>(product >> 8);
        }
    }
}

// AVX2: the nibble tables as byte shuffles, on 128 bytes at a time held as low and high bytes
// until every term is in.
__attribute__((target("avx2"))) void Avx2Body(const CRegionKernel::Term* terms, std::size_t count,
                                              unsigned char* destination, std::size_t chunks) {
    const __m256i part = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                          2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m256i join = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0,
                                          8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    for (std::size_t c = 0; c < chunks; ++c) {
        unsigned char* out = destination + c * 128;
        __m256i low[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        __m256i high[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        for (std::size_t t = 0; t < count; ++t) {
            const unsigned char* in = terms[t].source + c * 128;
            const auto* table = reinterpret_cast<const __m128i*>(terms[t].factor->bytes);
            __m256i tables[8];
            for (int i = 0; i < 8; ++i) tables[i] = _mm256_broadcastsi128_si256(table[i]);
            for (int h = 0; h < 2; ++h) {
                const __m256i a = _mm256_shuffle_epi8(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64 * h)), part);
                const __m256i b = _mm256_shuffle_epi8(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64 * h + 32)), part);
                const __m256i l = _mm256_unpacklo_epi64(a, b);
                const __m256i u = _mm256_unpackhi_epi64(a, b);
                const __m256i n[4] = {
                    _mm256_and_si256(l, nibble), _mm256_and_si256(_mm256_srli_epi16(l, 4), nibble),
                    _mm256_and_si256(u, nibble), _mm256_and_si256(_mm256_srli_epi16(u, 4), nibble)};
                low[h] = _mm256_xor_si256(
                    low[h],
                    _mm256_xor_si256(_mm256_xor_si256(_mm256_shuffle_epi8(tables[0], n[0]),
                                                      _mm256_shuffle_epi8(tables[2], n[1])),
                                     _mm256_xor_si256(_mm256_shuffle_epi8(tables[4], n[2]),
                                                      _mm256_shuffle_epi8(tables[6], n[3]))));
                high[h] = _mm256_xor_si256(
                    high[h],
                    _mm256_xor_si256(_mm256_xor_si256(_mm256_shuffle_epi8(tables[1], n[0]),
                                                      _mm256_shuffle_epi8(tables[3], n[1])),
                                     _mm256_xor_si256(_mm256_shuffle_epi8(tables[5], n[2]),
                                                      _mm256_shuffle_epi8(tables[7], n[3]))));
            }
        }
        for (int h = 0; h < 2; ++h) {
            auto* at = reinterpret_cast<__m256i*>(out + 64 * h);
            const __m256i a = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(low[h], high[h]), join);
            const __m256i b = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(low[h], high[h]), join);
            _mm256_storeu_si256(at, _mm256_xor_si256(_mm256_loadu_si256(at), a));
            _mm256_storeu_si256(at + 1, _mm256_xor_si256(_mm256_loadu_si256(at + 1), b));
        }
    }
}

// GFNI: each 16-byte lane parted into 8 low bytes and 8 high bytes, then one affine map takes
// low to low and high to high, another low to high and high to low (its halves swapped once
// at the end), on 256 bytes at a time. (The masked forms: the plain ones leave a part undefined
// that the compiler then warns of.)
__attribute__((target("avx512f,avx512bw,gfni"))) void GfniBody(const CRegionKernel::Term* terms,
                                                               std::size_t count,
                                                               unsigned char* destination,
                                                               std::size_t chunks) {
    const __m512i part = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15));
    const __m512i join = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
    for (std::size_t c = 0; c < chunks; ++c) {
        unsigned char* out = destination + c * 256;
        __m512i same[4];
        __m512i crossed[4];
        for (int v = 0; v < 4; ++v) same[v] = crossed[v] = _mm512_setzero_si512();
        for (std::size_t t = 0; t < count; ++t) {
            const unsigned char* in = terms[t].source + c * 256;
            const __m512i straight = _mm512_load_si512(terms[t].factor->bytes);
            const __m512i across = _mm512_load_si512(terms[t].factor->bytes + 64);
            for (int v = 0; v < 4; ++v) {
                const __m512i parted = _mm512_shuffle_epi8(_mm512_loadu_si512(in + 64 * v), part);
                same[v] =
                    _mm512_xor_si512(same[v], _mm512_gf2p8affine_epi64_epi8(parted, straight, 0));
                crossed[v] =
                    _mm512_xor_si512(crossed[v], _mm512_gf2p8affine_epi64_epi8(parted, across, 0));
            }
        }
        for (int v = 0; v < 4; ++v) {
            const __m512i sum = _mm512_xor_si512(
                same[v], _mm512_maskz_shuffle_epi32(0xFFFF, crossed[v], _MM_PERM_BADC));
            unsigned char* at = out + 64 * v;
            _mm512_storeu_si512(
                at, _mm512_xor_si512(_mm512_loadu_si512(at), _mm512_shuffle_epi8(sum, join)));
        }
    }
}

}  // namespace

std::vector<CRegionKernel::EPath> CRegionKernel::Paths() {
    __builtin_cpu_init();
    std::vector<EPath> paths{EPath::Portable};
    if (__builtin_cpu_supports("avx2")) paths.push_back(EPath::Avx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("gfni")) {
        paths.push_back(EPath::Gfni);
    }
    return paths;
}

const char* CRegionKernel::Name(EPath path) {
    switch (path) {
        case EPath::Portable:
            return "portable";
        case EPath::Avx2:
            return "AVX2";
        case EPath::Gfni:
            return "GFNI/AVX-512";
    }
    return "";
}

const CRegionKernel& CRegionKernel::Best() {
    static const CRegionKernel best(Paths().back());
    return best;
}

CRegionKernel::CRegionKernel(EPath path) : m_path(path) {
    switch (path) {
        case EPath::Portable:
            m_body = PortableBody;
            m_nChunk = 2;
            break;
        case EPath::Avx2:
            m_body = Avx2Body;
            m_nChunk = 128;
            break;
        case EPath::Gfni:
            m_body = GfniBody;
            m_nChunk = 256;
            break;
        default:
            throw std::invalid_argument("no such region kernel");
    }
}

CRegionKernel::Factor CRegionKernel::Prepare(std::uint16_t factor) const {
    Basis basis;
    MakeBasis(factor, basis);
    Factor prepared{};
    switch (m_path) {
        case EPath::Portable: {
            std::uint16_t table[4][16];
            for (unsigned p = 0; p < 4; ++p) NibbleTable(basis, p, table[p]);
            std::memcpy(prepared.bytes, table, sizeof table);
            break;
        }
        case EPath::Avx2:
            for (unsigned p = 0; p < 4; ++p) {
                std::uint16_t table[16];
                NibbleTable(basis, p, table);
                for (unsigned v = 0; v < 16; ++v) {
                    prepared.bytes[32 * p + v] = static_cast<unsigned char>(table[v] & 0xFF);
                    prepared.bytes[32 * p + 16 + v] = static_cast<unsigned char>(table[v] >> 8);
                }
            }
            break;
        case EPath::Gfni: {
            // Lanes hold the low bytes in their first half, the high bytes in their second.
            const std::uint64_t straight[2] = {ByteMatrix(basis, 0, 0), ByteMatrix(basis, 8, 8)};
            const std::uint64_t across[2] = {ByteMatrix(basis, 0, 8), ByteMatrix(basis, 8, 0)};
            for (int q = 0; q < 8; ++q) {
                std::memcpy(prepared.bytes + 8 * q, &straight[q % 2], 8);
                std::memcpy(prepared.bytes + 64 + 8 * q, &across[q % 2], 8);
            }
            break;
        }
    }
    return prepared;
}

void CRegionKernel::MultiplyAccumulate(const Term* terms, std::size_t count,
                                       unsigned char* destination, std::size_t bytes) const {
    if (count == 0) return;
    const std::size_t chunks = bytes / m_nChunk;
    if (chunks > 0) m_body(terms, count, destination, chunks);
    const std::size_t done = chunks * m_nChunk;
    const std::size_t rest = bytes - done;
    if (rest == 0) return;
    // The last part chunk, worked in zero-padded copies: no byte past the regions is touched.
    alignas(64) unsigned char out[kLargestChunk] = {};
    alignas(64) unsigned char in[kLargestChunk] = {};
    std::memcpy(out, destination + done, rest);
    for (std::size_t t = 0; t < count; ++t) {
        std::memcpy(in, terms[t].source + done, rest);
        const Term padded{in, terms[t].factor};
        m_body(&padded, 1, out, 1);
    }
    std::memcpy(destination + done, out, rest);
}
