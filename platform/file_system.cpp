#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

bool NamesAFile(const std::string& path) {
    return path.find('\0') == std::string::npos;
}

}  // namespace

Error DeleteFile(const std::string& path) {
    if (!NamesAFile(path)) return Error::kOther;
    if (::unlink(path.c_str()) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error CreateDirectory(const std::string& path) {
    if (!NamesAFile(path)) return Error::kOther;
    if (::mkdir(path.c_str(), 0777) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error ListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    if (!NamesAFile(path)) return Error::kOther;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return ErrorFromErrno(errno);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error != 0 ? ErrorFromErrno(error) : Error::kNone;
}

Error RenameFile(const std::string& from, const std::string& to) {
    if (!NamesAFile(from) || !NamesAFile(to)) return Error::kOther;
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error GetLinkId(const std::string& path, File::Id& id) {
    if (!NamesAFile(path)) return Error::kOther;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return Error::kNone;
}

Error GetFreeSpace(const std::string& path, std::uint64_t& bytes) {
    if (!NamesAFile(path)) return Error::kOther;
    struct statvfs st;
    if (::statvfs(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return Error::kNone;
}

std::string GetCurrentDirectory() {
    std::vector<char> buffer(1024);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace platform
