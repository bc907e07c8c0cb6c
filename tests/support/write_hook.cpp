#include "tests/support/write_hook.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/file.h"

namespace {

// Set and cleared while no run is under way; read by any thread.
std::atomic<const test_support::WriteHook::Hook*> g_hook{nullptr};

// A file without a name has none to go by: while a hook lives, the file system makes none, as
// FAT does not, and the program names every file it writes.
int OpenUnlessUnnamed(int folder, const char* path, int flags, mode_t mode) {
    if (g_hook.load() != nullptr && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, folder, path, flags, mode));
}

mode_t ModeOf(int flags, va_list arguments) {
    const bool wanted = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return wanted ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenUnlessUnnamed(folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenUnlessUnnamed(folder, path, flags, mode);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (const auto* hook = g_hook.load()) {
        char link[32];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char path[4096];
        const ssize_t n = ::readlink(link, path, sizeof path);
        if (n > 0) {
            std::string_view name(path, static_cast<std::size_t>(n));
            name = name.substr(name.rfind('/') + 1);
            // A file written under a temporary name goes by the name it will take.
            bool shortened = false;
            if (const auto final = platform::File::TemporaryFor(name, shortened)) name = *final;
            if (const int error = (*hook)(name); error != 0) {
                errno = error;
                return -1;
            }
        }
    }
    return ::syscall(SYS_write, fd, data, size);
}

namespace test_support {

WriteHook::WriteHook(Hook hook) : m_hook(std::move(hook)) {
    const Hook* none = nullptr;
    if (!g_hook.compare_exchange_strong(none, &m_hook)) {
        throw std::logic_error("one WriteHook at a time");
    }
}

WriteHook::~WriteHook() {
    g_hook.store(nullptr);
}

}  // namespace test_support
