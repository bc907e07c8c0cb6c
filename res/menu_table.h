#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "res/command_id.h"

namespace res {

// One entry of a menu: a command (id, label with "&" mnemonic and optional "\t" accelerator
// label), a separator (id ID_SEPARATOR, empty label), or a drop-down (non-empty items).
struct MenuItem {
    CommandId id{};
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

// For the translation (res/translation.h): every label of every menu with the menu's id, and
// every label replaced by the translated one, once, before any other thread reads the menus.
void ForEachMenuLabel(const std::function<void(unsigned menuId, std::string_view label)>& visit);
void TranslateMenus(const std::function<std::string(std::string_view label)>& translate);

}  // namespace res
