#include "app/main_frame.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "app/kestrup_view.h"
#include "framework/cmd_ui.h"
#include "framework/qt_text.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "settings/stored_values.h"

namespace {

const res::CommandId indicators[] = {
    ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL,
};

// Squared distance between two rectangles.
long long Distance(const QRect& a, const QRect& b) {
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

const MessageMapEntry CMainFrame::messageEntries[] = {
    {ID_VIEW_TOOLBAR, framework::OnCommand<&CMainFrame::OnViewToolbar>,
     framework::OnUpdate<&CMainFrame::OnUpdateViewToolbar>},
    {ID_HELP_FINDER, framework::OnCommand<&CMainFrame::OnHelpFinder>, nullptr},
    {ID_DEFAULT_HELP, framework::OnCommand<&CMainFrame::OnHelpFinder>, nullptr},
    {ID_HELP, framework::OnCommand<&CMainFrame::OnHelp>, nullptr},
    {ID_CONTEXT_HELP, framework::OnCommand<&CMainFrame::OnContextHelp>, nullptr},
};
const MessageMap CMainFrame::messageMap{&CFrameWnd::messageMap, messageEntries};

const MessageMap* CMainFrame::GetMessageMap() const {
    return &messageMap;
}

CMainFrame::CMainFrame() : m_wndStatusBar(this), m_wndCutToolBar(this), m_wndAppendToolBar(this) {
    m_menuCut.LoadMenu(IDR_MENU_CUT, GetCommandActions(), this);
    m_menuAppend.LoadMenu(IDR_MENU_APPEND, GetCommandActions(), this);
    // The book is compiled into a static library: its pages are registered by hand.
    Q_INIT_RESOURCE(help);
    SetHelpBook(QUrl("qrc:/help/index.html"));
    m_wndStatusBar.setObjectName("AFX_IDW_STATUS_BAR");
    m_wndCutToolBar.setObjectName("IDR_TOOLBAR_CUT");
    m_wndAppendToolBar.setObjectName("IDR_TOOLBAR_APPEND");
    // Qt's own menu of bars would show the other page's tool bar too.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::PreCreateWindow(Qt::WindowFlags& flags) {
    if (!CFrameWnd::PreCreateWindow(flags)) return false;
    // A caption, a system menu and a minimise button; no maximise button.
    flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    return true;
}

int CMainFrame::OnCreate() {
    // The view and its pages report the start page while the bars do not exist yet.
    if (CFrameWnd::OnCreate() == -1) return -1;

    LoadWindowState();

    m_wndCutToolBar.setWhatsThis(framework::LoadText(ID_VIEW_TOOLBAR));
    m_wndAppendToolBar.setWhatsThis(framework::LoadText(ID_VIEW_TOOLBAR));
    for (CToolBar* bar : {&m_wndCutToolBar, &m_wndAppendToolBar}) {
        // Tool tips and prompts come with the actions; the bars dock on every side.
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setMovable(true);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    if (!m_wndCutToolBar.LoadToolBar(IDR_TOOLBAR_CUT, GetCommandActions())) return -1;
    if (!m_wndAppendToolBar.LoadToolBar(IDR_TOOLBAR_APPEND, GetCommandActions())) return -1;

    setStatusBar(&m_wndStatusBar);
    if (!m_wndStatusBar.SetIndicators(indicators, std::size(indicators))) return -1;
    m_wndStatusBar.setWhatsThis(framework::LoadText(ID_VIEW_STATUS_BAR));

    m_bBarsCreated = true;
    SwitchPage(m_nActivePage, true, m_bShowToolbar);
    ShowControlBar(&m_wndStatusBar, m_bShowStatusBar);
    FitToSheet();
    KeepOnScreen();
    return 0;
}

void CMainFrame::SwitchPage(int nPage, bool bForce, bool bShowToolBar) {
    if (!bForce && nPage == m_nActivePage) return;
    if (IsWindow() && m_bBarsCreated) {
        CToolBar* shown = nullptr;
        CToolBar* other = nullptr;
        if (nPage == 0) {
            SetMenu(m_menuCut);
            shown = &m_wndCutToolBar;
            other = &m_wndAppendToolBar;
        } else if (nPage == 1) {
            SetMenu(m_menuAppend);
            shown = &m_wndAppendToolBar;
            other = &m_wndCutToolBar;
        }
        if (shown) {
            const bool show = bForce ? bShowToolBar : !IsShown(*shown) && IsShown(*other);
            ShowControlBar(shown, show);
            ShowControlBar(other, false);
        }
    }
    m_nActivePage = nPage;
}

void CMainFrame::LoadWindowState() {
    const int left = settings::kWindowLeft.Get();
    const int top = settings::kWindowTop.Get();
    m_bShowToolbar = settings::kShowToolbar.Get();
    m_bShowStatusBar = settings::kShowStatusBar.Get() != 0;
    move(left, top);
}

void CMainFrame::RecalcLayout() {
    if (m_bBarsCreated) FitToSheet();
}

void CMainFrame::FitToSheet() {
    // The tool bar counts as shown, so that hiding it gives the view a band of button face
    // below the sheet; the status bar only when shown, as an empty band at the bottom says
    // nothing. The user cannot resize the window; it changes only as the status bar comes
    // and goes.
    const auto* pView = dynamic_cast<const CKestrupView*>(GetActiveView());
    if (!pView) return;
    const QSize client = pView->GetSheetClientSize();
    const int toolBar =
        std::max(m_wndCutToolBar.sizeHint().height(), m_wndAppendToolBar.sizeHint().height());
    const int statusBar = IsShown(m_wndStatusBar) ? m_wndStatusBar.sizeHint().height() : 0;
    const int bars = menuBar()->heightForWidth(client.width()) + toolBar + statusBar;
    setFixedSize(client.width(), client.height() + bars);
}

void CMainFrame::KeepOnScreen() {
    // A saved position may no longer fit (another scale, a screen since removed, a minimised
    // window's parking place): the window comes whole into the available area of the screen
    // it is most on, or of the nearest one, so no part of it (nor of a question placed by it)
    // lies out of reach.
    const QRect window(pos(), frameGeometry().size());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* nearest = nullptr;
    long long best = LLONG_MAX;
    long long most = 0;
    for (const QScreen* screen : screens) {
        const QRect shared = window.intersected(screen->geometry());
        const long long on = shared.isEmpty() ? 0 : 1LL * shared.width() * shared.height();
        const long long distance = Distance(window, screen->geometry());
        if (on > most || (most == 0 && distance < best)) {
            most = std::max(most, on);
            best = distance;
            nearest = screen;
        }
    }
    if (!nearest) return;
    const QRect area = nearest->availableGeometry();
    const int x = std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width()));
    const int y = std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height()));
    move(x, y);
}

