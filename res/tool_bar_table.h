#pragma once

#include <string_view>
#include <vector>

#include "res/command_id.h"

namespace res {

struct ToolBar {
    unsigned id = 0;
    std::vector<CommandId> buttons;  // command ids in order; ID_SEPARATOR for a separator
};

// Tool bars IDR_TOOLBAR_CUT and IDR_TOOLBAR_APPEND; nullptr for any other id.
const ToolBar* FindToolBar(unsigned id);

// The Qt resource path of a button's picture (":/res/..."); empty when it has none.
std::string_view ButtonImage(CommandId command);

}  // namespace res
