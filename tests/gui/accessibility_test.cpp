#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "framework/property_sheet.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"

namespace {

// Every control that takes input (and every menu) of a window, by its object name, that a
// screen reader would find without a name.
std::vector<std::string> Unnamed(QWidget& window) {
    std::vector<std::string> unnamed;
    for (QWidget* pWidget : window.findChildren<QWidget*>()) {
        const bool bInput = pWidget->focusPolicy() != Qt::NoFocus && pWidget->isVisibleTo(&window);
        auto* pMenu = qobject_cast<QMenu*>(pWidget);
        if (!bInput && !pMenu) continue;
        // Qt's own overflow menu of the menu bar, shown only when the bar is too narrow.
        if (pMenu && pMenu->title().isEmpty() && qobject_cast<QMenuBar*>(pMenu->parent())) {
            continue;
        }
        QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pWidget);
        if (!pAccessible || pAccessible->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed.push_back(pWidget->metaObject()->className() + std::string(" ") +
                              pWidget->objectName().toStdString());
        }
    }
    return unnamed;
}

using AccessibilityTest = AppTest;

// The main window on both pages, and every page of the options sheet.
TEST_F(AccessibilityTest, EveryInputControlAndMenuHasAName) {
    for (int nPage : {0, 1}) {
        ClickTab(nPage);
        EXPECT_EQ(Unnamed(Frame()), std::vector<std::string>{}) << nPage;
    }
    std::vector<std::vector<std::string>> pages;
    QTimer::singleShot(0, [&pages] {
        auto* pSheet = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(pSheet, nullptr);
        auto* pTabs = pSheet->findChild<QTabWidget*>();
        for (int n = 0; n < pTabs->count(); ++n) {
            pTabs->setCurrentIndex(n);
            pages.push_back(Unnamed(*pSheet));
        }
        pSheet->reject();
    });
    EXPECT_TRUE(Frame().OnCommand(ID_OPTIONS));
    ASSERT_EQ(pages.size(), 3u);
    for (const auto& unnamed : pages) EXPECT_EQ(unnamed, std::vector<std::string>{});
}

}  // namespace
