#include "platform/path_opener.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file_system.h"

namespace platform {

Error PathOpener::OpenForRead(const std::string& path, File& file) {
    std::string name;
    return Hold(path, name) ? file.OpenForReadIn(m_folder, name) : file.OpenForRead(path);
}

Error PathOpener::GetFileSize(const std::string& path, std::uint64_t& bytes) {
    std::string name;
    if (!Hold(path, name)) return platform::GetFileSize(path, bytes);
    struct stat st;
    if (::fstatat(m_folder.Descriptor(), name.c_str(), &st, 0) != 0) return ErrorFromErrno(errno);
    bytes = static_cast<std::uint64_t>(st.st_size);
    return Error::kNone;
}

void PathOpener::Forget() {
    m_folder.Close();
    m_folderPath.clear();
}

bool PathOpener::Hold(const std::string& path, std::string& name) {
    const std::size_t slash = path.rfind('/');
    // A name alone is looked up in the current folder, as it always was; so is a path with a
    // NUL, which names nothing and is refused by the call that takes it whole.
    if (slash == std::string::npos || path.find('\0') != std::string::npos) return false;
    const std::string folder = path.substr(0, slash + 1);
    if (!m_folder.IsOpen() || folder != m_folderPath) {
        Forget();
        if (m_folder.OpenFolder(folder) != Error::kNone) return false;
        m_folderPath = folder;
    }
    name = path.substr(slash + 1);
    // "movie/" names the folder itself, which only its whole path opens as such.
    return !name.empty();
}

}  // namespace platform
