/*
 * Builds the program's menus as trees of MenuItem and looks them up by id. Small helpers make the
 * three kinds of entry, BuildMenus assembles them into one array, and FindMenu builds that array
 * on its first call and then searches it. The two page menus differ only in their first drop-down;
 * WithCommonDropDowns adds the rest. Labels are views of string literals, so copying an item never
 * copies its text.
 */
#include "res/menu_table.h"

#include <array>

#include "res/resource.h"

namespace res {
namespace {

MenuItem Command(unsigned id, std::string_view label) {
    return MenuItem{id, label, {}};
}

// An id of 0 alone does not mark a separator, since DropDown uses it too; the empty label and
// empty items tell them apart.
MenuItem Separator() {
    return MenuItem{ID_SEPARATOR, {}, {}};
}

// A drop-down has no command of its own, so it carries ID_SEPARATOR. Code that walks a menu must
// look at items before it takes id 0 for a separator.
MenuItem DropDown(std::string_view label, std::vector<MenuItem> items) {
    return MenuItem{ID_SEPARATOR, label, std::move(items)};
}

// The drop-downs after the first, the same on both pages.
std::vector<MenuItem> WithCommonDropDowns(MenuItem first) {
    // The caller's drop-down goes first, so it is leftmost in the bar; a change to the others here
    // shows on both pages.
    return {
        std::move(first),
        DropDown("表示(&V)", {Command(ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"),
                              Command(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)")}),
        DropDown("ﾂｰﾙ(&T)", {Command(ID_OPTIONS, "ｵﾌﾟｼｮﾝ(&O)...")}),
        DropDown("ﾍﾙﾌﾟ(&H)", {Command(ID_HELP_FINDER, "ﾄﾋﾟｯｸの検索(&H)"), Separator(),
                              Command(ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(&A)...")}),
    };
}

// The size 7 appears here and in FindMenu and must match the entries. A larger size would leave
// blank menus with id 0 at the end, which FindMenu(0) would then return.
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

}  // namespace

const Menu* FindMenu(unsigned id) {
    // Built once, on the first call, and never changed afterwards, so the returned pointers stay
    // valid until the program's static objects are destroyed.
    static const std::array<Menu, 7> menus = BuildMenus();
    for (const Menu& menu : menus) {
        if (menu.id == id) return &menu;
    }
    return nullptr;
}

}  // namespace res
