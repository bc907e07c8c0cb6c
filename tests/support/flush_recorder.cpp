/*
 * Defines syncfs and sync_file_range in the test program itself, so that its calls by these names
 * land here. Each call looks up the live recorder through one atomic pointer, notes the flush
 * there and goes on to the kernel. Calls may come from several threads, so the recorder's notes
 * are kept under its mutex.
 */
#include "tests/support/flush_recorder.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

std::atomic<test_support::FlushRecorder*> g_recorder{nullptr};

std::string NameOf(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0) return {};
    const std::string full(path, static_cast<std::size_t>(n));
    // "/tmp/a/log" gives "log"; without a slash, npos + 1 is 0 and the whole text stays.
    return full.substr(full.rfind('/') + 1);
}

}  // namespace

extern "C" int syncfs(int fd) {
    if (auto* recorder = g_recorder.load()) {
        // A refused call returns before Record, so it is not counted as a flush.
        if (const int error = recorder->BeforeSyncfs(fd); error != 0) {
            errno = error;
            return -1;
        }
        recorder->Record(true, NameOf(fd));
    }
    // The raw system call is needed: syncfs() by name would come back into this function.
    return static_cast<int>(::syscall(SYS_syncfs, fd));
}

extern "C" int sync_file_range(int fd, std::int64_t offset, std::int64_t length, unsigned flags) {
    if (auto* recorder = g_recorder.load()) recorder->Record(false, NameOf(fd));
    return static_cast<int>(::syscall(SYS_sync_file_range, fd, offset, length, flags));
}

namespace test_support {

FlushRecorder::FlushRecorder() : FlushRecorder(nullptr) {}

FlushRecorder::FlushRecorder(std::function<int(int fd)> beforeSyncfs)
    : m_beforeSyncfs(std::move(beforeSyncfs)) {
    FlushRecorder* none = nullptr;
    // Only a null pointer is replaced, so a second recorder throws and leaves the first one in
    // place.
    if (!g_recorder.compare_exchange_strong(none, this)) {
        throw std::logic_error("one FlushRecorder at a time");
    }
}

FlushRecorder::~FlushRecorder() {
    g_recorder.store(nullptr);
}

std::size_t FlushRecorder::FileSystemFlushes() const {
    std::lock_guard lock(m_mutex);
    return m_nFileSystemFlushes;
}

std::vector<std::string> FlushRecorder::WriteBacksStarted() const {
    std::lock_guard lock(m_mutex);
    return m_writeBacks;
}

void FlushRecorder::Record(bool wholeFileSystem, std::string name) {
    std::lock_guard lock(m_mutex);
    if (wholeFileSystem) {
        ++m_nFileSystemFlushes;
    } else {
        m_writeBacks.push_back(std::move(name));
    }
}

}  // namespace test_support
