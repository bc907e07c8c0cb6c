#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;
class QWindow;

// Runs a function once a top-level widget's window is on the screen and active, at once if it
// is, and at the latest after a second (a window manager may never activate it); dropped with
// the widget. On X11, by then Qt has sent every activation request it makes for that window:
// the one at its map, for a modal window, and the one that hands it the focus another of the
// program's windows was given while it blocks them.
class CWhenActive : public QObject {
    Q_OBJECT

public:
    static void Run(QWidget* pWidget, std::function<void()> fn);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CWhenActive(QWindow* pWindow, std::function<void()> fn);

    static bool IsReady(const QWindow* pWindow);
    void RunOnce();

    QWindow* m_pWindow;
    std::function<void()> m_fn;
    QTimer m_timer;
};
