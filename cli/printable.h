#pragma once

#include <string>
#include <string_view>

// Text for the terminal with control bytes and the backslash shown as \xNN: names read from a
// log file come as they are stored, and must neither break a line nor steer the terminal.
std::string Printable(std::string_view text);
