/*
 * Compares the names Qt's accessibility interfaces give for the main window's menu items, tool
 * buttons and tree header with exact lists. The first test opens a real popup menu, walks its
 * accessible children, then reads the tool bar; the second switches page before it queries the
 * tree. The lists are compared in order, so moving a command fails a test just as renaming it
 * does.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include "app/main_frame.h"
#include "controls/file_tree_ctrl.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"

namespace {

using AccessibleNamesTest = AppTest;

// A screen reader reads each item of the menus by its label alone, the shortcut in the
// accelerator property where it belongs; the tool buttons by their command's name.
TEST_F(AccessibleNamesTest, MenuItemsAndToolButtonsAreNamedWithoutTheirShortcut) {
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    QMenu* pFile = Frame().menuBar()->actions().value(0)->menu();
    ASSERT_NE(pFile, nullptr);
    // popup() returns at once, unlike exec(), so the test can inspect the menu while it is open.
    pFile->popup(Frame().mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    QAccessibleInterface* pMenu = QAccessible::queryAccessibleInterface(pFile);
    ASSERT_NE(pMenu, nullptr);
    QStringList names;
    QAccessibleInterface* pAdd = nullptr;
    for (int i = 0; i < pMenu->childCount(); ++i) {
        QAccessibleInterface* pItem = pMenu->child(i);
        // Separators are accessible children too; skipping them leaves just the commands in the
        // list.
        if (pItem->role() == QAccessible::Separator) continue;
        names << pItem->text(QAccessible::Name);
        if (pItem->text(QAccessible::Name).startsWith("ﾌｧｲﾙの追加")) pAdd = pItem;
        EXPECT_EQ(pItem->parent()->object(), pFile);
        // Both rectangles are in screen coordinates, since a popup is a top-level window.
        EXPECT_TRUE(pItem->rect().intersects(pFile->geometry()));
    }
    EXPECT_EQ(names, (QStringList{"分割(C)", "ﾌｧｲﾙの追加(A)...", "ﾌｧｲﾙの削除(D)",
                                  "すべてのﾌｧｲﾙの削除(K)", "終了(X)"}));
    ASSERT_NE(pAdd, nullptr);
    // The shortcut must be readable both as text and as a key binding of the press action.
    EXPECT_EQ(pAdd->text(QAccessible::Accelerator), "Ctrl+A");
    ASSERT_NE(pAdd->actionInterface(), nullptr);
    EXPECT_EQ(
        pAdd->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        QStringList{"Ctrl+A"});
    pFile->hide();

    QStringList buttons;
    for (QToolButton* pButton : CutBar()->findChildren<QToolButton*>()) {
        // Buttons without an action, such as Qt's own overflow button, stand for no command.
        if (!pButton->defaultAction()) continue;
        buttons << QAccessible::queryAccessibleInterface(pButton)->text(QAccessible::Name);
    }
    EXPECT_EQ(buttons, (QStringList{"ﾌｧｲﾙの追加", "ﾌｧｲﾙの削除", "分割", "ﾊﾞｰｼﾞｮﾝ情報", "ﾍﾙﾌﾟ"}));
}

// The Join tree's header, hidden from sight, is read by the name of its column.
TEST_F(AccessibleNamesTest, TheJoinTreesHeaderIsNamedAfterItsColumn) {
    ClickTab(1);
    QAccessibleInterface* pTree = QAccessible::queryAccessibleInterface(&Tree());
    ASSERT_NE(pTree, nullptr);
    QStringList headers;
    // Header cells and rows are children of the same interface, so the role tells them apart.
    for (int i = 0; i < pTree->childCount(); ++i) {
        if (pTree->child(i)->role() == QAccessible::ColumnHeader) {
            headers << pTree->child(i)->text(QAccessible::Name);
        }
    }
    EXPECT_EQ(headers, QStringList{"ﾌｧｲﾙ名"});
}

}  // namespace
