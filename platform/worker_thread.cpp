/*
 * Starts a thread that waits on a semaphore until its owner decides, once, whether the procedure
 * runs. Resume lets it run; Join and the destructor make an unresumed thread end, then wait for
 * it.
 */
#include "platform/worker_thread.h"

#include <exception>
#include <utility>

namespace platform {

std::unique_ptr<WorkerThread> WorkerThread::CreateSuspended(Proc proc) {
    try {
        std::unique_ptr<WorkerThread> worker(new WorkerThread(std::move(proc)));
        // The thread keeps this raw address, so the object must stay in place until the thread is
        // joined.
        worker->m_thread = std::thread(&WorkerThread::Main, worker.get());
        return worker;
    } catch (const std::exception&) {
        // std::system_error for the thread, std::bad_alloc for the object.
        return nullptr;
    }
}

WorkerThread::WorkerThread(Proc proc) : m_proc(std::move(proc)) {}

WorkerThread::~WorkerThread() {
    Release(false);
    if (m_thread.joinable()) m_thread.join();
}

void WorkerThread::Resume() {
    Release(true);
}

unsigned WorkerThread::Join() {
    Release(false);
    if (m_thread.joinable()) m_thread.join();
    return m_exitCode;
}

void WorkerThread::Release(bool run) {
    // The first decision stands: Join after Resume does not cancel the run.
    if (m_released) return;
    m_released = true;
    m_run = run;
    m_start.release();
}

void WorkerThread::Main() {
    m_start.acquire();
    if (m_run) m_exitCode = m_proc();
}

}  // namespace platform
