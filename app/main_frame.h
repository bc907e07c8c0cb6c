#pragma once

#include "app/page_host.h"
#include "framework/frame_wnd.h"
#include "framework/menu.h"
#include "framework/status_bar.h"
#include "framework/tool_bar.h"

// The program's one window: a main menu and a tool bar for each page of the view (the Cut
// page 0, the Join page 1), the status bar, and its position and bars kept in the profile.
// Its size is fixed.
class CMainFrame : public CFrameWnd, public CPageHost {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Records nPage as the shown page and, once the bars exist, shows its menu and tool bar.
    // Unforced, the new page's tool bar takes over the visibility of the other page's.
    void SwitchPage(int nPage, bool bForce, bool bShowToolBar);
    void LoadWindowState();
    void SaveWindowState();
    bool DestroyWindow() override;

    CKestrupDoc* PageDocument() override;
    void ShowPage(int nPage) override { SwitchPage(nPage, false, true); }

    // 0 the Cut page, 1 the Join page, -1 before a page was reported.
    int m_nActivePage = -1;

protected:
    bool PreCreateWindow(Qt::WindowFlags& flags) override;
    int OnCreate() override;
    QString GetHelpTopic() const override;
    void RecalcLayout() override;

    void OnViewToolbar();
    void OnUpdateViewToolbar(CCmdUI& cmdUI);

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndCutToolBar;
    CToolBar m_wndAppendToolBar;
    bool m_bShowToolbar = true;
    bool m_bShowStatusBar = true;
    CMenu m_menuCut;
    CMenu m_menuAppend;

    void moveEvent(QMoveEvent* pEvent) override;

private:
    bool IsShown(const QWidget& bar) const { return bar.isVisibleTo(this); }
    void FitToSheet();
    void KeepOnScreen();

    bool m_bBarsCreated = false;
    // Whether the window manager's frame has been counted in keeping it on the screen.
    bool m_bFrameKept = false;
};
