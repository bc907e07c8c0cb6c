/*
 * Holds a function back until a window is exposed and active. Run calls it at once or creates an
 * object that listens for expose events, focus changes and a timeout. Whichever comes first goes
 * through RunOnce, which calls the function and schedules the object's deletion.
 */
#include "framework/when_active.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

constexpr int kLongestWaitMs = 1000;

}  // namespace

void CWhenActive::Run(QWidget* pWidget, std::function<void()> fn) {
    QWindow* pWindow = pWidget ? pWidget->window()->windowHandle() : nullptr;
    if (!pWindow || !pWindow->isVisible() || IsReady(pWindow)) {
        fn();
        return;
    }
    new CWhenActive(pWindow, std::move(fn));
}

CWhenActive::CWhenActive(QWindow* pWindow, std::function<void()> fn)
    : QObject(pWindow), m_pWindow(pWindow), m_fn(std::move(fn)) {
    pWindow->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (IsReady(m_pWindow)) RunOnce();
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CWhenActive::RunOnce);
    m_timer.start(kLongestWaitMs);
}

bool CWhenActive::IsReady(const QWindow* pWindow) {
    return pWindow->isExposed() && pWindow->isActive();
}

bool CWhenActive::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // The window is marked exposed before the event is sent to it.
    if (pWatched == m_pWindow && pEvent->type() == QEvent::Expose && IsReady(m_pWindow)) {
        RunOnce();
    }
    return false;
}

void CWhenActive::RunOnce() {
    // An empty m_fn marks the call as made: deleteLater leaves the object alive for now, so an
    // event during fn() can still get here.
    if (!m_fn) return;
    m_pWindow->removeEventFilter(this);
    m_timer.stop();
    // Called from a local, since fn may destroy the window and this object with it.
    std::function<void()> fn = std::move(m_fn);
    m_fn = nullptr;
    deleteLater();
    fn();
}
