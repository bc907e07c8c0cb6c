/*
 * Sends commands from menus, keys and direct calls along the route of view, document, frame and
 * application, and checks who carries them out and when their actions are enabled. Four recording
 * classes with overlapping message maps write to one global log, so an entry shows which layer was
 * reached first. The key and popup tests use a document that accepts everything instead, and read
 * its own list. State comes back along the same route: the frame asks for each command's rule and
 * sets the shared QAction, during idle time, before a menu opens and before a key is acted on.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "framework/cmd_ui.h"
#include "framework/create_context.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/menu.h"
#include "framework/tool_bar.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "res/resource.h"

namespace {

struct Handled {
    std::string target;
    res::CommandId id;
    bool operator==(const Handled&) const = default;
};
// Global because the handlers belong to four different classes; it outlives each test, so the
// fixture clears it in SetUp().
std::vector<Handled> g_log;

// Each layer handles one more command than the layer before it, so every command has exactly
// one first taker: ID_CUT the view, ID_APPEND the document, ID_OPTIONS the frame,
// ID_APPEND_SORT the application. ID_APPEND_NEW has none.
#define RECORDING_HANDLER(name)      \
    template <res::CommandId Id>     \
    void Handle() {                  \
        g_log.push_back({name, Id}); \
    }

class TestDoc : public CDocument {
public:
    RECORDING_HANDLER("doc")
    bool m_bAppendAllowed = true;

protected:
    void OnUpdateAppend(CCmdUI& cmdUI) { cmdUI.Enable(m_bAppendAllowed); }
    // The override makes routing use this class's own map; without it the base's map would be used
    // and the entries below would go unseen.
    const MessageMap* GetMessageMap() const override { return &messageMap; }
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;
};
// Each entry pairs a command with its handler and an optional update rule. With nullptr as the
// rule, the command counts as enabled whenever its handler is the one reached.
const MessageMapEntry TestDoc::messageEntries[] = {
    {ID_CUT, framework::OnCommand<&TestDoc::Handle<ID_CUT>>, nullptr},
    {ID_APPEND, framework::OnCommand<&TestDoc::Handle<ID_APPEND>>,
     framework::OnUpdate<&TestDoc::OnUpdateAppend>},
};
const MessageMap TestDoc::messageMap{&CDocument::messageMap, messageEntries};

class TestView : public CView {
public:
    RECORDING_HANDLER("view")
    using CView::CView;

protected:
    const MessageMap* GetMessageMap() const override { return &messageMap; }
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;
};
const MessageMapEntry TestView::messageEntries[] = {
    {ID_CUT, framework::OnCommand<&TestView::Handle<ID_CUT>>, nullptr},
};
const MessageMap TestView::messageMap{&CView::messageMap, messageEntries};

// Repeats the entries for ID_CUT and ID_APPEND without a rule, so a command that wrongly skips the
// view or document shows up in the log as "frame".
class TestFrame : public CFrameWnd {
public:
    RECORDING_HANDLER("frame")

protected:
    const MessageMap* GetMessageMap() const override { return &messageMap; }
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;
};
const MessageMapEntry TestFrame::messageEntries[] = {
    {ID_CUT, framework::OnCommand<&TestFrame::Handle<ID_CUT>>, nullptr},
    {ID_APPEND, framework::OnCommand<&TestFrame::Handle<ID_APPEND>>, nullptr},
    {ID_OPTIONS, framework::OnCommand<&TestFrame::Handle<ID_OPTIONS>>, nullptr},
};
const MessageMap TestFrame::messageMap{&CFrameWnd::messageMap, messageEntries};

class TestApp : public CWinApp {
public:
    RECORDING_HANDLER("app")
    bool InitInstance() override { return true; }

protected:
    const MessageMap* GetMessageMap() const override { return &messageMap; }
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;
};
// Of these four only ID_APPEND_SORT should be logged as "app", since earlier layers take the other
// three.
const MessageMapEntry TestApp::messageEntries[] = {
    {ID_CUT, framework::OnCommand<&TestApp::Handle<ID_CUT>>, nullptr},
    {ID_APPEND, framework::OnCommand<&TestApp::Handle<ID_APPEND>>, nullptr},
    {ID_OPTIONS, framework::OnCommand<&TestApp::Handle<ID_OPTIONS>>, nullptr},
    {ID_APPEND_SORT, framework::OnCommand<&TestApp::Handle<ID_APPEND_SORT>>, nullptr},
};
const MessageMap TestApp::messageMap{&CWinApp::messageMap, messageEntries};

// Takes every command, so that each key can be seen to arrive with its own id.
class CatchAllDoc : public CDocument {
public:
    // Serves both kinds of call: with a CCmdUI it answers whether the command is enabled, without
    // one it records the command as carried out. Returning true ends the search here either way.
    bool OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI) override {
        if (pCmdUI) {
            pCmdUI->Enable(id != m_nDisabled);
        } else {
            m_received.push_back(id);
        }
        return true;
    }
    res::CommandId m_nDisabled{};
    std::vector<res::CommandId> m_received;
};

// Runs the event loop until it has gone idle at least once.
void RunUntilIdle() {
    QEventLoop loop;
    // The 20 ms give the loop time with no events left to handle, which is when idle work runs.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }

    TestApp app;
    TestDoc doc;
    CCreateContext context{&doc};
};

TEST_F(RoutingTest, EachCommandGoesToTheFirstClassThatHandlesIt) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, &context));
    TestView view(&doc, &frame);
    frame.SetActiveView(&view);

    for (res::CommandId id : {ID_CUT, ID_APPEND, ID_OPTIONS, ID_APPEND_SORT}) {
        EXPECT_TRUE(frame.OnCommand(id));
    }
    EXPECT_FALSE(frame.OnCommand(ID_APPEND_NEW));
    const std::vector<Handled> expected = {
        {"view", ID_CUT}, {"doc", ID_APPEND}, {"frame", ID_OPTIONS}, {"app", ID_APPEND_SORT}};
    EXPECT_EQ(g_log, expected);

    // Without a view the document comes first.
    g_log.clear();
    frame.SetActiveView(nullptr);
    frame.OnCommand(ID_CUT);
    EXPECT_EQ(g_log, (std::vector<Handled>{{"doc", ID_CUT}}));
}

TEST_F(RoutingTest, UpdateRulesSetTheActionsAndUnhandledCommandsAreDisabled) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, &context));
    CCommandActions& actions = frame.GetCommandActions();

    doc.m_bAppendAllowed = false;
    frame.UpdateCommandUI();
    // The frame and the application also handle ID_APPEND without a rule, but the document is
    // asked first and its refusal stands.
    EXPECT_FALSE(actions.Find(ID_APPEND)->isEnabled());
    EXPECT_TRUE(actions.Find(ID_CUT)->isEnabled());
    // None of the recording classes has an entry for this command or the next, so nothing enables
    // them.
    EXPECT_FALSE(actions.Find(ID_APPEND_NEW)->isEnabled());
    EXPECT_FALSE(actions.Find(ID_APPEND_RENAME)->isEnabled());
    // The application's command, with no rule of its own, is enabled.
    EXPECT_TRUE(actions.Find(ID_APPEND_SORT)->isEnabled());

    doc.m_bAppendAllowed = true;
    frame.UpdateCommandUI();
    EXPECT_TRUE(actions.Find(ID_APPEND)->isEnabled());
}

TEST_F(RoutingTest, ADisabledCommandIsNotCarriedOutEvenThroughAStaleAction) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, &context));
    QAction* append = frame.GetCommandActions().Find(ID_APPEND);
    frame.UpdateCommandUI();
    // The action must be enabled here, or Qt would ignore trigger() and the test would prove
    // nothing.
    ASSERT_TRUE(append->isEnabled());

    // The rule changes and nothing has updated the action yet.
    doc.m_bAppendAllowed = false;
    append->trigger();
    EXPECT_FALSE(frame.OnCommand(ID_APPEND));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutingTest, IdleAndMenuOpeningBringTheStateUpToDate) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, &context));
    // Declared after the frame, so it is destroyed first and leaves the frame's children before
    // the frame deletes them.
    CToolBar toolBar(&frame);
    ASSERT_TRUE(toolBar.LoadToolBar(IDR_TOOLBAR_APPEND, frame.GetCommandActions()));
    frame.addToolBar(&toolBar);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MENU_APPEND, frame.GetCommandActions(), &frame));
    QAction* append = frame.GetCommandActions().Find(ID_APPEND);
    auto* button = qobject_cast<QAbstractButton*>(toolBar.widgetForAction(append));
    ASSERT_NE(button, nullptr);

    doc.m_bAppendAllowed = false;
    RunUntilIdle();
    EXPECT_FALSE(append->isEnabled());
    EXPECT_FALSE(button->isEnabled());

    doc.m_bAppendAllowed = true;
    QMenu* file = menu.GetSubMenu(0);
    ASSERT_TRUE(file->actions().contains(append));
    // The signal runs synchronously and no event loop follows, so an idle pass cannot be what
    // enables the action.
    emit file->aboutToShow();
    EXPECT_TRUE(append->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}

// A frame shown and active, so that its accelerators are live.
class AcceleratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, &context));
        frame.show();
        frame.activateWindow();
        // Qt matches these shortcuts only while their window is active; a failure here also stops
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }

    CatchAllDoc doc;
    CCreateContext context{&doc};
    CFrameWnd frame;
};

TEST_F(AcceleratorTest, EveryKeyReachesItsCommand) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        res::CommandId command;
    };
    const Key keys[] = {
        {Qt::Key_A, Qt::ControlModifier, ID_CUT_ADD},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, ID_APPEND_ADD},
        {Qt::Key_C, Qt::ControlModifier, ID_CUT},
        {Qt::Key_D, Qt::ControlModifier, ID_CUT_DELETE},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, ID_APPEND_DELETE},
        {Qt::Key_N, Qt::ControlModifier, ID_APPEND_NEW},
        {Qt::Key_O, Qt::ControlModifier, ID_APPEND_OPENLOG},
        {Qt::Key_P, Qt::ControlModifier, ID_APPEND},
        {Qt::Key_F1, Qt::NoModifier, ID_HELP},
        {Qt::Key_F1, Qt::ShiftModifier, ID_CONTEXT_HELP},
        {Qt::Key_F2, Qt::NoModifier, ID_APPEND_RENAME},
    };
    for (const Key& key : keys) {
        // Cleared for each key, so the comparison with a one-element vector also catches a key
        // delivered twice.
        doc.m_received.clear();
        QTest::keyClick(&frame, key.key, key.modifiers);
        EXPECT_EQ(doc.m_received, std::vector<res::CommandId>{key.command})
            << QKeySequence(key.key | key.modifiers).toString().toStdString();
    }
}

TEST_F(AcceleratorTest, ADisabledCommandDoesNotRunFromItsKey) {
    doc.m_nDisabled = ID_APPEND;
    RunUntilIdle();
    ASSERT_FALSE(frame.GetCommandActions().Find(ID_APPEND)->isEnabled());
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(doc.m_received.empty());

    // Each change of the rule is followed at once by the key, with no idle pass between: the
    // key itself must bring the action up to date.
    doc.m_nDisabled = {};
    // The idle pass above left the action disabled, and Qt does not trigger a disabled action from
    // its shortcut.
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(doc.m_received, std::vector<res::CommandId>{ID_APPEND});

    doc.m_received.clear();
    // The opposite direction: the action is still enabled from the last key when the rule turns it
    // off.
    doc.m_nDisabled = ID_APPEND;
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(doc.m_received.empty());
}

TEST_F(AcceleratorTest, AContextMenuChoiceIsCarriedOutAsACommand) {
    doc.m_nDisabled = ID_CUT;
    // TrackPopupMenu() blocks until the popup closes, so the keys are queued first and sent from
    // inside the popup's own event loop.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // The mnemonic of a disabled item does nothing; that of "ﾌｧｲﾙの追加(&A)..." chooses it.
        QTest::keyClick(popup, Qt::Key_C);
        QTest::keyClick(popup, Qt::Key_A);
    });
    EXPECT_EQ(frame.TrackPopupMenu(IDR_POPUP_CUTNOSEL, frame.mapToGlobal(QPoint(10, 10))),
              ID_CUT_ADD);
    EXPECT_EQ(doc.m_received, std::vector<res::CommandId>{ID_CUT_ADD});
    // A tool bar's id names no popup: the call must return the zero id at once, as no timer is
    // waiting to close a menu.
    EXPECT_EQ(frame.TrackPopupMenu(IDR_TOOLBAR_CUT, QPoint()), res::CommandId{});
}

}  // namespace
