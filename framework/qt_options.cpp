/*
 * Matches one argument against Qt's option names and tells how many arguments it spans. Bare
 * flags, names that take a separate value and names joined to a value by "=" are kept in three
 * lists, tried in that order.
 */
#include "framework/qt_options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace framework {
namespace {

// As Qt's documentation of QGuiApplication and QApplication lists them, X11's included.
constexpr std::array<std::string_view, 13> kWithValue{
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-display", "-geometry",
    "-style",       "-stylesheet",         "-qmljsdebugger"};
constexpr std::array<std::string_view, 4> kFlags{"-reverse", "-widgetcount", "-nograb", "-dograb"};
constexpr std::array<std::string_view, 3> kWithJoinedValue{
    "-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::size_t QtOptionLength(const std::vector<std::string>& arguments, std::size_t i) {
    if (i >= arguments.size()) return 0;
    std::string_view option = arguments[i];
    // Qt reads "--platform" as "-platform".
    if (option.starts_with("--")) option.remove_prefix(1);
    if (Contains(kFlags, option)) return 1;
    // "-platform offscreen" counts 2; a "-platform" at the very end has no value to count and
    // gives 1.
    if (Contains(kWithValue, option)) return i + 1 < arguments.size() ? 2 : 1;
    // "--style=Fusion" has lost one dash by now, matches "-style=" and counts 1, its value being
    // in the same argument.
    const auto joined = [option](std::string_view prefix) { return option.starts_with(prefix); };
    return std::any_of(kWithJoinedValue.begin(), kWithJoinedValue.end(), joined) ? 1 : 0;
}

}  // namespace framework
