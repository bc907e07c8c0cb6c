#pragma once

#include <vector>

#include "res/command_id.h"

namespace res {

// Virtual keys the table uses; letters are their ASCII capitals.
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_F2 = 0x71;

inline constexpr unsigned FSHIFT = 0x04;
inline constexpr unsigned FCONTROL = 0x08;
inline constexpr unsigned FALT = 0x10;

struct Accelerator {
    unsigned key = 0;        // 'A'..'Z' or VK_F1, VK_F2
    unsigned modifiers = 0;  // FSHIFT | FCONTROL | FALT
    CommandId command{};
};

// Table IDR_MAINFRAME; empty for any other id.
const std::vector<Accelerator>& FindAccelerators(unsigned id);

}  // namespace res
