#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/termination.h"

namespace platform {
namespace {

// Linux moves at most about 2 GiB per read call; smaller chunks keep every call well inside it.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
// Writes go in chunks of this size, so that a requested termination stops a long piece soon.
constexpr std::size_t kWriteChunk = std::size_t{8} << 20;
// The longest file name, in bytes, of the file systems Linux writes (ext4, FAT, NTFS, tmpfs).
constexpr std::size_t kNameMax = NAME_MAX;

// A path holding a NUL byte names no file: the system would read it only up to that byte, so
// it would name another one.
bool NamesAFile(const std::string& path) {
    return path.find('\0') == std::string::npos;
}

// Calls read again while a signal interrupts it; read is the count it gave (0 on an error).
template <typename Call>
Error ReadRetrying(Call call, std::size_t& read) {
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    read = n < 0 ? 0 : static_cast<std::size_t>(n);
    return n < 0 ? ErrorFromErrno(errno) : Error::kNone;
}

// Opens name (in the folder of descriptor folder, when it is relative) and reads what it is into
// st (st_mode 0 when that cannot be told).
int OpenRetrying(const std::string& name, int flags, struct stat& st, mode_t mode = 0,
                 int folder = AT_FDCWD) {
    if (!NamesAFile(name)) {
        errno = ENOENT;
        return -1;
    }
    const char* path = name.c_str();
    int fd;
    // Without O_NONBLOCK a named pipe with no one at its other end holds the open for good,
    // deaf to Ctrl+C; with it, a pipe opens (then cannot be mapped) or fails at once.
    do {
        fd = ::openat(folder, path, flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fd;
    if (::fstat(fd, &st) != 0) st = {};
    // A regular file reads and writes alike either way: the flag costs a call only elsewhere.
    // F_SETFL takes only the status flags of flags, which held no O_NONBLOCK.
    if (!S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, flags);
    return fd;
}

// A hidden name in the folder of path, after it, not given out before by this process: "."
// name "." pid "-" count. Only as much of the name as fits in a file name: the final name may
// already be as long as one can be.
std::string TemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u", static_cast<long>(::getpid()),
                  counter.fetch_add(1));
    const std::size_t room = kNameMax - 1 - std::strlen(suffix);
    return folder + "." + name.substr(0, room) + suffix;
}

}  // namespace

File::~File() {
    Close();
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_nMode(other.m_nMode),
      m_id(other.m_id),
      m_nOpenedSize(other.m_nOpenedSize) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_nMode = other.m_nMode;
        m_id = other.m_id;
        m_nOpenedSize = other.m_nOpenedSize;
    }
    return *this;
}

void File::Adopt(int fd, const struct stat& st) {
    m_fd = fd;
    m_nMode = st.st_mode;
    m_id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    m_nOpenedSize = st.st_mode != 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

Error File::OpenForRead(const std::string& path) {
    return OpenForReadIn(File(), path);
}

Error File::OpenForReadIn(const File& folder, const std::string& name) {
    Close();
    struct stat st;
    const int fd = OpenRetrying(name, O_RDONLY, st, 0, folder.IsOpen() ? folder.m_fd : AT_FDCWD);
    if (fd < 0) return ErrorFromErrno(errno);
    // st_mode 0: fstat failed, and errno says why.
    const int err = st.st_mode == 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err != 0) {
        ::close(fd);
        return ErrorFromErrno(err);
    }
    Adopt(fd, st);
    return Error::kNone;
}

Error File::OpenFolder(const std::string& path) {
    Close();
    if (!NamesAFile(path)) return ErrorFromErrno(ENOENT);
    int fd;
    do {
        fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ErrorFromErrno(errno);
    Adopt(fd, {});
    return Error::kNone;
}

Error File::OpenAlways(const std::string& path, bool& existed) {
    Close();
    existed = false;
    struct stat st;
    int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL, st, 0666);
    if (fd < 0 && errno == EEXIST) {
        // O_EXCL refuses links too; this open follows them. O_CREAT covers a file removed in
        // between (or a dangling link), which then counts as existing.
        existed = true;
        fd = OpenRetrying(path, O_WRONLY | O_CREAT, st, 0666);
    }
    if (fd < 0) return ErrorFromErrno(errno);
    Adopt(fd, st);
    return Error::kNone;
}

