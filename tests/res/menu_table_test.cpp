/*
 * Turns each menu tree into a list of indented lines and compares it with the expected one, so
 * that nesting, order, command numbers and labels are all checked together. Flatten walks the tree
 * and Lines looks the menu up by number. The two page menus differ only in their first drop-down,
 * and WithCommon adds the part they share.
 */
#include "res/menu_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"

namespace {

// One line per entry: "label" for a drop-down, "  id label" for a command, "  ---" for a
// separator, indented by depth.
void Flatten(const std::vector<res::MenuItem>& items, int depth, std::vector<std::string>& out) {
    // Two spaces for each level: a top entry has none, and a command inside a drop-down gets two,
    // as in "  59392 ...".
    const std::string indent(2 * depth, ' ');
    for (const res::MenuItem& item : items) {
        // Having entries is what makes an item a drop-down, so this is tested before the id. The
        // id of a drop-down does not appear in the output.
        if (!item.items.empty()) {
            out.push_back(indent + std::string(item.label));
            Flatten(item.items, depth + 1, out);
        } else if (item.id == ID_SEPARATOR) {
            // A separator's label is not written to its line, so stray text in it would go
            // unnoticed without this check.
            EXPECT_TRUE(item.label.empty());
            out.push_back(indent + "---");
        } else {
            out.push_back(indent + std::to_string(static_cast<unsigned>(item.id)) + " " +
                          std::string(item.label));
        }
    }
}

std::vector<std::string> Lines(unsigned menuId) {
    std::vector<std::string> out;
    const res::Menu* menu = res::FindMenu(menuId);
    // An unknown menu gives an empty list, which then fails the caller's comparison without a null
    // pointer being used.
    if (menu == nullptr) return out;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros work only in functions that return
    // void.
    EXPECT_EQ(menu->id, menuId);
    Flatten(menu->items, 0, out);
    return out;
}

// The drop-downs that end both page menus. A change to one of them in only one menu makes that
// menu's test fail.
const std::vector<std::string> kCommonDropDowns = {
    "表示(&V)",
    "  59392 ﾂｰﾙ ﾊﾞｰ(&T)",
    "  59393 ｽﾃｰﾀｽ ﾊﾞｰ(&S)",
    "ﾂｰﾙ(&T)",
    "  32780 ｵﾌﾟｼｮﾝ(&O)...",
    "ﾍﾙﾌﾟ(&H)",
    "  57667 ﾄﾋﾟｯｸの検索(&H)",
    "  ---",
    "  57664 ﾊﾞｰｼﾞｮﾝ情報(&A)...",
};

// The argument is taken by value, so the shared lines are appended to a copy that belongs to this
// call.
std::vector<std::string> WithCommon(std::vector<std::string> first) {
    first.insert(first.end(), kCommonDropDowns.begin(), kCommonDropDowns.end());
    return first;
}

TEST(MenuTable, CutPageMenu) {
    // The shortcut after the tab is part of the label and is compared with it. It is only text:
    // the key that works comes from the accelerator table, where 32778 is also Ctrl+C, so the two
    // have to be changed together.
    EXPECT_EQ(Lines(132), WithCommon({
                              "ﾌｧｲﾙ(&F)",
                              "  32778 分割(&C)\tCTRL+C",
                              "  ---",
                              "  32772 ﾌｧｲﾙの追加(&A)...\tCTRL+A",
                              "  32773 ﾌｧｲﾙの削除(&D)\tCTRL+D",
                              "  32774 すべてのﾌｧｲﾙの削除(&K)",
                              "  ---",
                              "  57665 終了(&X)",
                          }));
}

TEST(MenuTable, JoinPageMenu) {
    EXPECT_EQ(Lines(133), WithCommon({
                              "ﾌｧｲﾙ(&F)",
                              "  32779 結合(&P)\tCTRL+P",
                              "  ---",
                              "  32783 新規作成(&N)\tCTRL+N",
                              "  32775 ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O",
                              "  ---",
                              "  32776 ﾌｧｲﾙの追加(&A)...\tCTRL+SHIFT+A",
                              "  32786 名前の変更(&R)\tF2",
                              "  32777 ﾌｧｲﾙの削除(&D)\tCTRL+SHFT+D",
                              "  32782 ﾌｧｲﾙのｿｰﾄ(&S)",
                              "  ---",
                              "  57665 終了(&X)",
                          }));
}

TEST(MenuTable, PlaceholderMenu) {
    // The only entry is a command at the top level, with no drop-down around it, hence no indent.
    EXPECT_EQ(Lines(128), std::vector<std::string>{"65535 dummy"});
}

// Each context menu is wrapped in one drop-down labelled "root", and its commands are one level
// below. Code that wants the commands has to step into that first entry.
TEST(MenuTable, ContextMenusHoldOneRootDropDown) {
    struct Case {
        unsigned id;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {139, {"root", "  32778 分割(&C)\tCTRL+C", "  ---", "  32773 ﾌｧｲﾙの削除(&D)\tCTRL+D"}},
        {140, {"root", "  32778 分割(&C)\tCTRL+C", "  ---", "  32772 ﾌｧｲﾙの追加(&A)...\tCTRL+A"}},
        // Shorter add and remove labels than the main menu's.
        {144,
         {"root", "  32779 結合(&P)\tCTRL+P", "  ---", "  32783 新規作成(&N)\tCTRL+N",
          "  32775 ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O", "  ---", "  32776 追加(&A)...\tCTRL+SHIFT+A",
          "  32786 名前の変更(&R)\tF2", "  32777 削除(&D)\tCTRL+SHFT+D", "  32782 ｿｰﾄ(&S)"}},
        {145,
         {"root", "  32779 結合(&P)\tCTRL+P", "  ---", "  32783 新規作成(&N)\tCTRL+N",
          "  32775 ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(c.id), c.lines) << "menu " << c.id;
    }
}

TEST(MenuTable, UnknownMenuIsNotFound) {
    // 100, 141 and 146 are dialog templates, so this also shows that ids of another resource kind
    // are not taken for menus. 134 directly follows the last page menu.
    for (unsigned id : {0u, 100u, 134u, 141u, 146u}) {
        EXPECT_EQ(res::FindMenu(id), nullptr) << "menu " << id;
    }
}

}  // namespace
