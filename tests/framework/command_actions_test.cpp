/*
 * Checks that each command has one QAction, described by the resource tables, and that menus and
 * tool bars loaded from those tables share it. The fixture builds the actions on a plain window
 * with two callbacks, one recording triggered commands and one counting update requests. Tests
 * look actions up by id, load menus or a tool bar against the same set, and compare texts and
 * pointers. Where a popup words a command differently, a separate item takes its place but follows
 * the shared action's state and sends the same command.
 */
#include "framework/command_actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <vector>

#include "framework/menu.h"
#include "framework/tool_bar.h"
#include "res/resource.h"

namespace {

class CommandActionsTest : public ::testing::Test {
protected:
    QWidget window;
    std::vector<res::CommandId> triggered;
    int updates = 0;
    // The callbacks write to triggered and updates, and the actions are attached to window, so all
    // three must be constructed before this member and outlive it.
    CCommandActions actions{&window, [this](res::CommandId id) { triggered.push_back(id); },
                            [this] { ++updates; }};
};

TEST_F(CommandActionsTest, TextsComeFromTheTables) {
    struct Row {
        res::CommandId id;
        const char* text;
        const char* statusTip;
        const char* toolTip;
        QKeySequence key;
    };
    const Row rows[] = {
        // Full-width ファイル in the prompt, half-width ﾌｧｲﾙ in the tool tip and the label.
        {ID_CUT_DELETEALL,
         "すべてのﾌｧｲﾙの削除(&K)",
         "すべてのファイルの削除",
         "すべてのﾌｧｲﾙの削除",
         {}},
        // The label spells the keys its own way; the key itself is Ctrl+Shift+D.
        {ID_APPEND_DELETE, "ﾌｧｲﾙの削除(&D)\tCTRL+SHFT+D", "結合するﾌｧｲﾙの削除", "ﾌｧｲﾙの削除",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {ID_CUT, "分割(&C)\tCTRL+C", "ﾌｧｲﾙの分割", "分割", QKeySequence(Qt::CTRL | Qt::Key_C)},
        // On a tool bar and a key only: named after its tool tip.
        {ID_CONTEXT_HELP, "ﾍﾙﾌﾟ", "ｸﾘｯｸされたﾎﾞﾀﾝ、ﾒﾆｭｰまたはｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示", "ﾍﾙﾌﾟ",
         QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {ID_HELP, "ﾍﾙﾌﾟ", "現在のﾀｽｸまたはｺﾏﾝﾄﾞのﾍﾙﾌﾟを表示", "ﾍﾙﾌﾟ", QKeySequence(Qt::Key_F1)},
        {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)", "ﾂｰﾙ ﾊﾞｰの表示/非表示", "ﾂｰﾙ ﾊﾞｰの表示/非表示", {}},
    };
    for (const Row& row : rows) {
        // The id in the trace tells which row failed, since the same checks run for each one.
        SCOPED_TRACE(static_cast<unsigned>(row.id));
        const QAction* action = actions.Find(row.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(row.statusTip));
        EXPECT_EQ(action->whatsThis(), QString::fromUtf8(row.statusTip));
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.toolTip));
        EXPECT_EQ(action->shortcut(), row.key);
        // Qt serves an action's shortcut only through a widget that holds the action, so each must
        // be added to the window itself.
        EXPECT_TRUE(window.actions().contains(action));
    }
    EXPECT_EQ(actions.Find(ID_MENU_DUMMY), nullptr);
}

TEST_F(CommandActionsTest, MenusToolBarsAndContextMenusShareOneAction) {
    CMenu mainMenu;
    CMenu contextMenu;
    ASSERT_TRUE(mainMenu.LoadMenu(IDR_MENU_APPEND, actions, &window));
    ASSERT_TRUE(contextMenu.LoadMenu(IDR_POPUP_APPENDNOITEM, actions, &window));
    CToolBar toolBar(&window);
    ASSERT_TRUE(toolBar.LoadToolBar(IDR_TOOLBAR_APPEND, actions));

    QAction* openLog = actions.Find(ID_APPEND_OPENLOG);
    // Pointers are compared because equal texts would not show that one state change reaches both
    // menus and the tool bar.
    EXPECT_TRUE(mainMenu.GetSubMenu(0)->actions().contains(openLog));
    EXPECT_TRUE(contextMenu.GetSubMenu(0)->actions().contains(openLog));
    EXPECT_TRUE(toolBar.actions().contains(openLog));
    EXPECT_EQ(toolBar.actions().size(), 8);  // six buttons, two separators

    ASSERT_EQ(mainMenu.DropDowns().size(), 4u);
    EXPECT_EQ(mainMenu.GetSubMenu(0)->title(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(mainMenu.GetSubMenu(3)->title(), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
    EXPECT_FALSE(CMenu().LoadMenu(IDR_TOOLBAR_CUT, actions, &window));
}

TEST_F(CommandActionsTest, AContextMenuLabelOfItsOwnIsAStandInForTheSharedAction) {
    CMenu contextMenu;
    ASSERT_TRUE(contextMenu.LoadMenu(IDR_POPUP_APPENDITEM, actions, &window));
    QMenu* popup = contextMenu.GetSubMenu(0);
    QAction* standIn = nullptr;
    QStringList labels;
    for (QAction* item : popup->actions()) {
        labels << item->text();
        if (res::CommandId{item->data().toUInt()} == ID_APPEND_DELETE) standIn = item;
    }
    // Separators appear as empty texts, so the nine entries are seven commands and two separators.
    EXPECT_EQ(labels, QStringList({"結合(&P)\tCTRL+P", "", "新規作成(&N)\tCTRL+N",
                                   "ﾛｸﾞﾌｧｲﾙを開く(&O)...\tCTRL+O", "", "追加(&A)...\tCTRL+SHIFT+A",
                                   "名前の変更(&R)\tF2", "削除(&D)\tCTRL+SHFT+D", "ｿｰﾄ(&S)"}));
    QAction* shared = actions.Find(ID_APPEND_DELETE);
    ASSERT_NE(standIn, nullptr);
    EXPECT_NE(standIn, shared);
    EXPECT_EQ(shared->text(), QString::fromUtf8("ﾌｧｲﾙの削除(&D)\tCTRL+SHFT+D"));
    EXPECT_EQ(standIn->statusTip(), shared->statusTip());

    shared->setEnabled(false);
    EXPECT_FALSE(standIn->isEnabled());
    shared->setEnabled(true);
    EXPECT_TRUE(standIn->isEnabled());
    // QAction ignores trigger() while disabled, so the action is enabled again first.
    standIn->trigger();
    EXPECT_EQ(triggered, std::vector<res::CommandId>{ID_APPEND_DELETE});

    // Emitting the signal runs the update callback without opening the popup. The count of 1 also
    // shows that the trigger and the state changes above asked for no update.
    emit popup->aboutToShow();
    EXPECT_EQ(updates, 1);
}

}  // namespace
