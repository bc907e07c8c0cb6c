/*
 * Adjusts the signal handling and the open-file limit as far as the system allows; a failed limit
 * call leaves the old limit.
 */
#include "platform/process_setup.h"

#include <sys/resource.h>

#include <csignal>

namespace platform {

void PrepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

}  // namespace platform
