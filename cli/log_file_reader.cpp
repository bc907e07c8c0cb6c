#include "cli/log_file_reader.h"

#include "engine/append_file.h"
#include "engine/archive.h"
#include "engine/archive_exception.h"
#include "platform/file.h"
#include "res/resource.h"
#include "res/string_table.h"

std::unique_ptr<CAppendFile> ReadLogFile(const std::string& path, std::string& error) {
    const std::string cannotOpen(res::LoadString(IDP_CANNOT_OPEN_LOG));
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone) {
        error = cannotOpen;
        return nullptr;
    }
    auto job = std::make_unique<CAppendFile>();
    try {
        CArchive ar(file, CArchive::load, path);
        job->Serialize(ar);
    } catch (const CArchiveException& e) {
        error = cannotOpen + (e.m_cause == CArchiveException::endOfFile
                                  ? " (it ends before the contents it declares)"
                                  : " (it cannot be read)");
        return nullptr;
    }
    return job;
}
