#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

// A few threads that run the tasks handed to them, several at once, while the owner collects
// each task's result in the order it handed them over. Only the owner's thread calls it.
class TaskPool {
public:
    using Task = std::function<Error()>;

    // Starts up to threads threads; fewer when the system refuses more (Size tells, and may be
    // 0: the owner then runs its tasks itself).
    explicit TaskPool(unsigned threads);
    // Finishes every task handed over, then ends the threads.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }
    void Submit(Task task);
    // Tasks handed over and not yet collected.
    std::size_t Pending() const { return m_nPending; }
    // Whether the oldest task not yet collected has run. Only with Pending() > 0.
    bool OldestFinished();
    // Waits for the oldest task not yet collected and returns its result, with the task's last
    // error (GetLastError) as this thread's. Only with Pending() > 0.
    Error CollectOldest();

private:
    void Main();

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    // Not yet started, with their tickets.
    std::deque<std::pair<std::uint64_t, Task>> m_queue;
    // The results of the tasks not yet collected, with the last error of the thread that ran
    // each, from ticket m_nFirstTicket on; empty until the task has run.
    std::deque<std::optional<std::pair<Error, int>>> m_results;
    std::uint64_t m_nFirstTicket = 0;
    std::uint64_t m_nNextTicket = 0;
    std::size_t m_nPending = 0;  // owner's thread only
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace platform
