#include "app/kestrup_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QWhatsThis>
#include <QtTest/QTest>
#include <functional>

#include "app/main_frame.h"
#include "framework/dialog_builder.h"
#include "framework/help_window.h"
#include "res/dialog_template.h"
#include "res/resource.h"
#include "settings/profile.h"
#include "tests/gui/app_fixture.h"

namespace {

class KestrupViewTest : public AppTest {
protected:
    CKestrupSheet& Sheet() const { return View().m_wndSheet; }
    int StoredPage() const { return profile::GetProfileInt("KestrupSheet", "ActivePage", -1); }

    void ExpectCutPage() const {
        EXPECT_EQ(Sheet().GetActiveIndex(), 0);
        EXPECT_EQ(Frame().m_nActivePage, 0);
        EXPECT_EQ(FirstCommand(), Action(ID_CUT));
        EXPECT_TRUE(Shown(CutBar()));
        EXPECT_FALSE(Shown(AppendBar()));
    }
    void ExpectJoinPage() const {
        EXPECT_EQ(Sheet().GetActiveIndex(), 1);
        EXPECT_EQ(Frame().m_nActivePage, 1);
        EXPECT_EQ(FirstCommand(), Action(ID_APPEND));
        EXPECT_TRUE(Shown(AppendBar()));
        EXPECT_FALSE(Shown(CutBar()));
    }
};

// Both pages come from their templates, each with its control in the template's place, and
// the window is the sheet's size plus the edge and the bars.
TEST_F(KestrupViewTest, FirstStartShowsTheCutPageInAWindowSizedToTheSheet) {
    ExpectCutPage();
    EXPECT_EQ(Sheet().count(), 2);
    EXPECT_EQ(Sheet().tabText(0), "分割");
    EXPECT_EQ(Sheet().tabText(1), "結合");

    const res::DialogTemplate& cutPage = *res::FindDialogTemplate(IDD_CUTPAGE);
    const QRect control = CDialogBuilder(cutPage).MapDialogRect(5, 5, 210, 120);
    const QRect page = CDialogBuilder(cutPage).MapDialogRect(0, 0, 221, 132);
    QWidget* pList = Sheet().m_pageCut.findChild<QWidget*>("IDC_FILELIST");
    EXPECT_EQ(pList, &List());
    EXPECT_EQ(List().geometry(), control);
    EXPECT_EQ(Sheet().m_pageCut.size(), page.size());
    QTreeWidget* pTree = Sheet().m_pageAppend.findChild<QTreeWidget*>("IDC_FILETREE");
    EXPECT_EQ(pTree, &Sheet().m_pageAppend.m_ctrlFileTree);
    EXPECT_EQ(pTree->geometry(), control);
    // The Join page's control exists before that page was ever shown.
    EXPECT_EQ(pTree->window(), &Frame());

    EXPECT_GT(Sheet().width(), page.width());
    EXPECT_GE(Sheet().height(), page.height() + Sheet().tabBar()->height());
    EXPECT_EQ(Sheet().pos(), QPoint(1, 1));
    // The view holds the sheet and its edge exactly, between the menu and tool bar above and
    // the status bar below.
    EXPECT_EQ(View().size(), QSize(Sheet().width() + 2, Sheet().height() + 2));
    const int bars =
        Frame().menuBar()->height() + CutBar()->height() + Frame().statusBar()->height();
    EXPECT_EQ(Frame().size(), QSize(Sheet().width() + 2, Sheet().height() + 2 + bars));
    EXPECT_EQ(Frame().minimumSize(), Frame().maximumSize());
}

TEST_F(KestrupViewTest, TheLastPageShownIsTheFirstPageNextTime) {
    ClickTab(1);
    ExpectJoinPage();
    ClickTab(0);
    ExpectCutPage();
    ClickTab(1);
    End();
    EXPECT_EQ(StoredPage(), 1);

    Start();
    ExpectJoinPage();
    ClickTab(0);
    ExpectCutPage();
    End();
    EXPECT_EQ(StoredPage(), 0);

    // An index that names no page gives the Cut page, which is stored at the end.
    profile::WriteProfileInt("KestrupSheet", "ActivePage", 7);
    Start();
    ExpectCutPage();
    End();
    EXPECT_EQ(StoredPage(), 0);
}

// The view paints button face wherever the sheet does not cover it; hiding the tool bar gives
// the view more room, not the sheet.
TEST_F(KestrupViewTest, HiddenToolBarLeavesABandOfButtonFaceBelowTheSheet) {
    const QRect sheet = Sheet().geometry();
    const int height = View().height();
    Frame().OnCommand(ID_VIEW_TOOLBAR);
    ASSERT_FALSE(Shown(CutBar()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return View().height() == height + CutBar()->height(); }))
        << View().height();
    EXPECT_EQ(Sheet().geometry(), sheet);

    const QImage picture = View().grab().toImage();
    const QColor face = View().palette().color(QPalette::Button);
    for (int y = sheet.bottom() + 1; y < View().height() - 1; ++y) {
        for (int x : {1, sheet.center().x(), View().width() - 2}) {
            ASSERT_EQ(picture.pixelColor(x, y), face) << x << "," << y;
        }
    }
}

}  // namespace

// In What's This mode a click on a window shows that window's help, where Qt alone ended the
// mode with nothing shown; Esc closes the help window.
TEST_F(KestrupViewTest, WhatsThisOnAWindowShowsItsHelpAndEscClosesIt) {
    const struct {
        int nPage;
        std::function<QWidget*()> window;
        const char* topic;
    } cases[] = {
        {0, [this] { return List().viewport(); }, "cut.html"},
        {1, [this] { return Sheet().m_pageAppend.m_ctrlFileTree.viewport(); }, "join.html"},
        {0, [this] { return static_cast<QWidget*>(Sheet().tabBar()); }, "window.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        ClickTab(c.nPage);
        ASSERT_TRUE(Frame().OnCommand(ID_CONTEXT_HELP));
        ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
        QWidget* pWindow = c.window();
        QTest::mouseClick(pWindow, Qt::LeftButton, {}, QPoint(10, 8));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return Frame().GetHelpWindow() && Frame().GetHelpWindow()->isVisible(); }));
        EXPECT_EQ(Frame().GetHelpWindow()->source(), QUrl(QString("qrc:/help/") + c.topic));
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
        // The click did nothing else: the page stays.
        EXPECT_EQ(Sheet().GetActiveIndex(), c.nPage);

        QTest::keyClick(Frame().GetHelpWindow(), Qt::Key_Escape);
        EXPECT_FALSE(Frame().GetHelpWindow()->isVisible());
    }
}
