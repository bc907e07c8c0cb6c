/*
 * Takes SIGINT, SIGTERM and SIGHUP on a thread of its own and turns them into flags, a wake-up
 * byte and a Cancel for the target window. The constructor blocks the signals before it starts the
 * thread, and the destructor stops it with a signal of its own. The signal number is kept in a
 * static, so RaiseTakenSignal can still end the process after the watcher is gone.
 */
#include "cli/interrupt_watcher.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

#include "platform/modal_window.h"
#include "platform/termination.h"
#include "res/resource.h"

namespace {

// Blocking and sigwait share this set, since sigwait needs its signals blocked.
sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

std::atomic<int> CInterruptWatcher::s_takenSignal{0};

CInterruptWatcher::CInterruptWatcher() {
    if (::pipe2(m_pipe, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    }
    const sigset_t set = InterruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    try {
        m_thread = std::thread(&CInterruptWatcher::Main, this);
    } catch (const std::system_error& e) {
        // Left as it was found: the signals end the process again.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
        // A constructor that throws gets no destructor call, hence the pipe closed by hand above.
        throw std::system_error(e.code(), "cannot start a thread");
    }
}

CInterruptWatcher::~CInterruptWatcher() {
    // Set before the signal is sent, so Main wakes, sees it and returns without recording an
    // interrupt.
    m_stopping = true;
    pthread_kill(m_thread.native_handle(), SIGINT);
    m_thread.join();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void CInterruptWatcher::SetTarget(CModalWindow* window) {
    // Main posts under the same lock: once SetTarget(nullptr) returns, the old window gets no more
    // posts and may go.
    std::lock_guard lock(m_mutex);
    m_target = window;
}

void CInterruptWatcher::RaiseTakenSignal() {
    const int signal = s_takenSignal.load();
    if (signal == 0) return;
    std::signal(signal, SIG_DFL);
    // Still blocked in this thread: pending until unblocked, then delivered here.
    ::raise(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void CInterruptWatcher::Main() {
    const sigset_t set = InterruptSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (m_stopping) return;
        s_takenSignal = signal;
        if (signal != SIGINT) {
            // Before the Cancel below, so the worker sees it at the latest with the Cancel.
            platform::RequestTermination();
            // Stored before m_interrupted, so whoever sees the first interrupt also sees that it
            // was a termination.
            m_terminated = true;
        }
        // Only the first signal writes a byte; later ones still post a Cancel.
        if (!m_interrupted.exchange(true)) {
            const char wake = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_pipe[1], &wake, 1);
        }
        std::lock_guard lock(m_mutex);
        if (m_target != nullptr) m_target->PostCommand(IDCANCEL);
    }
}
