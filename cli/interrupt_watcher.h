#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class CModalWindow;

// Turns Ctrl+C into the progress dialog's Cancel, and SIGTERM or SIGHUP into a Cancel that also
// requests termination (the piece under way is removed, not finished). The signals are blocked
// in every thread and taken by a thread of its own with sigwait, so nothing runs in signal
// context: it may lock, post to the window and wake a waiting question like any other thread.
class CInterruptWatcher {
public:
    // Must be made before any other thread, which then inherits the blocked signals. Throws
    // std::system_error when its pipe or its thread cannot be had.
    CInterruptWatcher();
    ~CInterruptWatcher();
    CInterruptWatcher(const CInterruptWatcher&) = delete;
    CInterruptWatcher& operator=(const CInterruptWatcher&) = delete;

    bool Interrupted() const { return m_interrupted.load(); }
    // SIGTERM or SIGHUP came (Interrupted() too).
    bool Terminated() const { return m_terminated.load(); }
    // The window that receives IDCANCEL on Ctrl+C (nullptr: none). Posts outside its modal
    // loop are dropped, so callers also check Interrupted() once the loop runs.
    void SetTarget(CModalWindow* window);
    // Becomes readable, and stays so, at the first signal.
    int WakeDescriptor() const { return m_pipe[0]; }
    // Ends the process by the last signal taken by any watcher, at its default action, so that
    // a shell sees it stopped by that signal (130 for Ctrl+C) and a loop over files stops too.
    // Returns when no signal came.
    static void RaiseTakenSignal();

private:
    void Main();

    // Outlives the watcher: the run is wound down and its outcome said before it is raised.
    static std::atomic<int> s_takenSignal;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    CModalWindow* m_target = nullptr;
    int m_pipe[2] = {-1, -1};
    std::thread m_thread;
};
