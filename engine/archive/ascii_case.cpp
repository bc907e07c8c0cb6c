/*
 * Folds A to Z to lower case byte by byte, and builds equality and a suffix test on that.
 */
#include "engine/archive/ascii_case.h"

#include <algorithm>

namespace engine {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    // The size test comes first: with a shorter text the unsigned subtraction would wrap around.
    return text.size() >= suffix.size() &&
           EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace engine
