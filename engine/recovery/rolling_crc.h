#pragma once

#include <cstddef>
#include <cstdint>

// A CRC-32 (zlib's) of a window of width bytes, rolled on a byte at a time: kept without its
// start and end inversions, which for a given width add a constant.
class CRollingCrc {
public:
    explicit CRollingCrc(std::size_t width);
    void Start(const unsigned char* window, std::size_t width);
    void Roll(unsigned char out, unsigned char in) {
        m_raw = ((m_raw >> 8) ^ m_step[(m_raw ^ in) & 0xFF]) ^ m_out[out];
    }
    std::uint32_t Crc() const { return m_raw ^ m_zeros; }

private:
    std::uint32_t m_step[256];
    std::uint32_t m_out[256];
    std::uint32_t m_zeros = 0;  // the CRC of width zeros: the inversions' part
    std::uint32_t m_raw = 0;
};
