// Loaded into kestrup-cli with LD_PRELOAD by the tests that must catch a run in the middle of a
// piece or make a write fail: KESTRUP_TEST_WRITE_RULE="NAME|SKIP|ACTION" applies to every
// write() or splice() into a file whose name holds NAME (a temporary name included), after the
// first SKIP of them; meanwhile no file without a name (O_TMPFILE) can be made, so that every
// file goes by its name. ACTION is "hold:DIR" (the first such call makes DIR/held and waits until
// DIR/release exists) or "errno:N" (each such call fails with errno N). Nothing of the program
// is built differently for it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Rule {
    bool active = false;
    char name[256] = {};
    long skip = 0;
    bool hold = false;
    int error = 0;
    char dir[2048] = {};
};

Rule g_rule;
std::atomic<long> g_matched{0};
std::atomic<bool> g_held{false};

__attribute__((constructor)) void ReadRule() {
    const char* text = std::getenv("KESTRUP_TEST_WRITE_RULE");
    if (text == nullptr) return;
    const char* bar = std::strchr(text, '|');
    const char* second = bar != nullptr ? std::strchr(bar + 1, '|') : nullptr;
    if (second == nullptr || static_cast<std::size_t>(bar - text) >= sizeof g_rule.name) return;
    std::memcpy(g_rule.name, text, static_cast<std::size_t>(bar - text));
    g_rule.skip = std::strtol(bar + 1, nullptr, 10);
    const char* action = second + 1;
    if (std::strncmp(action, "hold:", 5) == 0) {
        g_rule.hold = true;
        std::snprintf(g_rule.dir, sizeof g_rule.dir, "%s", action + 5);
    } else if (std::strncmp(action, "errno:", 6) == 0) {
        g_rule.error = static_cast<int>(std::strtol(action + 6, nullptr, 10));
    } else {
        return;
    }
    g_rule.active = true;
}

bool Matches(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return std::strstr(slash != nullptr ? slash + 1 : path, g_rule.name) != nullptr;
}

void Hold() {
    char held[2100];
    char release[2100];
    std::snprintf(held, sizeof held, "%s/held", g_rule.dir);
    std::snprintf(release, sizeof release, "%s/release", g_rule.dir);
    const int fd = ::open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    const timespec pause = {0, 5000000};
    while (::access(release, F_OK) != 0) ::nanosleep(&pause, nullptr);
}

// 0 to let the call through, else the errno to fail it with.
int Apply(int fd) {
    if (!g_rule.active || !Matches(fd) || g_matched.fetch_add(1) < g_rule.skip) return 0;
    if (!g_rule.hold) return g_rule.error;
    if (!g_held.exchange(true)) Hold();
    return 0;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The open of a file without a name fails, as on FAT, while a rule is set.
template <typename Open>
int OpenUnlessUnnamed(Open next, int folder, const char* path, int flags, va_list arguments) {
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (g_rule.active && unnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const mode_t mode =
        (flags & O_CREAT) != 0 || unnamed ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
    return next(folder, path, flags, mode);
}

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenUnlessUnnamed(next, folder, path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenUnlessUnnamed(next, folder, path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (const int error = Apply(fd); error != 0) {
        errno = error;
        return -1;
    }
    return next(fd, data, size);
}

extern "C" ssize_t splice(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t size,
                          unsigned flags) {
    static const auto next =
        Next<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned)>("splice");
    if (const int error = Apply(out); error != 0) {
        errno = error;
        return -1;
    }
    return next(in, inOffset, out, outOffset, size, flags);
}
