/*
 * Holds the window's menus and context menus as trees of items and finds them by id, in source or
 * translated wording. The trees are built once, on first use. Translation works on a full copy,
 * replaces the labels at every depth, and stores the copy, which lookups then prefer; the walk
 * over the labels keeps giving the source ones. Command ids stay the same throughout, so routing
 * does not depend on the language.
 */
#include "res/menu_table.h"

#include <array>
#include <deque>
#include <optional>

#include "res/resource.h"

namespace res {
namespace {

// The key text after the tab is only part of the label. The keys themselves come from the
// accelerator table, so a changed key needs both places, and the label may stand in several menus:
// that of ID_CUT is in three.
MenuItem Command(CommandId id, std::string_view label) {
    return MenuItem{id, label, {}};
}

MenuItem Separator() {
    return MenuItem{ID_SEPARATOR, {}, {}};
}

// Carries the same id as a separator, so a reader has to look at items first: only a non-empty
// list marks a drop-down.
MenuItem DropDown(std::string_view label, std::vector<MenuItem> items) {
    return MenuItem{ID_SEPARATOR, label, std::move(items)};
}

// The drop-downs after the first, the same on both pages.
std::vector<MenuItem> WithCommonDropDowns(MenuItem first) {
    // The order here is the order on the menu bar, with the page's own drop-down leftmost.
    return {
        std::move(first),
        DropDown("表示(&V)", {Command(ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"),
                              Command(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)")}),
        DropDown("ﾂｰﾙ(&T)", {Command(ID_OPTIONS, "ｵﾌﾟｼｮﾝ(&O)...")}),
        DropDown("ﾍﾙﾌﾟ(&H)", {Command(ID_HELP_FINDER, "ﾄﾋﾟｯｸの検索(&H)"), Separator(),
                              Command(ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(&A)...")}),
    };
}

// Each context menu is wrapped in a single "root" drop-down, so its commands are one level down,
// at items[0].items.
std::array<Menu, 7> BuildMenus() {
    return {{
        {IDR_MAINFRAME, {Command(ID_MENU_DUMMY, "dummy")}},
        {IDR_MENU_CUT, WithCommonDropDowns(DropDown(
                           "ﾌｧｲﾙ(&F)", {Command(ID_CUT, "分割(&C)\tCTRL+C"), Separator(),
                                        Command(ID_CUT_ADD, "ﾌｧｲﾙの追加(&A)...\tCTRL+A"),
                                        Command(ID_CUT_DELETE, "ﾌｧｲﾙの削除(&D)\tCTRL+D"),
                                        Command(ID_CUT_DELETEALL, "すべてのﾌｧｲﾙの削除(&K)"),
                                        Separator(), Command(ID_APP_EXIT, "終了(&X)")}))},
        {IDR_MENU_APPEND,
         WithCommonDropDowns(DropDown(
             "ﾌｧｲﾙ(&F)", {Command(ID_APPEND, "結合(&P)\tCTRL+P"), Separator(),
                          Command(ID_APPEND_NEW, "新規作成(&N)\tCTRL+N"),
                          Command(ID_APPEND_OPENLOG, "ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O"), Separator(),
                          Command(ID_APPEND_ADD, "ﾌｧｲﾙの追加(&A)...\tCTRL+SHIFT+A"),
                          Command(ID_APPEND_RENAME, "名前の変更(&R)\tF2"),
                          Command(ID_APPEND_DELETE, "ﾌｧｲﾙの削除(&D)\tCTRL+SHFT+D"),
                          Command(ID_APPEND_SORT, "ﾌｧｲﾙのｿｰﾄ(&S)"), Separator(),
                          Command(ID_APP_EXIT, "終了(&X)")}))},
        {IDR_POPUP_CUTSEL,
         {DropDown("root", {Command(ID_CUT, "分割(&C)\tCTRL+C"), Separator(),
                            Command(ID_CUT_DELETE, "ﾌｧｲﾙの削除(&D)\tCTRL+D")})}},
        {IDR_POPUP_CUTNOSEL,
         {DropDown("root", {Command(ID_CUT, "分割(&C)\tCTRL+C"), Separator(),
                            Command(ID_CUT_ADD, "ﾌｧｲﾙの追加(&A)...\tCTRL+A")})}},
        {IDR_POPUP_APPENDITEM,
         {DropDown("root", {Command(ID_APPEND, "結合(&P)\tCTRL+P"), Separator(),
                            Command(ID_APPEND_NEW, "新規作成(&N)\tCTRL+N"),
                            Command(ID_APPEND_OPENLOG, "ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O"), Separator(),
                            Command(ID_APPEND_ADD, "追加(&A)...\tCTRL+SHIFT+A"),
                            Command(ID_APPEND_RENAME, "名前の変更(&R)\tF2"),
                            Command(ID_APPEND_DELETE, "削除(&D)\tCTRL+SHFT+D"),
                            Command(ID_APPEND_SORT, "ｿｰﾄ(&S)")})}},
        {IDR_POPUP_APPENDNOITEM,
         {DropDown("root", {Command(ID_APPEND, "結合(&P)\tCTRL+P"), Separator(),
                            Command(ID_APPEND_NEW, "新規作成(&N)\tCTRL+N"),
                            Command(ID_APPEND_OPENLOG, "ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O")})}},
    }};
}

const std::array<Menu, 7>& SourceMenus() {
    static const std::array<Menu, 7> menus = BuildMenus();
    return menus;
}

std::optional<std::array<Menu, 7>>& TranslatedMenus() {
    static std::optional<std::array<Menu, 7>> menus;
    return menus;
}

// Gives a parent's label before those of its items, and ends where an item has none of its own.
// IDR_POPUP_CUTSEL yields "root", the cut label, an empty label for the separator, then the delete
// label.
void VisitLabels(unsigned menuId, const std::vector<MenuItem>& items,
                 const std::function<void(unsigned, std::string_view)>& visit) {
    for (const MenuItem& item : items) {
        visit(menuId, item.label);
        VisitLabels(menuId, item.items, visit);
    }
}

// The labels' own storage lives in texts, which never moves what it holds.
void TranslateLabels(std::vector<MenuItem>& items,
                     const std::function<std::string(std::string_view)>& translate,
                     std::deque<std::string>& texts) {
    for (MenuItem& item : items) {
        // Separators pass through the callback as well and need an empty label back to remain what
        // the header describes. A command's label arrives whole, with its "&" and tab, which the
        // translation has to keep.
        item.label = texts.emplace_back(translate(item.label));
        TranslateLabels(item.items, translate, texts);
    }
}

}  // namespace

const Menu* FindMenu(unsigned id) {
    const std::optional<std::array<Menu, 7>>& translated = TranslatedMenus();
    // Refers to the stored array either way, so the returned pointer outlives the call.
    for (const Menu& menu : translated ? *translated : SourceMenus()) {
        if (menu.id == id) return &menu;
    }
    return nullptr;
}

void ForEachMenuLabel(const std::function<void(unsigned menuId, std::string_view label)>& visit) {
    for (const Menu& menu : SourceMenus()) VisitLabels(menu.id, menu.items, visit);
}

void TranslateMenus(const std::function<std::string(std::string_view label)>& translate) {
    // Static because the stored menus view these strings for as long as the program runs. It only
    // grows, so a repeated call leaves earlier labels readable.
    static std::deque<std::string> texts;
    std::array<Menu, 7> menus = SourceMenus();
    for (Menu& menu : menus) TranslateLabels(menu.items, translate, texts);
    // Done after all labels are replaced: if the callback throws, lookups go on with the menus
    // they had.
    TranslatedMenus() = std::move(menus);
}

}  // namespace res
