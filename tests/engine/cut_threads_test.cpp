#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/jobs/cut_file.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"

using test_support::RandomBytes;
using test_support::WriteFile;

namespace {

using CutThreadsTest = test_support::JobTest;

std::size_t ThreadsNow() {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

// A cut with recovery data runs no more threads than the CPUs of its mask: the worker, and the
// recovery data the others, with no writers beside them unless the user asks for some.
TEST_F(CutThreadsTest, ACutWithRecoveryDataKeepsToTheCpusOfTheMask) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
    }
    if (cpus.size() < 3) GTEST_SKIP() << "needs 3 CPUs to choose from, has " << cpus.size();
    WriteFile(m_dir / "movie.avi", RandomBytes(std::size_t{24} << 20, 7));
    for (const std::size_t allowed : {std::size_t{3}, std::min<std::size_t>(cpus.size(), 5)}) {
        // A fresh set each time: pieces already there would be asked about.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            if (entry.path().filename() != "movie.avi") std::filesystem::remove(entry.path());
        }
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < allowed; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
        std::atomic<bool> done{false};
        std::atomic<std::size_t> most{0};
        std::thread watcher([&] {
            while (!done) most = std::max(most.load(), ThreadsNow());
        });
        const std::size_t before = ThreadsNow();
        CutSettings settings;
        settings.cutSize = std::size_t{512} << 10;
        settings.recoveryPercent = 10;
        CCutFile job(m_dir / "movie.avi", settings);
        job.Cut();
        done = true;
        watcher.join();
        ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        EXPECT_GT(most.load(), before) << allowed << " CPUs: no thread of the run was seen";
        EXPECT_LE(most.load() - before, allowed) << allowed << " CPUs";
    }
}

}  // namespace
