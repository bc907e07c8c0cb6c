#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Qt's own command-line options, which QGuiApplication and QApplication take out of the
// arguments as they are made ("-platform offscreen", "-style=Fusion", "-reverse"), so that a
// program can tell them from its own before it makes one.
namespace framework {

// How many arguments, from arguments[i] on, Qt's option at arguments[i] takes up (the option
// and its value); 0 when arguments[i] is none of Qt's.
std::size_t QtOptionLength(const std::vector<std::string>& arguments, std::size_t i);

}  // namespace framework
