/*
 * Copies a text byte by byte and escapes what could upset a terminal; UTF-8 letters pass
 * unchanged, as their bytes are 0x80 or above.
 */
#include "cli/printable.h"

#include <cstdio>

std::string Printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, such bytes would be negative and pass for control bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}
