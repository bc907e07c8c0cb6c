#pragma once

#include <cstddef>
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
    ~FlushRecorder();
    FlushRecorder(const FlushRecorder&) = delete;
    FlushRecorder& operator=(const FlushRecorder&) = delete;

    std::size_t FileSystemFlushes() const;
    // The files whose write-back was started, in call order.
    std::vector<std::string> WriteBacksStarted() const;

    // For the replaced calls.
    void Record(bool wholeFileSystem, std::string name);

private:
    mutable std::mutex m_mutex;
    std::size_t m_nFileSystemFlushes = 0;
    std::vector<std::string> m_writeBacks;
};

}  // namespace test_support
