#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include "framework/cmd_target.h"
#include "framework/command_actions.h"
#include "framework/help_window.h"

class CDocument;
class CMenu;
struct CCreateContext;
class CStatusBar;
class CView;

// A top-level window with a menu, control bars and a client. It owns the shared command
// actions, routes each command view -> document -> frame -> application, and keeps every
// action's state current: before a menu opens, when the event loop goes idle, and before a
// key is looked up among the accelerators. A command its rule disables, or that no class
// handles, is never carried out.
class CFrameWnd : public QMainWindow, public CCmdTarget {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window of resource nIDResource (title from the first part of its string,
    // its icon): PreCreateWindow, then OnCreate, whose client shows the context's document in
    // a view of the context's kind. False when either fails.
    bool LoadFrame(unsigned nIDResource, const CCreateContext* pContext = nullptr);
    // Ends the window; false when it was not there.
    virtual bool DestroyWindow();
    bool IsWindow() const { return m_bCreated && !m_bDestroyed; }

    bool OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI) override;
    // Carries out id as a menu item would: only when its update rule allows. True when done.
    bool OnCommand(res::CommandId id);
    void UpdateCommandUI();

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pView) { m_pActiveView = pView; }
    CDocument* GetActiveDocument() const;

    CCommandActions& GetCommandActions() { return m_actions; }
    CStatusBar* GetMessageBar() const;
    // Shown in the message pane until a prompt or the idle message takes its place; empty
    // text brings the idle message back.
    void SetMessageText(const QString& text);
    void SetMenu(const CMenu& menu);
    void ShowControlBar(QWidget* pBar, bool bShow);
    // Builds context menu menuId, shows it and carries out the choice; the chosen id or 0.
    res::CommandId TrackPopupMenu(unsigned menuId, const QPoint& globalPos);

    // The page shown first by the help commands; topics are relative to it.
    void SetHelpBook(const QUrl& contents) { m_helpBook = contents; }
    CHelpWindow* GetHelpWindow() const { return m_pHelpWindow; }
    // The help page, relative to the book, that a What's This click on pWindow or on any of
    // its children without help text of their own opens.
    static void SetHelpTopic(QWidget* pWindow, const QString& strTopic);

protected:
    virtual bool PreCreateWindow(Qt::WindowFlags& flags);
    // 0, or -1 to fail the creation.
    virtual int OnCreate();
    // Puts the client in place: the context's view, or an empty pane without one.
    virtual bool OnCreateClient(const CCreateContext* pContext);
    // The help page of what the user is doing, relative to the book; empty for its contents.
    virtual QString GetHelpTopic() const;
    // After a bar was shown or hidden: a frame that sizes itself to its bars does it here.
    virtual void RecalcLayout() {}

    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI& cmdUI);
    void OnHelpFinder();
    void OnHelp();
    void OnContextHelp();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

private:
    void UpdateIdleMessage();
    void ShowHelp(const QUrl& page);
    // A What's This query or click on a window with a help topic; false for any other.
    bool OnWindowHelp(QWidget* pWindow, QEvent* event);

    CCommandActions m_actions;
    CDocument* m_pDocument = nullptr;
    CView* m_pActiveView = nullptr;
    // Only while LoadFrame runs.
    const CCreateContext* m_pCreateContext = nullptr;
    QUrl m_helpBook;
    QPointer<CHelpWindow> m_pHelpWindow;
    bool m_bCreated = false;
    bool m_bDestroyed = false;
    bool m_bHelpMode = false;
};
