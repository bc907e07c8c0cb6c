#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

int Flock(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether an open of the lock file failed for what has its name rather than for the folder.
bool InTheWay(int error) {
    return error == ELOOP || error == EISDIR || error == ENXIO || error == EWOULDBLOCK;
}

}  // namespace

std::string FileLock::PathFor(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".lock";
}

FileLock::~FileLock() {
    Unlock();
}

FileLock::Result FileLock::Lock(const std::string& path, bool shared) {
    Unlock();
    if (path.find('\0') != std::string::npos) return Result::kUnavailable;
    const std::string lockPath = PathFor(path);
    // A few rounds: a holder that lets go removes the file between our open and our lock.
    for (int round = 0; round < 8; ++round) {
        // Only a regular file is a lock: a link is not followed (nor created through), and a
        // pipe or a device is not even opened, an open of some having effects of its own.
        struct stat named;
        if (::lstat(lockPath.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            return Result::kBlocked;
        }
        // Read-only is enough for flock, and lets a lock file of another user serve too.
        const int fd = ::open(lockPath.c_str(),
                              O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return InTheWay(errno) ? Result::kBlocked : Result::kUnavailable;
        struct stat held {};
        const bool known = ::fstat(fd, &held) == 0;
        if (!known || !S_ISREG(held.st_mode)) {
            ::close(fd);
            // Not a file: put there since the look above.
            return known ? Result::kBlocked : Result::kUnavailable;
        }
        if (Flock(fd, shared ? LOCK_SH : LOCK_EX) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::kBusy : Result::kUnavailable;
        }
        if (::lstat(lockPath.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            m_fd = fd;
            m_lockPath = lockPath;
            return Result::kLocked;
        }
        ::close(fd);
    }
    return Result::kUnavailable;
}

void FileLock::Unlock() {
    if (m_fd < 0) return;
    // The name goes only with the last holder: one that finds the lock its alone may remove it.
    // A lock file is empty and still under its name: a file with bytes there (a crafted log may
    // name one as a piece) is someone's, and stays.
    struct stat held {};
    struct stat named {};
    if (Flock(m_fd, LOCK_EX) == 0 && ::fstat(m_fd, &held) == 0 && held.st_size == 0 &&
        ::lstat(m_lockPath.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        ::unlink(m_lockPath.c_str());
    }
    ::close(m_fd);
    m_fd = -1;
    m_lockPath.clear();
}

}  // namespace platform
