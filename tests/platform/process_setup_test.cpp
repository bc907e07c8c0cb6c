#include "platform/process_setup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// Runs in a child, so the test process keeps its own limits and signal dispositions.
// Exit 0: the limit was raised and SIGXFSZ is ignored.
int ChildAfterPrepare() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_max < 128) return 10;
    files.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) return 11;
    std::signal(SIGXFSZ, SIG_DFL);

    platform::PrepareProcess();

    rlimit after{};
    if (::getrlimit(RLIMIT_NOFILE, &after) != 0) return 12;
    if (after.rlim_cur != files.rlim_max) return 13;
    struct sigaction action {};
    if (::sigaction(SIGXFSZ, nullptr, &action) != 0) return 14;
    return action.sa_handler == SIG_IGN ? 0 : 15;
}

TEST(ProcessSetupTest, RaisesTheOpenFileLimitAndIgnoresTheFileSizeSignal) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(ChildAfterPrepare());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
