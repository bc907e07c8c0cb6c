/*
 * Checks the life of a WorkerThread: it is created suspended, runs its function after Resume, and
 * hands the result back through Join. It may also be joined or destroyed without ever being
 * resumed.
 */
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/support/thread_creation_blocker.h"

using platform::WorkerThread;

TEST(WorkerThread, RunsOnlyOnceResumed) {
    int setBeforeResume = 0;
    auto worker =
        WorkerThread::CreateSuspended([&] { return static_cast<unsigned>(setBeforeResume); });
    ASSERT_NE(worker, nullptr);
    // A thread that did not wait would read 0 here (and race, which TSan reports).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setBeforeResume = 7;
    // The plain int above must be written before this call, which is what lets the thread read it.
    // The second Resume must have no effect.
    worker->Resume();
    worker->Resume();
    EXPECT_EQ(worker->Join(), 7u);
}

TEST(WorkerThread, NeverResumedEndsWithoutRunning) {
    std::atomic<bool> ran{false};
    auto joined = WorkerThread::CreateSuspended([&] {
        ran = true;
        return 1u;
    });
    ASSERT_NE(joined, nullptr);
    // 0 stands for a function that never ran; had it run, the result would be 1.
    EXPECT_EQ(joined->Join(), 0u);

    auto destroyed = WorkerThread::CreateSuspended([&] {
        ran = true;
        return 1u;
    });
    ASSERT_NE(destroyed, nullptr);
    destroyed.reset();
    EXPECT_FALSE(ran);
}

TEST(WorkerThread, CreationFailureGivesNoThread) {
    std::unique_ptr<WorkerThread> worker;
    {
        test_support::ThreadCreationBlocker noThreads;
        worker = WorkerThread::CreateSuspended([] { return 1u; });
    }
    EXPECT_EQ(worker, nullptr);
}
