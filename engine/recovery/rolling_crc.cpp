/*
 * Builds the tables that let Roll advance a window's CRC without rereading the window; Start must
 * seed the state first.
 */
#include "engine/recovery/rolling_crc.h"

#include <zlib.h>

#include <vector>

CRollingCrc::CRollingCrc(std::size_t width) {
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // For n = 128, seven plain shifts reach 1 and the eighth leaves 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        m_step[n] = c;
    }
    const std::vector<unsigned char> zeros(width, 0);
    const uLong none = crc32_z(0, nullptr, 0);
    m_zeros = static_cast<std::uint32_t>(crc32_z(none, zeros.data(), zeros.size()));
    const auto length = static_cast<z_off_t>(width);
    const uLong zero = crc32_z(none, zeros.data(), 1);
    // The CRC of width + 1 zeros: XORing it out below cancels the inversions, so m_out[0] is 0.
    const uLong base = crc32_combine(zero, m_zeros, length);
    for (std::uint32_t b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        // A byte that leaves the window: its part in the CRC, width bytes on.
        m_out[b] = static_cast<std::uint32_t>(
            crc32_combine(crc32_z(none, &byte, 1), m_zeros, length) ^ base);
    }
}

// width must equal the constructor's, since m_zeros and m_out hold for that length alone.
void CRollingCrc::Start(const unsigned char* window, std::size_t width) {
    m_raw = static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), window, width)) ^ m_zeros;
}
