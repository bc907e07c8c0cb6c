#include "engine/log_file_store.h"

#include "engine/archive.h"
#include "engine/archive_exception.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace engine {

bool StoreLogFile(const std::string& strPath, const std::function<void(CArchive&)>& fill) {
    platform::File file;
    std::string temporary;
    if (file.CreateTemporaryBeside(strPath, temporary) != platform::Error::kNone) return false;
    bool written = false;
    try {
        CArchive ar(file, CArchive::store, strPath);
        fill(ar);
        ar.Close();
        // Flushed before the rename, so that the name never stands for a log not yet on disk.
        written = file.SyncData() == platform::Error::kNone;
    } catch (const CArchiveException&) {
    }
    file.Close();
    if (written && platform::RenameFile(temporary, strPath) == platform::Error::kNone) return true;
    platform::DeleteFile(temporary);
    return false;
}

}  // namespace engine
