#pragma once

#include <optional>

namespace framework {

struct KeyboardLocks {
    bool kana = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The lock states of the keyboard as the display server reports them; nullopt where the
// platform gives no way to read them (Wayland, offscreen). A lock the keyboard map does not
// know reads as off.
std::optional<KeyboardLocks> ReadKeyboardLocks();

}  // namespace framework
