#pragma once

#include <functional>
#include <memory>
#include <semaphore>
#include <thread>

namespace platform {

// A thread that is created suspended and runs its procedure only once resumed, so that the
// dialog it reports to exists before its first report.
class WorkerThread {
public:
    using Proc = std::function<unsigned()>;

    // nullptr when the system cannot start another thread, or has no memory for it.
    static std::unique_ptr<WorkerThread> CreateSuspended(Proc proc);

    // A thread never resumed ends without running its procedure.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Lets the procedure run. Only the first call counts.
    void Resume();
    // Waits for the thread to end and returns the procedure's result. A thread not resumed by
    // then ends without running, with the result 0.
    unsigned Join();

private:
    explicit WorkerThread(Proc proc);
    void Release(bool run);
    void Main();

    Proc m_proc;
    std::binary_semaphore m_start{0};
    bool m_released = false;  // touched by the owner's thread only
    bool m_run = false;       // written before the release, read after the acquire
    unsigned m_exitCode = 0;
    std::thread m_thread;
};

}  // namespace platform
