// libFuzzer target: any bytes as a log file. Reading either fails with the archive's error or
// gives a target that, written back and read again, is the same target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/jobs/append_file.h"
#include "platform/file.h"
#include "tests/engine/fuzz_support.h"
#include "tests/support/temp_dir.h"

using fuzz_support::Fail;

namespace {

// Returns false only when the archive refuses the bytes, which is a proper end for a fuzzed log. A
// file that will not open calls Fail, and an exception of another type is not caught, so it ends
// the run as a finding.
bool Read(CAppendFile& job, const std::string& path) {
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone) Fail("cannot open " + path);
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
    // Made on the first input and shared by all later ones in the process.
    static const test_support::TempDir folder(fuzz_support::FastTempRoot());
    static const std::string input = folder / "input.kpl";
    static const std::string again = folder / "again.kpl";
    {
        // The same file serves each input, so it is truncated first: a short input must not keep
        // the tail of a longer one. The scope ends before Read opens the file again.
        platform::File file;
        bool existed = false;
        if (file.OpenAlways(input, existed) != platform::Error::kNone ||
            file.Truncate() != platform::Error::kNone ||
            file.WriteAll(data, size) != platform::Error::kNone) {
            Fail("cannot write " + input);
        }
    }
    CAppendFile job;
    if (!Read(job, input)) return 0;
    if (job.GetName().find('/') != std::string::npos) Fail("a target name leads out of its folder");

    job.SetLogFile(again);
    job.SaveLogFile();
    // A fresh job, so nothing kept from the first read can hide a loss.
    CAppendFile back;
    if (!Read(back, again)) Fail("a log written back cannot be read");
    if (back.GetName() != job.GetName()) Fail("a log written back names another target");
    if (back.GetPieceList() != job.GetPieceList()) Fail("a log written back names other pieces");
    return 0;
}
