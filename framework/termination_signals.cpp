#include "framework/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>

#include "framework/frame_wnd.h"
#include "framework/win_app.h"
#include "platform/termination.h"
#include "res/resource.h"

namespace {

// Between the closing steps: a dialog's window goes on the next pass of the event loop.
constexpr int kUnwindInterval = 20;  // ms

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_nWakeFd = -1;

extern "C" void OnTerminationSignal(int) {
    const int saved = errno;
    // At once, so a worker stops between chunks even before the window hears of it.
    platform::RequestTermination();
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_nWakeFd, &wake, 1);
    errno = saved;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

CTerminationSignals::CTerminationSignals() {
    m_unwind.setInterval(kUnwindInterval);
    connect(&m_unwind, &QTimer::timeout, this, [this] { Unwind(); });
    // Without a pipe the signals keep their default: the program ends as it always did.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_pNotifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { OnSignal(); });
    g_nWakeFd = m_pipe[1];
    SetHandler(OnTerminationSignal);
}

CTerminationSignals::~CTerminationSignals() {
    if (m_pipe[0] < 0) return;
    SetHandler(SIG_DFL);
    g_nWakeFd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void CTerminationSignals::OnSignal() {
    char drained[16];
    while (::read(m_pipe[0], drained, sizeof drained) > 0) {
    }
    if (!m_unwind.isActive()) m_unwind.start();
    Unwind();
}

void CTerminationSignals::Unwind() {
    // Each open menu, box and dialog runs an event loop of its own inside the one below it;
    // the window may close only once the last of them has returned.
    if (QWidget* pPopup = QApplication::activePopupWidget()) {
        pPopup->close();
        return;
    }
    bool bOpen = false;
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        auto* pDialog = qobject_cast<QDialog*>(pWindow);
        if (!pDialog || !pDialog->isVisible()) continue;
        // A progress dialog hears this as its Cancel; it closes once its worker has ended.
        pDialog->reject();
        bOpen = true;
    }
    if (bOpen || QApplication::activeModalWidget()) return;
    m_unwind.stop();
    CWinApp* pApp = AfxGetApp();
    CFrameWnd* pMain = pApp ? pApp->GetMainWnd() : nullptr;
    if (pMain && pMain->IsWindow()) {
        pMain->OnCommand(ID_APP_EXIT);
    } else {
        QCoreApplication::quit();
    }
}
