#pragma once

#include <string_view>
#include <vector>

namespace res {

// One entry of a menu: a command (id, label with "&" mnemonic and optional "\t" accelerator
// label), a separator (id ID_SEPARATOR, empty label), or a drop-down (non-empty items).
struct MenuItem {
    unsigned id = 0;
    std::string_view label;
    std::vector<MenuItem> items;
};

struct Menu {
    unsigned id = 0;
    std::vector<MenuItem> items;  // the menu bar's drop-downs, or the context menu's "root"
};

// Menus IDR_MAINFRAME, IDR_MENU_CUT, IDR_MENU_APPEND and context menus IDR_POPUP_CUTSEL,
// IDR_POPUP_CUTNOSEL, IDR_POPUP_APPENDITEM, IDR_POPUP_APPENDNOITEM; nullptr for any other id.
const Menu* FindMenu(unsigned id);

}  // namespace res
