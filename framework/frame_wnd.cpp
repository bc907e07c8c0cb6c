/*
 * Runs a main window's life, command routing, help and status messages. LoadFrame builds the
 * window once and DestroyWindow ends it; IsWindow is true between the two and guards the command
 * methods. A command is first asked for its state through OnCmdMsg and then, if enabled, sent
 * through the same route to be carried out. An event filter on the whole application refreshes
 * command states before shortcuts, serves What's This clicks and follows the lock keys. The status
 * bar is looked up when needed, and its absence is tolerated.
 */
#include "framework/frame_wnd.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWhatsThis>
#include <string_view>

#include "framework/application_port.h"
#include "framework/cmd_ui.h"
#include "framework/create_context.h"
#include "framework/document.h"
#include "framework/help_window.h"
#include "framework/menu.h"
#include "framework/qt_text.h"
#include "framework/status_bar.h"
#include "framework/view.h"
#include "res/icon_table.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

constexpr const char* kHelpTopicProperty = "helpTopic";

bool IsLockKey(int key) {
    switch (key) {
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Kana_Lock:
        case Qt::Key_Kana_Shift:
        case Qt::Key_Hiragana_Katakana:
        case Qt::Key_Katakana:
            return true;
        default:
            return false;
    }
}

}  // namespace

const MessageMapEntry CFrameWnd::messageEntries[] = {
    {ID_VIEW_STATUS_BAR, framework::OnCommand<&CFrameWnd::OnViewStatusBar>,
     framework::OnUpdate<&CFrameWnd::OnUpdateViewStatusBar>},
};
const MessageMap CFrameWnd::messageMap{&CCmdTarget::messageMap, messageEntries};

const MessageMap* CFrameWnd::GetMessageMap() const {
    return &messageMap;
}

CFrameWnd::CFrameWnd()
    : m_actions(
          this, [this](res::CommandId id) { OnCommand(id); }, [this] { UpdateCommandUI(); }) {
    // Idle: keeps tool bar buttons current without polling.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { UpdateCommandUI(); });
    }
    // Accelerators: a stale action must be set right before its key is looked up.
    qApp->installEventFilter(this);
}

CFrameWnd::~CFrameWnd() {
    // Done while the members still exist, so that events sent during their destruction do not
    // reach eventFilter.
    qApp->removeEventFilter(this);
}

bool CFrameWnd::LoadFrame(unsigned nIDResource, const CCreateContext* pContext) {
    // A frame is created once: after a successful load, a failed OnCreate or DestroyWindow,
    // further calls return false.
    if (m_bCreated || m_bDestroyed) return false;
    m_pDocument = pContext ? pContext->m_pCurrentDoc : nullptr;
    Qt::WindowFlags flags = Qt::Window;
    if (!PreCreateWindow(flags)) return false;
    setWindowFlags(flags);
    const std::string_view resource = res::ResourceString(nIDResource);
    // The title ends at the first newline: "Name\nRest" gives "Name". Without a newline, find
    // returns npos and the whole string is used.
    setWindowTitle(framework::Utf8(resource.substr(0, resource.find('\n'))));
    const std::string_view icon = res::IconImage(nIDResource);
    if (!icon.empty()) setWindowIcon(QIcon(framework::Utf8(icon)));

    // Set before OnCreate, so that IsWindow already holds for what the creation runs.
    m_bCreated = true;
    // OnCreate takes no parameter, so the context reaches OnCreateClient through this member. It
    // is cleared right after, as nothing may rely on the pointer once LoadFrame returns.
    m_pCreateContext = pContext;
    const int created = OnCreate();
    m_pCreateContext = nullptr;
    if (created == -1) {
        m_bDestroyed = true;
        return false;
    }
    // Only now can a status bar made by OnCreate receive its first message.
    UpdateIdleMessage();
    UpdateCommandUI();
    return true;
}

bool CFrameWnd::DestroyWindow() {
    if (!IsWindow()) return false;
    // Must come before close(), whose closeEvent would otherwise find IsWindow still true and call
    // DestroyWindow again.
    m_bDestroyed = true;
    if (m_pHelpWindow) m_pHelpWindow->close();
    close();
    // Only the application's main window ends the event loop; other frames just close.
    if (CApplicationPort* app = CApplicationPort::Current(); app && app->m_pMainWnd == this) {
        QCoreApplication::quit();
    }
    return true;
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
    // Closing from the title bar takes the same path as a direct DestroyWindow call, so the help
    // window and the application end alike.
    if (IsWindow()) DestroyWindow();
    event->accept();
}

