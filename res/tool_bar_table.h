#pragma once

#include <string_view>
#include <vector>

namespace res {

struct ToolBar {
    unsigned id = 0;
    std::vector<unsigned> buttons;  // command ids in order; ID_SEPARATOR for a separator
};

// Tool bars IDR_TOOLBAR_CUT and IDR_TOOLBAR_APPEND; nullptr for any other id.
const ToolBar* FindToolBar(unsigned id);

// The Qt resource path of a button's picture (":/res/..."); empty when it has none.
std::string_view ButtonImage(unsigned command);

}  // namespace res
