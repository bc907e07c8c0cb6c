// libFuzzer target: any bytes as a log file. Reading either fails with the archive's error or
// gives a target that, written back and read again, is the same target.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/append_file.h"
#include "engine/archive.h"
#include "engine/archive_exception.h"
#include "platform/file.h"

namespace {

// A file in memory, reachable by a path, rewritten for every input.
std::string MemoryFile(const char* name) {
    const int fd = ::memfd_create(name, 0);
    if (fd < 0) std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}

bool Read(CAppendFile& job, const std::string& path) {
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone) std::abort();
    try {
        CArchive ar(file, CArchive::load, path);
        job.Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = MemoryFile("input.kpl");
    static const std::string again = MemoryFile("again.kpl");
    {
        platform::File file;
        bool existed = false;
        if (file.OpenAlways(input, existed) != platform::Error::kNone ||
            file.Truncate() != platform::Error::kNone ||
            file.WriteAll(data, size) != platform::Error::kNone) {
            std::abort();
        }
    }
    CAppendFile job;
    if (!Read(job, input)) return 0;
    // The target name never leads out of the log folder.
    if (job.m_strName.find('/') != std::string::npos) std::abort();

    job.m_strLogFile = again;
    job.SaveLogFile();
    CAppendFile back;
    if (!Read(back, again)) std::abort();
    if (back.m_strName != job.m_strName) std::abort();
    if (back.m_PieceList.size() != job.m_PieceList.size()) std::abort();
    return 0;
}
