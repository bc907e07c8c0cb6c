/*
 * Turns the size index kept in the profile into bytes: 3 gives 1457152, 4 gives the free size.
 */
#include "settings/cut_size_presets.h"

namespace settings {

std::optional<std::uint32_t> CutSizeOf(int nSize, std::uint32_t dwFreeSize) {
    const auto index = static_cast<unsigned>(nSize);
    if (index < kCutSizePresets.size()) return kCutSizePresets[index].size;
    if (index == kFreeSizeIndex && dwFreeSize >= 1) return dwFreeSize;
    return std::nullopt;
}

}  // namespace settings
