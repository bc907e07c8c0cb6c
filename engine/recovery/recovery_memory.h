#pragma once

#include <cstdint>

// The memory a run may give recovery data by default: its blocks in memory at once, beside
// the reads in flight. A cut or repair whose blocks do not fit works them in groups, reading
// the pieces again for each group after the first.
inline constexpr std::uint64_t kRecoveryMemory = std::uint64_t{128} << 20;
