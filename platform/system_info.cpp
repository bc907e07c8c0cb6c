/*
 * Asks the system afresh on each call, with nothing cached, and turns a failed query into a
 * fallback value instead of an error.
 */
#include "platform/system_info.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace platform {

std::string GetModulePath() {
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long path without saying so, so a full buffer may hold only part of it:
        // 1024 bytes read into 1024 means another try with 2048.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

int GetOsMajorVersion() {
    struct utsname name;
    if (::uname(&name) != 0) return 0;
    return std::atoi(name.release);
}

unsigned GetUsableCpuCount() {
    // A fixed cpu_set_t holds 1024 CPUs; a larger machine needs a mask of its size.
    for (std::size_t cpus = CPU_SETSIZE; cpus <= (std::size_t{1} << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const int result = ::sched_getaffinity(0, size, set);
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0) return count > 0 ? static_cast<unsigned>(count) : 1U;
        // EINVAL here means a mask too small for the kernel's, so the size doubles, up to 65536
        // CPUs; another error goes straight to the fallback.
        if (errno != EINVAL) break;
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1U;
}

std::size_t GetOpenFileLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) {
        return SIZE_MAX;
    }
    return static_cast<std::size_t>(files.rlim_cur);
}

bool IsProcessRunning(long pid) {
    // kill takes zero and negative ids as process groups.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks the target; EPERM still proves that it exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace platform
