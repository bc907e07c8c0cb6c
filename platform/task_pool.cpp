/*
 * Runs queued tasks on several threads and returns their results in the order of submission.
 * Submit gives each task a ticket and an empty result slot, a thread in Main fills that slot, and
 * CollectOldest waits for the front one. One mutex guards the queue, the slots and the tickets.
 */
#include "platform/task_pool.h"

#include <system_error>

namespace platform {

TaskPool::TaskPool(unsigned threads) {
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { Main(); });
        } catch (const std::system_error&) {
            // The threads already started are kept, so the pool is merely smaller.
            break;
        }
    }
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void TaskPool::Submit(Task task) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(m_nNextTicket++, std::move(task));
        m_results.emplace_back();
    }
    ++m_nPending;
    m_work.notify_one();
}

bool TaskPool::OldestFinished() {
    std::lock_guard lock(m_mutex);
    return m_results.front().has_value();
}

Error TaskPool::CollectOldest() {
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_results.front().has_value(); });
    const auto [result, lastError] = *m_results.front();
    SetLastError(lastError);
    m_results.pop_front();
    ++m_nFirstTicket;
    --m_nPending;
    return result;
}

void TaskPool::Main() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Tasks still queued at the end are run too: each owns resources its owner waits for.
        m_work.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
        if (m_queue.empty()) return;
        auto [ticket, task] = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        const Error result = task();
        const int lastError = GetLastError();
        lock.lock();
        // The slot is found from the ticket, since tasks may finish out of order: with first
        // ticket 3, ticket 5 goes to index 2. Only a filled front slot is removed, so a running
        // task's slot is still there.
        m_results[static_cast<std::size_t>(ticket - m_nFirstTicket)] = {result, lastError};
        m_finished.notify_one();
    }
}

}  // namespace platform
