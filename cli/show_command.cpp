#include "cli/show_command.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/interrupt_watcher.h"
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
    "Ctrl+C stops the listing.\n"
    "\n"
    "Exit status: 0 when every log file was read, 1 when one could not be or the listing\n"
    "was stopped, 2 for a usage error.\n";

// Thrown between two entries once Ctrl+C or SIGTERM came.
struct Interrupted {};

// One log file's listing, printed as its entries are read: a log of millions of entries is
// never held.
class Listing {
public:
    explicit Listing(bool separated) : m_separated(separated) {}

    bool Begun() const { return m_begun; }

    void Entry(const CAppendFile& job, const std::string& entry) {
        Begin(job);
        ++m_count;
        const std::string path =
            engine::JoinPiecePath(engine::kNativeStyle, entry, job.m_strLogDir);
        platform::File piece;
        std::uint64_t size = 0;
        if (job.OpenPiece(entry, piece) != platform::Error::kNone ||
            piece.GetSize(size) != platform::Error::kNone) {
            ++m_missing;
            std::printf("  %12s  %s\n", "missing", Printable(path).c_str());
            return;
        }
        m_total += size;
        std::printf("  %12llu  %s\n", static_cast<unsigned long long>(size),
                    Printable(path).c_str());
    }

    void End(const CAppendFile& job) {
        Begin(job);
        std::printf("total: %llu %s, %llu bytes", static_cast<unsigned long long>(m_count),
                    m_count == 1 ? "piece" : "pieces", static_cast<unsigned long long>(m_total));
        if (m_missing != 0)
            std::printf(", %llu missing", static_cast<unsigned long long>(m_missing));
        std::printf("\n");
    }

private:
    void Begin(const CAppendFile& job) {
        if (std::exchange(m_begun, true)) return;
        if (m_separated) std::printf("\n");
        std::printf("target: %s\n", Printable(job.m_strName).c_str());
        // An empty log folder: the log file was named without one, relative to the current
        // folder.
        std::printf("log folder: %s\n", job.m_strLogDir.empty()
                                            ? "(the current folder)"
                                            : Printable(job.m_strLogDir).c_str());
    }

    bool m_separated;
    bool m_begun = false;
    std::uint64_t m_count = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_missing = 0;
};

}  // namespace

int RunShowCommand(const std::vector<std::string>& args) {
    std::vector<std::string> logFiles;
    if (const auto status =
            ParseLogFileArguments("show", kUsage, args, CArgumentParser(), logFiles)) {
        return *status;
    }
    // Ctrl+C and SIGTERM are looked at between two entries, so that a listing of any length
    // stops at once.
    const CInterruptWatcher interrupts;
    int status = 0;
    bool separated = false;
    for (const std::string& log : logFiles) {
        Listing listing(separated);
        std::string error;
        try {
            if (interrupts.Interrupted()) throw Interrupted();
            const std::unique_ptr<CAppendFile> job =
                ReadLogFile(log, error, [&](const CAppendFile& job, const std::string& entry) {
                    if (interrupts.Interrupted()) throw Interrupted();
                    listing.Entry(job, entry);
                });
            if (job) listing.End(*job);
        } catch (const Interrupted&) {
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s: %s\n", Printable(log).c_str(),
                         std::string(GetText(Text::kInterrupted)).c_str());
            return 1;
        }
        separated = separated || listing.Begun();
        if (!error.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s\n", error.c_str());
            status = 1;
        }
    }
    return status;
}
