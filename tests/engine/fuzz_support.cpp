/*
 * Reads a folder's files into memory and aborts the process at the first entry it cannot open,
 * stat or accept. ListFiles covers one folder level and hands each regular file to ReadFile. Both
 * report failure through Fail, which does not return, so callers have no error value to check.
 */
#include "tests/engine/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::abort();
}

std::string FastTempRoot() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return {};
}

std::string ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Fail("cannot read " + path);
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, std::size_t(n));
    ::close(fd);
    // The loop ends with n at 0 at the end of the file and -1 on a failed read, so a partly read
    // file is not returned as whole.
    if (n < 0) Fail("cannot read " + path);
    return bytes;
}

std::map<std::string, std::string> ListFiles(const std::string& folder,
                                             const std::vector<std::string>& subfolders) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) Fail("cannot list " + folder);
    std::map<std::string, std::string> files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat describes a link itself, so even one to a regular file reaches the Fail below.
        if (::lstat(path.c_str(), &st) != 0) Fail("cannot look at " + path);
        if (S_ISREG(st.st_mode)) {
            files[name] = ReadFile(path);
        } else if (S_ISDIR(st.st_mode) &&
                   std::find(subfolders.begin(), subfolders.end(), name) != subfolders.end()) {
            // An allowed subfolder is not entered, and its entry looks the same as an empty
            // file's.
            files[name] = {};
        } else {
            Fail("made something that is not a file: " + path);
        }
    }
    ::closedir(dir);
    return files;
}

}  // namespace fuzz_support
