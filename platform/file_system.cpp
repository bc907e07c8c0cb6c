/*
 * Wraps Linux path calls so that callers get an Error, a bool or a plain value instead of errno.
 * The public functions that take a path first turn away one with a NUL in it, then make the system
 * call; those that return an Error translate errno at once, while the yes/no questions fold a
 * failed call into false. Nothing is kept between calls, so an answer holds only for the moment it
 * was given. TidyPath builds on the others: it takes the current folder, cleans the text, and asks
 * the file system whether the cleaned path still leads to the same file.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// The system calls stop at the first NUL: "a\0b" passed through c_str() would act on the file "a",
// so callers check this before any call.
bool NamesAFile(const std::string& path) {
    return path.find('\0') == std::string::npos;
}

// An inode number is unique only within its device, so both must match. Links are followed, and a
// path that cannot be looked up equals nothing, not even itself.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat stA;
    struct stat stB;
    return ::stat(a.c_str(), &stA) == 0 && ::stat(b.c_str(), &stB) == 0 &&
           stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

// realpath(3) of path; empty when it cannot be resolved.
std::string ResolvedPath(const std::string& path) {
    // With a null buffer realpath allocates the result with malloc, hence the free below once it
    // is copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

}  // namespace

Error DeleteFile(const std::string& path) {
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    if (::unlink(path.c_str()) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error CreateDirectory(const std::string& path) {
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    if (::mkdir(path.c_str(), 0777) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error ListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return ErrorFromErrno(errno);
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call, as the work in the loop body may set it too.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    // Saved before closedir, which may change errno. On an error the names read so far stay in the
    // list.
    const int error = errno;
    ::closedir(dir);
    return error != 0 ? ErrorFromErrno(error) : Error::kNone;
}

Error RenameFile(const std::string& from, const std::string& to) {
    if (!NamesAFile(from) || !NamesAFile(to)) return ErrorFromErrno(EINVAL);
    // Both names must be on one file system; across two, rename fails with EXDEV and nothing is
    // moved.
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error SyncFolder(const std::string& path) {
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    int fd;
    do {
        // O_DIRECTORY refuses anything but a folder. Read-only is the one way a folder can be
        // opened, and it is enough for fsync.
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ErrorFromErrno(errno);
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int err = errno;
    ::close(fd);
    if (result != 0 && err != EINVAL) return ErrorFromErrno(err);
    return Error::kNone;
}

Error RenameNoReplace(const std::string& from, const std::string& to) {
    if (!NamesAFile(from) || !NamesAFile(to)) return ErrorFromErrno(EINVAL);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Error::kNone;
    }
    // Other errors, such as EEXIST for a taken name, are the final answer. These two can mean that
    // the flag or the call is not supported, so the link below gets its try.
    if (errno != EINVAL && errno != ENOSYS) return ErrorFromErrno(errno);
    // A file system without the flag (some FUSE and network ones): a hard link cannot replace
    // anything either, and the old name goes once the new one stands.
    if (::link(from.c_str(), to.c_str()) != 0) return ErrorFromErrno(errno);
    ::unlink(from.c_str());
    return Error::kNone;
}

bool SyncsWhole(const std::string& path) {
    constexpr long kExt4Magic = 0xEF53;
    constexpr long kXfsMagic = 0x58465342;
    constexpr long kBtrfsMagic = 0x9123683E;
    struct statfs fs;
    if (!NamesAFile(path) || ::statfs(path.c_str(), &fs) != 0) return false;
    return fs.f_type == kExt4Magic || fs.f_type == kXfsMagic || fs.f_type == kBtrfsMagic;
}

bool NameTaken(const std::string& path) {
    struct stat st;
    // lstat finds a dangling link, where stat would report nothing there.
    return NamesAFile(path) && ::lstat(path.c_str(), &st) == 0;
}

bool IsFileOrLink(const std::string& path) {
    struct stat st;
    return NamesAFile(path) && ::lstat(path.c_str(), &st) == 0 &&
           (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return NamesAFile(path) && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Error GetLinkId(const std::string& path, File::Id& id) {
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return Error::kNone;
}

Error GetFileId(const std::string& path, File::Id& id) {
    if (!NamesAFile(path)) return Error::kOther;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return Error::kNone;
}

Error GetFileSize(const std::string& path, std::uint64_t& bytes) {
    if (!NamesAFile(path)) return Error::kOther;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
    bytes = static_cast<std::uint64_t>(st.st_size);
    return Error::kNone;
}

Error GetFreeSpace(const std::string& path, std::uint64_t& bytes) {
    if (!NamesAFile(path)) return ErrorFromErrno(EINVAL);
    struct statvfs st;
    if (::statvfs(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
    // f_bavail counts units of f_frsize bytes and leaves out blocks reserved for root: 1000 units
    // of 4096 give 4096000 bytes. The cast keeps the product in 64 bits.
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return Error::kNone;
}

std::uint64_t GetLargestFileSize(const std::string& path) {
    constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();
    // FAT keeps a file's size in 32 bits.
    constexpr std::uint64_t kFat = 0xFFFFFFFF;
    constexpr long kMsdosMagic = 0x4d44;
    constexpr long kFuseMagic = 0x65735546;
    // Not pathconf(_PC_FILESIZEBITS): glibc answers 32 for every file system it does not list
    // (tmpfs, any FUSE one, NTFS through ntfs-3g among them), which hold far larger files.
    struct statfs fs;
    struct stat st;
    if (!NamesAFile(path) || ::statfs(path.c_str(), &fs) != 0 || ::stat(path.c_str(), &st) != 0) {
        return kUnlimited;
    }
    if (fs.f_type == kMsdosMagic) return kFat;
    if (fs.f_type != kFuseMagic) return kUnlimited;
    // A FUSE file system has one type for all: its mount line names it (fuse.fusefat).
    const std::string device =
        std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, number;
        fields >> id >> parent >> number;
        // The number of optional fields before " - " varies, so the type is found from the
        // separator, not by counting. In "40 25 0:52 / /mnt rw shared:1 - fuse.fusefat ..." the
        // third field is the device and the type starts three characters past the dash's leading
        // space.
        const std::size_t dash = line.find(" - ");
        if (number != device || dash == std::string::npos) continue;
        std::istringstream rest(line.substr(dash + 3));
        std::string type;
        rest >> type;
        if (type == "fuse.fusefat" || type == "fuseblk.fusefat") return kFat;
    }
    return kUnlimited;
}

std::string GetCurrentDirectory() {
    std::vector<char> buffer(1024);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer is too small: it grows from 1024 to 2048, 4096 and on. Other
        // errors, such as a current folder that was removed, give an empty string.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string TidyPath(const std::string& path) {
    if (path.empty() || !NamesAFile(path)) return path;
    std::string absolute = path;
    if (path.front() != '/') {
        const std::string current = GetCurrentDirectory();
        if (current.empty()) return path;
        absolute = current + (current.back() == '/' ? "" : "/") + path;
    }
    const std::filesystem::path given(absolute);
    const std::string clean = given.lexically_normal().string();
    struct stat st;
    // The order matters: a path that names nothing must be accepted before SameFile, which would
    // answer false for it. Say /a/link leads to /x/y: "/a/link/../b" cleans to "/a/b", but the
    // system reads it as "/x/b", so if that exists and is a different file the text cannot be
    // used.
    if (clean == absolute || ::stat(absolute.c_str(), &st) != 0 || SameFile(absolute, clean)) {
        return clean;
    }
    // A link before a "..": the system went up from where the link leads. The file's own
    // name stays as given (it may be a link the user meant).
    const std::string name = given.filename().string();
    // In that example the parent "/a/link/.." resolves to "/x", and the name "b" is put back
    // below. A last part of "." or ".." is no name to keep, so the folder stays empty and the
    // absolute path is returned uncleaned.
    const std::string folder =
        name == "." || name == ".." ? std::string() : ResolvedPath(given.parent_path().string());
    if (folder.empty()) return absolute;
    // The root already ends in a slash; without this case the result would start with "//".
    return (folder == "/" ? "" : folder) + "/" + name;
}

}  // namespace platform