void CMainFrame::moveEvent(QMoveEvent* pEvent) {
    CFrameWnd::moveEvent(pEvent);
    // Before it is shown the window has no frame; once the window manager has framed it, its
    // title bar may push its bottom off the screen, so it is kept on the screen once more.
    if (!m_bFrameKept && isVisible() && frameGeometry() != geometry()) {
        m_bFrameKept = true;
        KeepOnScreen();
    }
}

void CMainFrame::SaveWindowState() {
    const QPoint topLeft = pos();
    settings::kWindowLeft.Set(topLeft.x());
    settings::kWindowTop.Set(topLeft.y());
    settings::kShowToolbar.Set(IsShown(m_wndCutToolBar) || IsShown(m_wndAppendToolBar));
    settings::kShowStatusBar.Set(IsShown(m_wndStatusBar) ? settings::kVisibleStyle : 0);
}

CKestrupDoc* CMainFrame::PageDocument() {
    return CKestrupView::GetFrameDocument(this);
}

bool CMainFrame::DestroyWindow() {
    if (!IsWindow()) return false;
    SaveWindowState();
    return CFrameWnd::DestroyWindow();
}

QString CMainFrame::GetHelpTopic() const {
    switch (m_nActivePage) {
        case 0:
            return "cut.html";
        case 1:
            return "join.html";
        default:
            return {};
    }
}

void CMainFrame::OnViewToolbar() {
    CToolBar* bar = m_nActivePage == 0   ? &m_wndCutToolBar
                    : m_nActivePage == 1 ? &m_wndAppendToolBar
                                         : nullptr;
    if (bar) ShowControlBar(bar, !IsShown(*bar));
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI& cmdUI) {
    if (m_nActivePage == 0) {
        cmdUI.SetCheck(IsShown(m_wndCutToolBar));
    } else if (m_nActivePage == 1) {
        cmdUI.SetCheck(IsShown(m_wndAppendToolBar));
    }
}
