#pragma once

#include <string_view>

// Case-insensitive comparisons fold ASCII letters only and compare every other byte as it is:
// a UTF-8 or CP932 byte is never taken for a letter.
namespace engine {

char AsciiLower(char c);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Whether text ends with suffix, ASCII letters in any case.
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

}  // namespace engine
