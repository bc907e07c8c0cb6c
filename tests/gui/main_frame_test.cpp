/*
 * Checks the main window with a view but no document: page switching, tool and status bars, its
 * place on the screen, the message pane, the lock indicators and the help window. Start builds a
 * frame from the profile, and End destroys it, which stores its values, so a test reads stored
 * values or starts a second window only after End. Most checks work on a frame that is never
 * shown; only the message pane test shows it, because it needs a real menu and mouse.
 */
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QWhatsThis>
#include <QtTest/QTest>
#include <memory>

#include "app/kestrup_view.h"
#include "framework/create_context.h"
#include "framework/help_window.h"
#include "res/resource.h"
#include "settings/profile.h"

namespace {

// The stored form of a shown status bar, 1 << 28. The tool bar is stored as a plain 1.
constexpr int kVisibleStyle = 268435456;

void ClearProfile() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup");
    settings.clear();
}

int Stored(const char* entry) {
    return profile::GetProfileInt("Settings", entry, -12345);
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ClearProfile(); }

    // Can be called again after End. The profile is cleared only in SetUp, so the next window
    // starts from what the last one stored or from what the test wrote in between.
    void Start() {
        frame = std::make_unique<CMainFrame>();
        const CCreateContext context{nullptr, [](CDocument* pDocument, QWidget* pParent) -> CView* {
                                         return new CKestrupView(pDocument, pParent);
                                     }};
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, &context));
    }
    // Ends the run as the program does: the window stores its values as it goes.
    void End() {
        ASSERT_TRUE(frame->DestroyWindow());
        frame.reset();
    }

    QToolBar* CutBar() const { return frame->findChild<QToolBar*>("IDR_TOOLBAR_CUT"); }
    QToolBar* AppendBar() const { return frame->findChild<QToolBar*>("IDR_TOOLBAR_APPEND"); }
    // isVisible() would be false for any bar of a frame that is not shown. isVisibleTo asks
    // whether the bar would appear if the frame did.
    bool Shown(const QWidget* bar) const { return bar->isVisibleTo(frame.get()); }
    QAction* Action(res::CommandId id) const { return frame->GetCommandActions().Find(id); }
    // The command of the menu bar's first drop-down, which tells the two menus apart.
    QAction* FirstCommand() const {
        return frame->menuBar()->actions().value(0)->menu()->actions().value(0);
    }
    // Pane 0 holds the message; the four lock indicators follow as panes 1 to 4.
    QString MessagePane() const { return frame->GetMessageBar()->GetPaneText(0); }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, FirstStartShowsTheCutPageWithBothBarsAndStoresThemAtTheEnd) {
    Start();
    EXPECT_EQ(frame->m_nActivePage, 0);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->windowTitle(), "Kestrup");
    EXPECT_EQ(FirstCommand(), Action(ID_CUT));
    EXPECT_EQ(frame->menuBar()->actions().size(), 4);
    EXPECT_TRUE(Shown(CutBar()));
    EXPECT_FALSE(Shown(AppendBar()));
    EXPECT_TRUE(Shown(frame->GetMessageBar()));
    EXPECT_EQ(MessagePane(), QString::fromUtf8("ﾍﾙﾌﾟを表示するには [F1] を押してください。"));

    End();
    EXPECT_EQ(Stored("WindowLeft"), 0);
    EXPECT_EQ(Stored("WindowTop"), 0);
    EXPECT_EQ(Stored("ShowToolbar"), 1);
    EXPECT_EQ(Stored("ShowStatusBar"), kVisibleStyle);
}

TEST_F(MainFrameTest, FixedSizeWithoutMaximiseButtonWhateverTheBars) {
    Start();
    const QSize size = frame->size();
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_GT(size.width(), 200);
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    // Taken before End, which frees the frame together with its bars.
    const int statusBar = frame->GetMessageBar()->sizeHint().height();
    End();

    // Without the tool bar the view keeps its room; without the status bar the window is
    // that much shorter, no empty band at its bottom.
    profile::WriteProfileInt("Settings", "ShowToolbar", 0);
    profile::WriteProfileInt("Settings", "ShowStatusBar", 0);
    Start();
    EXPECT_EQ(frame->size(), size - QSize(0, statusBar));
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
}

