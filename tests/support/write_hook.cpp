#include "tests/support/write_hook.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/file.h"

namespace {

// Set and cleared while no run is under way; read by any thread.
std::atomic<const test_support::WriteHook::Hook*> g_hook{nullptr};

}  // namespace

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
