#include "cli/show_command.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "engine/append_file.h"
#include "engine/path_rules.h"
#include "platform/file.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrup-cli show LOG.kpl...\n"
    "\n"
    "Prints what each log file holds: the name of the file it joins into, the log file's\n"
    "folder, and each piece in join order with its size, or \"missing\" when it cannot be\n"
    "opened, then the total.\n"
    "\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 when every log file was read, 1 when one could not be, 2 for a usage\n"
    "error.\n";

void Show(const CAppendFile& job) {
    std::printf("target: %s\n", Printable(job.m_strName).c_str());
    // An empty log folder: the log file was named without one, relative to the current folder.
    std::printf("log folder: %s\n", job.m_strLogDir.empty() ? "(the current folder)"
                                                            : Printable(job.m_strLogDir).c_str());
    std::uint64_t total = 0;
    std::size_t missing = 0;
    for (const std::string& entry : job.m_PieceList) {
        const std::string path =
            engine::JoinPiecePath(engine::kNativeStyle, entry, job.m_strLogDir);
        platform::File piece;
        std::uint64_t size = 0;
        if (job.OpenPiece(entry, piece) != platform::Error::kNone ||
            piece.GetSize(size) != platform::Error::kNone) {
            ++missing;
            std::printf("  %12s  %s\n", "missing", Printable(path).c_str());
            continue;
        }
        total += size;
        std::printf("  %12llu  %s\n", static_cast<unsigned long long>(size),
                    Printable(path).c_str());
    }
    const std::size_t count = job.m_PieceList.size();
    std::printf("total: %zu %s, %llu bytes", count, count == 1 ? "piece" : "pieces",
                static_cast<unsigned long long>(total));
    if (missing != 0) std::printf(", %zu missing", missing);
    std::printf("\n");
}

}  // namespace

int RunShowCommand(const std::vector<std::string>& args) {
    bool first = true;
    return RunOnLogFiles("show", kUsage, args, [&](const CAppendFile& job) {
        if (!first) std::printf("\n");
        first = false;
        Show(job);
        return 0;
    });
}