bool CFrameWnd::PreCreateWindow(Qt::WindowFlags& /*flags*/) {
    return true;
}

int CFrameWnd::OnCreate() {
    return OnCreateClient(m_pCreateContext) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(const CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) {
        CView* pView = pContext->m_pNewViewClass(pContext->m_pCurrentDoc, this);
        setCentralWidget(pView);
        // Made active before its OnCreate, so that commands and GetActiveDocument already go
        // through the view.
        SetActiveView(pView);
        return pView->OnCreate() == 0;
    }
    // No view becomes active here, so OnCmdMsg asks the document directly.
    auto* pane = new QWidget(this);
    pane->setObjectName("AFX_IDW_PANE_FIRST");
    setCentralWidget(pane);
    return true;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pActiveView ? m_pActiveView->GetDocument() : m_pDocument;
}

// With a pCmdUI the route asks for the command's state; with nullptr it carries the command out.
// The first taker ends the search.
bool CFrameWnd::OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI) {
    // The view passes on to its document itself.
    if (m_pActiveView) {
        if (m_pActiveView->OnCmdMsg(id, pCmdUI)) return true;
    } else if (m_pDocument && m_pDocument->OnCmdMsg(id, pCmdUI)) {
        return true;
    }
    if (CCmdTarget::OnCmdMsg(id, pCmdUI)) return true;
    CApplicationPort* app = CApplicationPort::Current();
    return app && app->OnCmdMsg(id, pCmdUI);
}

bool CFrameWnd::OnCommand(res::CommandId id) {
    if (!IsWindow()) return false;
    // Asks the update rule afresh instead of trusting the action's last state. Without a status
    // bar, OnUpdateViewStatusBar disables its command, so OnViewStatusBar is not run.
    CCmdUI state(id);
    if (!OnCmdMsg(id, &state) || !state.m_bEnabled) return false;
    return OnCmdMsg(id, nullptr);
}

void CFrameWnd::UpdateCommandUI() {
    if (!IsWindow()) return;
    for (const auto& [id, action] : m_actions.All()) {
        CCmdUI cmdUI(id, action);
        if (!OnCmdMsg(id, &cmdUI)) cmdUI.Enable(false);
    }
}

CStatusBar* CFrameWnd::GetMessageBar() const {
    return findChild<CStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void CFrameWnd::SetMenu(const CMenu& menu) {
    // A drop-down still open would be left without its menu bar.
    for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        // A popup that is still active after close() ends the loop, which would otherwise never
        // finish.
        popup = next == popup ? nullptr : next;
    }
    QMenuBar* bar = menuBar();
    bar->clear();
    for (const QPointer<QMenu>& dropDown : menu.DropDowns()) {
        // The pointers are QPointers: a drop-down deleted in the meantime reads as null and is
        // skipped.
        if (dropDown) bar->addMenu(dropDown);
    }
}

void CFrameWnd::ShowControlBar(QWidget* pBar, bool bShow) {
    if (!pBar) return;
    pBar->setVisible(bShow);
    RecalcLayout();
}

res::CommandId CFrameWnd::TrackPopupMenu(unsigned menuId, const QPoint& globalPos) {
    CMenu menu;
    if (!menu.LoadMenu(menuId, m_actions, this)) return {};
    return menu.TrackPopupMenu(globalPos);
}

QString CFrameWnd::GetHelpTopic() const {
    return {};
}

void CFrameWnd::OnViewStatusBar() {
    // isVisibleTo ignores whether the frame itself is showing, so the toggle is right even while
    // the frame is hidden.
    if (CStatusBar* bar = GetMessageBar()) ShowControlBar(bar, !bar->isVisibleTo(this));
}

void CFrameWnd::OnUpdateViewStatusBar(CCmdUI& cmdUI) {
    CStatusBar* bar = GetMessageBar();
    cmdUI.Enable(bar != nullptr);
    cmdUI.SetCheck(bar && bar->isVisibleTo(this));
}

