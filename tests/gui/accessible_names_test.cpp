#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include "app/main_frame.h"
#include "tests/gui/app_fixture.h"

namespace {

using AccessibleNamesTest = AppTest;

TEST_F(AccessibleNamesTest, Probe) {
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    for (QAction* a : Frame().menuBar()->actions()) {
        QMenu* m = a->menu();
        QAccessibleInterface* mi = QAccessible::queryAccessibleInterface(m);
        for (int i = 0; i < mi->childCount(); ++i) {
            QAccessibleInterface* c = mi->child(i);
            qInfo() << c->text(QAccessible::Name) << "|" << c->text(QAccessible::Accelerator);
        }
        break;
    }
    for (QToolButton* b : CutBar()->findChildren<QToolButton*>()) {
        QAccessibleInterface* c = QAccessible::queryAccessibleInterface(b);
        qInfo() << c->text(QAccessible::Name) << "|" << c->text(QAccessible::Accelerator);
    }
}

}  // namespace