TEST_F(MainFrameTest, TheNewPageTakesOverTheToolBarVisibility) {
    Start();
    QAction* viewToolbar = Action(ID_VIEW_TOOLBAR);

    frame->OnCommand(ID_VIEW_TOOLBAR);
    // The check marks are read only after this call, which brings the actions up to date with the
    // bars.
    frame->UpdateCommandUI();
    EXPECT_FALSE(Shown(CutBar()));
    EXPECT_FALSE(viewToolbar->isChecked());

    // The bar of page 0 was hidden by the command, so the bar of page 1 must come up hidden too:
    // there is one visibility that moves with the page, not one for each bar.
    frame->SwitchPage(1, false, true);
    EXPECT_EQ(frame->m_nActivePage, 1);
    EXPECT_EQ(FirstCommand(), Action(ID_APPEND));
    EXPECT_FALSE(Shown(AppendBar()));
    EXPECT_FALSE(Shown(CutBar()));

    frame->OnCommand(ID_VIEW_TOOLBAR);
    frame->UpdateCommandUI();
    EXPECT_TRUE(Shown(AppendBar()));
    EXPECT_TRUE(viewToolbar->isChecked());
    EXPECT_TRUE(viewToolbar->isEnabled());

    frame->SwitchPage(0, false, true);
    EXPECT_EQ(FirstCommand(), Action(ID_CUT));
    EXPECT_TRUE(Shown(CutBar()));
    EXPECT_FALSE(Shown(AppendBar()));

    // Reporting the shown page again changes nothing.
    frame->SwitchPage(0, false, true);
    EXPECT_TRUE(Shown(CutBar()));

    // Ends on page 1, where the Cut bar is hidden and the Append bar shown. A value taken from the
    // Cut bar would be 0 instead of the 1 expected below.
    frame->SwitchPage(1, false, true);
    End();
    EXPECT_EQ(Stored("ShowToolbar"), 1);
}

TEST_F(MainFrameTest, HiddenToolBarIsStoredAndComesBackHidden) {
    Start();
    frame->OnCommand(ID_VIEW_TOOLBAR);
    End();
    EXPECT_EQ(Stored("ShowToolbar"), 0);

    Start();
    EXPECT_FALSE(Shown(CutBar()));
    EXPECT_FALSE(Shown(AppendBar()));
    // The hidden state read from the profile also holds for the bar of the other page.
    frame->SwitchPage(1, false, true);
    EXPECT_FALSE(Shown(AppendBar()));
}

TEST_F(MainFrameTest, StatusBarValueReadAsShownUnlessZeroAndWrittenAsTheStyleBit) {
    struct Case {
        int typed;
        bool shown;
        int written;
    };
    // A stored 1 shows the bar and is written back as 268435456: reading asks only whether the
    // value is zero, while writing uses one form.
    for (const Case& c : {Case{0, false, 0}, Case{1, true, kVisibleStyle},
                          Case{kVisibleStyle, true, kVisibleStyle}}) {
        SCOPED_TRACE(c.typed);
        profile::WriteProfileInt("Settings", "ShowStatusBar", c.typed);
        Start();
        frame->UpdateCommandUI();
        EXPECT_EQ(Shown(frame->GetMessageBar()), c.shown);
        EXPECT_EQ(Action(ID_VIEW_STATUS_BAR)->isChecked(), c.shown);
        End();
        EXPECT_EQ(Stored("ShowStatusBar"), c.written);
    }

    // The last case left the style bit in the profile, so this window starts with the bar shown
    // and the command hides it.
    Start();
    frame->OnCommand(ID_VIEW_STATUS_BAR);
    frame->UpdateCommandUI();
    EXPECT_FALSE(Shown(frame->GetMessageBar()));
    EXPECT_FALSE(Action(ID_VIEW_STATUS_BAR)->isChecked());
    End();
    EXPECT_EQ(Stored("ShowStatusBar"), 0);
}