void CFrameWnd::OnHelpFinder() {
    ShowHelp(m_helpBook);
}

void CFrameWnd::OnHelp() {
    const QString topic = GetHelpTopic();
    // A topic replaces the last part of the book's URL: "index.html" with topic "find.html" opens
    // "find.html" beside it.
    ShowHelp(topic.isEmpty() ? m_helpBook : m_helpBook.resolved(QUrl(topic)));
}

void CFrameWnd::OnContextHelp() {
    QWhatsThis::enterWhatsThisMode();
}

void CFrameWnd::ShowHelp(const QUrl& page) {
    // Without a help book the contents command passes an empty URL, and no window opens.
    if (page.isEmpty()) return;
    // The QPointer turns null when the help window is deleted, so the next request makes a new
    // one.
    if (!m_pHelpWindow) m_pHelpWindow = new CHelpWindow(this);
    m_pHelpWindow->ShowTopic(page);
}

void CFrameWnd::SetHelpTopic(QWidget* pWindow, const QString& strTopic) {
    pWindow->setProperty(kHelpTopicProperty, strTopic);
}

bool CFrameWnd::OnWindowHelp(QWidget* pWindow, QEvent* event) {
    // Qt offers the event to the clicked widget, then to each parent up to the window, until
    // one takes it; a widget's own text comes first.
    const QString topic = pWindow->property(kHelpTopicProperty).toString();
    // The filter sees every window's events, hence the window test. Returning false lets Qt go on
    // to the widget itself and its parents.
    if (topic.isEmpty() || pWindow->window() != this || !pWindow->whatsThis().isEmpty()) {
        return false;
    }
    event->accept();
    // A QueryWhatsThis only asks whether there is help here, so it is accepted without opening a
    // page.
    if (event->type() == QEvent::WhatsThis) {
        // Once Qt's mode has finished with the click that is being delivered.
        const QUrl page = m_helpBook.resolved(QUrl(topic));
        QMetaObject::invokeMethod(
            this,
            [this, page] {
                QWhatsThis::leaveWhatsThisMode();
                ShowHelp(page);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void CFrameWnd::SetMessageText(const QString& text) {
    if (text.isEmpty()) {
        UpdateIdleMessage();
        return;
    }
    CStatusBar* bar = GetMessageBar();
    // The message pane is the one whose command is ID_SEPARATOR; with no bar or no such pane the
    // text is dropped.
    const int pane = bar ? bar->CommandToIndex(ID_SEPARATOR) : -1;
    if (pane >= 0) bar->SetPaneText(pane, text);
}

void CFrameWnd::UpdateIdleMessage() {
    CStatusBar* bar = GetMessageBar();
    const int pane = bar ? bar->CommandToIndex(ID_SEPARATOR) : -1;
    if (pane < 0) return;
    bar->SetPaneText(
        pane, framework::LoadText(m_bHelpMode ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE));
}

bool CFrameWnd::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::EnterWhatsThisMode:
        case QEvent::LeaveWhatsThisMode:
            // Stored before UpdateIdleMessage, which chooses between the help mode and idle texts
            // by it.
            m_bHelpMode = event->type() == QEvent::EnterWhatsThisMode;
            UpdateIdleMessage();
            break;
        case QEvent::WindowActivate:
            // A lock may have changed while another window had the keyboard.
            if (CStatusBar* bar = GetMessageBar()) bar->UpdateIndicators();
            break;
        default:
            break;
    }
    return QMainWindow::event(event);
}

bool CFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Qt sends this event before it matches shortcuts. It is not consumed, so the key goes
            // on as usual.
            UpdateCommandUI();
            break;
        case QEvent::WhatsThis:
        case QEvent::QueryWhatsThis:
            // An application filter also receives events for objects that are not widgets, so the
            // type is tested before the cast.
            if (watched->isWidgetType() && OnWindowHelp(static_cast<QWidget*>(watched), event)) {
                return true;
            }
            break;
        case QEvent::KeyRelease:
            // Only releases inside this frame count; a lock changed elsewhere is picked up at
            // WindowActivate in event().
            if (IsLockKey(static_cast<QKeyEvent*>(event)->key()) && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == this) {
                if (CStatusBar* bar = GetMessageBar()) bar->UpdateIndicators();
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}
