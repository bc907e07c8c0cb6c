#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// While it lives, records the program's flushes: each syncfs() (a whole file system to its
// device) and each sync_file_range() (a file's write-back started) with the last part of the
// file's path, on any thread. The calls still go through. Like WriteHook it replaces the calls
// for the whole test program. One at a time.
class FlushRecorder {
public:
    FlushRecorder();
    // beforeSyncfs sees each syncfs() first: an errno it returns fails the call, 0 lets it go.
    explicit FlushRecorder(std::function<int(int fd)> beforeSyncfs);
    ~FlushRecorder();
    FlushRecorder(const FlushRecorder&) = delete;
    FlushRecorder& operator=(const FlushRecorder&) = delete;

    std::size_t FileSystemFlushes() const;
    // The files whose write-back was started, in call order.
    std::vector<std::string> WriteBacksStarted() const;

    // For the replaced calls.
    void Record(bool wholeFileSystem, std::string name);
    int BeforeSyncfs(int fd) const { return m_beforeSyncfs ? m_beforeSyncfs(fd) : 0; }

private:
    mutable std::mutex m_mutex;
    std::size_t m_nFileSystemFlushes = 0;
    std::vector<std::string> m_writeBacks;
    std::function<int(int fd)> m_beforeSyncfs;
};

}  // namespace test_support