TEST_F(MainFrameTest, APositionThatDoesNotFitComesWholeOntoTheScreen) {
    Start();
    // The expected positions depend on the size of the window, so a first run measures it.
    const QSize size = frame->size();
    End();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // An x of 60 is expected to stay as stored, which needs a screen wider than the window by more
    // than 60.
    ASSERT_GT(screen.width(), size.width() + 100);
    ASSERT_GT(screen.height(), size.height());

    struct Case {
        QPoint stored;
        QPoint expected;
    };
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a screen from 0 to
    // 799 a window 300 wide comes to 799 + 1 - 300 = 500 and covers 500 to 799.
    const Case cases[] = {
        // Partly on the screen: comes whole onto it.
        {{-200, 50}, {screen.left(), 50}},
        {{screen.right() - 20, 40}, {screen.right() + 1 - size.width(), 40}},
        {{60, screen.bottom() - 20}, {60, screen.bottom() + 1 - size.height()}},
        // Off every screen: the nearest edge, kept whole on the screen.
        {{screen.right() + 5000, 40}, {screen.right() + 1 - size.width(), 40}},
        {{-5000, -5000}, screen.topLeft()},
        {{60, screen.bottom() + 300}, {60, screen.bottom() + 1 - size.height()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.x() << "," << c.stored.y());
        profile::WriteProfileInt("Settings", "WindowLeft", c.stored.x());
        profile::WriteProfileInt("Settings", "WindowTop", c.stored.y());
        Start();
        EXPECT_EQ(frame->pos(), c.expected);
        End();
        // What is stored at the end is the corrected position, not the one seeded for this case.
        EXPECT_EQ(Stored("WindowLeft"), c.expected.x());
        EXPECT_EQ(Stored("WindowTop"), c.expected.y());
    }
}

TEST_F(MainFrameTest, MessagePaneShowsPromptsAndTheHelpModeText) {
    Start();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    // Without a document only the frame's own commands are enabled, and only those can be
    // pointed at.
    QMenu* view = frame->menuBar()->actions().value(1)->menu();
    view->popup(frame->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // With nothing selected yet, Down goes to the first entry that can be chosen; the next check
    // makes sure which one that is before the prompt is compared.
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->activeAction(), Action(ID_VIEW_TOOLBAR));
    EXPECT_EQ(MessagePane(), QString::fromUtf8("ﾂｰﾙ ﾊﾞｰの表示/非表示"));
    view->close();
    // The idle text may come back only after further events, so this waits for it where a plain
    // comparison could be too early.
    QTRY_COMPARE(MessagePane(), QString::fromUtf8("ﾍﾙﾌﾟを表示するには [F1] を押してください。"));

    auto* button = qobject_cast<QToolButton*>(CutBar()->widgetForAction(Action(ID_CONTEXT_HELP)));
    ASSERT_NE(button, nullptr);
    const QString prompt = QString::fromUtf8("ｸﾘｯｸされたﾎﾞﾀﾝ、ﾒﾆｭｰまたはｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示");
    EXPECT_EQ(button->whatsThis(), prompt);
    QTest::mouseMove(button);
    QTRY_COMPARE(MessagePane(), prompt);

    frame->OnCommand(ID_CONTEXT_HELP);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // Removes the prompt left by the mouse over the button, so that the text beneath it shows. In
    // help mode that is the request to point at a topic, not the idle text.
    frame->GetMessageBar()->clearMessage();
    EXPECT_EQ(MessagePane(), QString::fromUtf8("ﾍﾙﾌﾟのﾄﾋﾟｯｸを指定してください。"));
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_EQ(MessagePane(), QString::fromUtf8("ﾍﾙﾌﾟを表示するには [F1] を押してください。"));
}

TEST_F(MainFrameTest, IndicatorsShowTheirTextOnlyWhileTheLockIsOn) {
    Start();
    CStatusBar* bar = frame->GetMessageBar();
    const res::CommandId ids[] = {ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                  ID_INDICATOR_SCRL};
    // The indicators start at index 1, because pane 0 is the message pane.
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(bar->CommandToIndex(ids[i]), int(i) + 1);
    // Offscreen, the locks cannot be read: every indicator is empty.
    for (int pane = 1; pane <= 4; ++pane) EXPECT_EQ(bar->GetPaneText(pane), "");

    // Replaces the reading of the real keyboard with fixed values. The first and third flags are
    // on, and panes 1 and 3 get their text, so the flags run in the order of the panes.
    bar->m_readLocks = [] { return framework::KeyboardLocks{true, false, true, false}; };
    bar->UpdateIndicators();
    EXPECT_EQ(bar->GetPaneText(1), QString::fromUtf8("ｶﾅ"));
    EXPECT_EQ(bar->GetPaneText(2), "");
    EXPECT_EQ(bar->GetPaneText(3), "NUM");
    EXPECT_EQ(bar->GetPaneText(4), "");

    // The exact opposite of the first set, so that each pane is seen both filled and emptied
    // again.
    bar->m_readLocks = [] { return framework::KeyboardLocks{false, true, false, true}; };
    bar->UpdateIndicators();
    EXPECT_EQ(bar->GetPaneText(1), "");
    EXPECT_EQ(bar->GetPaneText(2), "CAP");
    EXPECT_EQ(bar->GetPaneText(3), "");
    EXPECT_EQ(bar->GetPaneText(4), "SCRL");
}

TEST_F(MainFrameTest, HelpCommandsOpenTheBookAtTheRightPage) {
    Start();
    frame->OnCommand(ID_HELP_FINDER);
    // A QPointer turns null when its object is deleted, which lets the last check see that the
    // help window is gone.
    QPointer<CHelpWindow> help = frame->GetHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->source(), QUrl("qrc:/help/index.html"));
    EXPECT_EQ(help->documentTitle(), QString::fromUtf8("Kestrup ヘルプ"));

    // Every page the contents name is in the book.
    const QString contents = help->toHtml();
    // Matches only links to pages with a plain lower-case name; anything with a path or a scheme
    // is passed over.
    QRegularExpression link(R"re(href="([a-z]+\.html)")re");
    int pages = 0;
    for (auto it = link.globalMatch(contents); it.hasNext(); ++pages) {
        const QString page = it.next().captured(1);
        EXPECT_TRUE(QFile::exists(":/help/" + page)) << page.toStdString();
    }
    // Without a lower limit the loop would also pass if the pattern matched no link at all.
    EXPECT_GE(pages, 4);

    frame->SwitchPage(1, false, true);
    // ID_HELP follows the active page, so page 1 leads to join.html, while ID_DEFAULT_HELP below
    // goes to the contents from the same page. Both are checked on the window opened at first,
    // which is used again.
    frame->OnCommand(ID_HELP);
    EXPECT_EQ(help->source(), QUrl("qrc:/help/join.html"));
    EXPECT_EQ(help->documentTitle(), QString::fromUtf8("ファイルの結合"));
    frame->OnCommand(ID_DEFAULT_HELP);
    EXPECT_EQ(help->source(), QUrl("qrc:/help/index.html"));

    // The book closes and goes with the window.
    ASSERT_TRUE(frame->DestroyWindow());
    EXPECT_FALSE(help->isVisible());
    // DestroyWindow has closed the help window; the object itself is deleted along with the frame.
    frame.reset();
    EXPECT_TRUE(help.isNull());
}

}  // namespace
