#pragma once

#include <string>

namespace platform {

// An advisory lock (flock) that keeps two runs off the same outputs: taken on a hidden lock file
// beside the file it stands for (.NAME.lock), which the last holder removes. Shared holders
// (runs that only read what it stands for) go together; an exclusive holder goes alone. Only
// programs that take it are kept out.
class FileLock {
public:
    enum class Result {
        kLocked,
        kBusy,         // another holder keeps it the other way: tell the user, touch nothing
        kUnavailable,  // no lock file can be made there (a read-only folder): go on without
        // Something else has the lock file's name (a folder, a pipe, a link): going on would
        // switch the lock off for every run, so tell the user, touch nothing.
        kBlocked,
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The lock file that stands for path.
    static std::string PathFor(const std::string& path);

    // Never waits. Releases what this object held before.
    Result Lock(const std::string& path, bool shared);
    void Unlock();

private:
    int m_fd = -1;
    std::string m_lockPath;
};

}  // namespace platform
