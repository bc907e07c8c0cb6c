#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

Error DeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error CreateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return ErrorFromErrno(errno);
    return Error::kNone;
}

Error ListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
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

std::string GetCurrentDirectory() {
    std::vector<char> buffer(1024);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace platform