Error File::OpenAlwaysNoFollow(const std::string& path, bool& existed) {
    Close();
    existed = false;
    struct stat st;
    int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL, st, 0666);
    if (fd < 0 && errno == EEXIST) {
        existed = true;
        fd = OpenRetrying(path, O_WRONLY | O_NOFOLLOW, st);
        // ELOOP: the last component is a link, left unopened.
        if (fd < 0 && errno == ELOOP) return Error::kNone;
    }
    if (fd < 0) return ErrorFromErrno(errno);
    Adopt(fd, st);
    return Error::kNone;
}

Error File::Duplicate(int fd) {
    Close();
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return ErrorFromErrno(errno);
    struct stat st;
    if (::fstat(copy, &st) != 0) st = {};
    Adopt(copy, st);
    return Error::kNone;
}

Error File::ReopenForRead(const File& file) {
    Close();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", file.m_fd);
    return OpenForRead(path);
}

Error File::CreateTemporaryBeside(const std::string& path, std::string& temporaryPath) {
    Close();
    for (;;) {
        // Hidden, and O_EXCL creates it or fails: a name planted in advance, link or not, is
        // never opened.
        temporaryPath = TemporaryNameBeside(path);
        struct stat st;
        const int fd = OpenRetrying(temporaryPath, O_WRONLY | O_CREAT | O_EXCL, st, 0666);
        if (fd >= 0) {
            Adopt(fd, st);
            return Error::kNone;
        }
        if (errno != EEXIST) return ErrorFromErrno(errno);
    }
}

Error File::CreateUnnamedBeside(const std::string& path) {
    Close();
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat st;
    const int fd = OpenRetrying(folder, O_TMPFILE | O_WRONLY, st, 0666);
    if (fd < 0) return ErrorFromErrno(errno);
    Adopt(fd, st);
    return Error::kNone;
}

Error File::LinkAs(const std::string& path) const {
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    // AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH; the descriptor's link in /proc does not.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return errno == EEXIST ? Error::kAlreadyExists : ErrorFromErrno(errno);
    }
    return Error::kNone;
}

Error File::LinkTemporaryBeside(const std::string& path, std::string& temporaryPath) const {
    for (;;) {
        temporaryPath = TemporaryNameBeside(path);
        const Error error = LinkAs(temporaryPath);
        if (error != Error::kAlreadyExists) return error;
    }
}

bool File::CanLinkUnnamedBeside(const std::string& path) {
    File probe;
    std::string name;
    if (probe.CreateUnnamedBeside(path) != Error::kNone ||
        probe.LinkTemporaryBeside(path, name) != Error::kNone) {
        return false;
    }
    ::unlink(name.c_str());
    return true;
}

std::optional<std::string_view> File::TemporaryFor(std::string_view entry, bool& shortened) {
    // "." name "." pid "-" count
    auto digitsBefore = [&entry](std::size_t end) {
        std::size_t begin = end;
        while (begin > 0 && entry[begin - 1] >= '0' && entry[begin - 1] <= '9') --begin;
        return begin < end ? begin : std::string_view::npos;
    };
    const std::size_t count = digitsBefore(entry.size());
    if (count == std::string_view::npos || count < 2 || entry[count - 1] != '-') {
        return std::nullopt;
    }
    const std::size_t pid = digitsBefore(count - 1);
    if (pid == std::string_view::npos || pid < 3 || entry[pid - 1] != '.' || entry[0] != '.') {
        return std::nullopt;
    }
    shortened = entry.size() == kNameMax;
    return entry.substr(1, pid - 2);
}

