/*
 * Checks that TaskPool gives back results in the order of Submit, and that tasks still waiting are
 * run when the pool is destroyed.
 */
#include "platform/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

using platform::Error;
using platform::TaskPool;

TEST(TaskPool, ResultsComeInTheOrderTasksWereHandedOverWhateverOrderTheyFinishIn) {
    // More than one thread is needed: on a single one, the first task would wait for ever for the
    // last.
    TaskPool pool(3);
    ASSERT_EQ(pool.Size(), 3u);
    // The first task waits until the last one has run: they finish out of order.
    std::promise<void> lastRan;
    std::shared_future<void> last = lastRan.get_future().share();
    pool.Submit([last] {
        last.wait();
        return Error::kDiskFull;
    });
    pool.Submit([] { return Error::kNone; });
    pool.Submit([&lastRan] {
        lastRan.set_value();
        return Error::kOther;
    });
    EXPECT_EQ(pool.Pending(), 3u);
    EXPECT_EQ(pool.CollectOldest(), Error::kDiskFull);
    EXPECT_EQ(pool.CollectOldest(), Error::kNone);
    EXPECT_EQ(pool.CollectOldest(), Error::kOther);
    EXPECT_EQ(pool.Pending(), 0u);
}

TEST(TaskPool, TasksHandedOverAreAllRunBeforeThePoolEnds) {
    std::atomic<int> ran{0};
    {
        // The inner scope destroys the pool before the count is read. No result is collected, so
        // nothing but the pool's end waits for the tasks.
        TaskPool pool(2);
        for (int i = 0; i < 50; ++i) {
            pool.Submit([&ran] {
                ++ran;
                return Error::kNone;
            });
        }
    }
    EXPECT_EQ(ran.load(), 50);
}
