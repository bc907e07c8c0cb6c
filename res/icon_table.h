#pragma once

#include <string_view>

namespace res {

// The Qt resource path of icon IDR_MAINFRAME, IDI_LOGFILE or IDI_FILE; empty for any other id.
std::string_view IconImage(unsigned id);

}  // namespace res