Error File::GetSize(std::uint64_t& size) const {
    struct stat st;
    if (::fstat(m_fd, &st) != 0) return ErrorFromErrno(errno);
    size = static_cast<std::uint64_t>(st.st_size);
    return Error::kNone;
}

Error File::GetId(Id& id) const {
    if (m_fd < 0) return ErrorFromErrno(EBADF);
    if (m_nMode == 0) {
        struct stat st;
        if (::fstat(m_fd, &st) != 0) return ErrorFromErrno(errno);
        id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        return Error::kNone;
    }
    id = m_id;
    return Error::kNone;
}

Error File::GetStamp(Stamp& stamp) const {
    struct stat st;
    if (::fstat(m_fd, &st) != 0) return ErrorFromErrno(errno);
    stamp.id = {st.st_dev, st.st_ino};
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return Error::kNone;
}

bool File::IsRegularFile() const {
    return m_fd >= 0 && S_ISREG(m_nMode);
}

bool File::IsStream() const {
    return m_fd >= 0 && (S_ISFIFO(m_nMode) || S_ISSOCK(m_nMode));
}

Error File::Truncate(std::uint64_t size) {
    if (m_fd < 0) return ErrorFromErrno(EBADF);
    if (m_nMode != 0 && !S_ISREG(m_nMode)) return Error::kNone;
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error File::Seek(std::uint64_t offset) {
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error File::WriteAll(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (TerminationRequested()) return Error::kTerminated;
        const ssize_t n = ::write(m_fd, p, std::min(size, kWriteChunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (n == 0) return ErrorFromErrno(EIO);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return Error::kNone;
}

Error File::Read(void* buffer, std::size_t size, std::size_t& read) {
    return ReadRetrying([&] { return ::read(m_fd, buffer, std::min(size, kMaxChunk)); }, read);
}

Error File::ReadAt(void* buffer, std::size_t size, std::uint64_t offset, std::size_t& read) const {
    return ReadRetrying(
        [&] {
            return ::pread(m_fd, buffer, std::min(size, kMaxChunk), static_cast<off_t>(offset));
        },
        read);
}

Error File::ReadUpTo(void* buffer, std::size_t size, std::uint64_t offset,
                     std::size_t& read) const {
    read = 0;
    auto* to = static_cast<unsigned char*>(buffer);
    while (read < size) {
        std::size_t part = 0;
        if (const Error error = ReadAt(to + read, size - read, offset + read, part);
            error != Error::kNone) {
            return error;
        }
        if (part == 0) break;
        read += part;
    }
    return Error::kNone;
}

bool File::ReadExactly(void* buffer, std::size_t size, std::uint64_t offset) const {
    std::size_t read = 0;
    if (ReadUpTo(buffer, size, offset, read) != Error::kNone) return false;
    if (read == size) return true;
    SetLastError(0);
    return false;
}

std::uint64_t File::NextData(std::uint64_t offset) {
    const off_t data = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return static_cast<std::uint64_t>(data);
    return errno == ENXIO ? UINT64_MAX : offset;
}

std::uint64_t File::NextHole(std::uint64_t offset) {
    const off_t hole = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_HOLE);
    return hole >= 0 ? static_cast<std::uint64_t>(hole) : UINT64_MAX;
}

Error File::SyncData() const {
    int result;
    do {
        result = ::fdatasync(m_fd);
    } while (result != 0 && errno == EINTR);
    // A device or pipe has nothing to bring to a disk.
    if (result != 0 && errno != EINVAL) return ErrorFromErrno(errno);
    return Error::kNone;
}

void File::StartWriteBack(std::uint64_t offset, std::uint64_t length) const {
    // Errors of the write-back itself show at the flush that waits for it.
    ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
}

Error File::SyncFileSystem() const {
    if (::syncfs(m_fd) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

void File::Close() {
    if (m_fd >= 0) {
        // Not retried on EINTR: on Linux the descriptor is gone either way.
        ::close(m_fd);
        m_fd = -1;
        m_nMode = 0;
    }
}

}  // namespace platform
