#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The cut sizes of the floppy disks, by the index the setting "Size" stores.
namespace settings {

struct CutSizePreset {
    std::string_view label;  // as the options page and kestrup-cli name it, without mnemonic
    std::uint32_t size;      // bytes
};

inline constexpr std::array<CutSizePreset, 4> kCutSizePresets{{
    {"640KB", 637952},
    {"720KB", 730112},
    {"1.2MB", 1250304},
    {"1.44MB", 1457152},
}};

// The index that takes the free size in place of a preset.
inline constexpr int kFreeSizeIndex = 4;

// The cut size of index nSize: a preset's size, dwFreeSize for kFreeSizeIndex; nullopt for
// any other index (compared unsigned, so a negative one too), and for a free size of 0, which
// would give pieces of nothing. Where this has no size, the cut size stays as it was.
std::optional<std::uint32_t> CutSizeOf(int nSize, std::uint32_t dwFreeSize);

}  // namespace settings
