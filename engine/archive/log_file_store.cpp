/*
 * Writes to a temporary file in the target's folder, syncs and closes it, then renames it over the
 * target. StoreLogFile wraps StoreFileWhole with a store archive and turns a CArchiveException
 * into false, which leads to the temporary being deleted.
 */
#include "engine/archive/log_file_store.h"

#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace engine {

bool StoreLogFile(const std::string& strPath, const std::function<void(CArchive&)>& fill) {
    return StoreFileWhole(strPath, [&](platform::File& file) {
        try {
            CArchive ar(file, CArchive::store, strPath);
            fill(ar);
            // The destructor does not flush, so without this the last buffered bytes would be
            // missing.
            ar.Close();
            return true;
        } catch (const CArchiveException&) {
            return false;
        }
    });
}

bool StoreFileWhole(const std::string& strPath, const std::function<bool(platform::File&)>& write) {
    platform::File file;
    std::string temporary;
    if (file.CreateTemporaryBeside(strPath, temporary) != platform::Error::kNone) return false;
    // Flushed before the rename, so that the name never stands for a file not yet on disk.
    const bool written = write(file) && file.SyncData() == platform::Error::kNone;
    file.Close();
    if (written && platform::RenameFile(temporary, strPath) == platform::Error::kNone) return true;
    platform::DeleteFile(temporary);
    return false;
}

}  // namespace engine
