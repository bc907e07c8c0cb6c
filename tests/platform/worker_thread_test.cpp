#include "platform/worker_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

using platform::WorkerThread;

TEST(WorkerThread, RunsOnlyOnceResumed) {
    int setBeforeResume = 0;
    auto worker =
        WorkerThread::CreateSuspended([&] { return static_cast<unsigned>(setBeforeResume); });
    ASSERT_NE(worker, nullptr);
    // A thread that did not wait would read 0 here (and race, which TSan reports).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setBeforeResume = 7;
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
    pthread_attr_t saved;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    // No system grants a 64 TiB stack, so thread creation fails with EAGAIN.
    ASSERT_EQ(pthread_attr_setstacksize(&huge, std::size_t{1} << 46), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    auto worker = WorkerThread::CreateSuspended([] { return 1u; });
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);
    EXPECT_EQ(worker, nullptr);
}
