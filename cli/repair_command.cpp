/*
 * Rebuilds the pieces of each set named on the command line. An argument is either a PAR2 index
 * itself or a log file, which gives the joined file's name and leads to the index beside it.
 * RepairSet then loads and verifies the set, prints its state and repairs it if it can. A set that
 * fails sets the status to 1 and the next one is still tried.
 */
#include "cli/repair_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cli/argument_parser.h"
#include "cli/log_file_reader.h"
#include "cli/parse_result.h"
#include "cli/printable.h"
#include "cli/recovery_report.h"
#include "engine/append_file.h"
#include "engine/path_rules.h"
#include "engine/recovery_check.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrup-cli repair LOG.kpl|INDEX.par2...\n"
    "\n"
    "Checks the pieces of each set against its recovery data in the PAR2 format (movie.par2\n"
    "beside movie.kpl, as cut --recovery writes it, or movie.kpl.par2 as par2 create\n"
    "writes it, with the volumes movie.*.par2 beside it), names each piece that is missing\n"
    "or damaged, and rebuilds them byte for byte under their own names when the recovery\n"
    "blocks there suffice; otherwise says how many more blocks it would need.\n"
    "\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 when every set is whole afterwards, 1 when one is not or cannot be read,\n"
    "2 for a usage error.\n";

bool EndsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending. Case counts: "MOVIE.PAR2" does not match ".par2" and is read as a log file.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Repairs the set of one index; whole is the name of the file its pieces join into.
bool RepairSet(const std::string& indexPath, const std::string& whole) {
    CRecoveryCheck check;
    if (!recovery_report::Load(indexPath, check)) return false;
    // This copy keeps the state from before the repair, and the loop at the end needs it to know
    // which pieces were rebuilt.
    const CRecoveryCheck::Report report = check.GetReport();
    recovery_report::PrintProblems(report);
    std::printf("%s\n", recovery_report::Summary(whole, report).c_str());
    if (report.Whole()) return true;
    // The summary just printed has already said how many blocks are lacking, so no further message
    // is needed.
    if (!report.Repairable()) return false;
    // Shows the findings before a rebuild that may take long, and ahead of any error line.
    std::fflush(stdout);
    std::string error;
    if (!check.Repair(recovery_report::Threads(), error)) {
        std::fprintf(stderr, "kestrup-cli: %s: repair failed: %s\n", Printable(indexPath).c_str(),
                     Printable(error).c_str());
        return false;
    }
    for (const CRecoveryCheck::FileReport& file : report.files) {
        if (file.state != CRecoveryCheck::FileState::kOk) {
            std::printf("%s: rebuilt\n", Printable(file.path).c_str());
        }
    }
    std::printf("%s: repaired\n", Printable(whole).c_str());
    return true;
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string error;
    ParseResult parsed = CArgumentParser().Parse(args, files, error);
    // Only a parse that would run is turned into an error, so --help without files still shows the
    // help.
    if (parsed == ParseResult::kRun && files.empty()) {
        parsed = ParseResult::kUsageError;
        error = "no LOG.kpl or INDEX.par2 given";
    }
    if (const auto status = ReportParse(parsed, "repair", kUsage, error)) return *status;
    int status = 0;
    for (const std::string& file : files) {
        std::string whole;
        std::string index;
        if (EndsWith(file, ".par2")) {
            index = file;
            whole = std::string(engine::FileNamePart(engine::kNativeStyle, file));
            // Drops the five characters of ".par2", which EndsWith has shown to be there:
            // "disks/movie.par2" gives "movie". The result is used only in messages, so
            // "movie.kpl" from "movie.kpl.par2" does no harm.
            whole.resize(whole.size() - 5);
        } else {
            std::string error;
            // The log is read only for the joined file's name, yet one that cannot be read ends
            // this entry even if an index lies beside it.
            const std::unique_ptr<CAppendFile> job = ReadLogFile(file, error);
            if (!job) {
                std::fprintf(stderr, "kestrup-cli: %s: %s\n", Printable(file).c_str(),
                             error.c_str());
                status = 1;
                continue;
            }
            whole = job->m_strName;
            index = CRecoveryCheck::IndexFor(file);
            if (index.empty()) {
                std::fprintf(stderr, "kestrup-cli: %s: no recovery data beside it\n",
                             Printable(file).c_str());
                status = 1;
                continue;
            }
        }
        if (!RepairSet(index, whole)) status = 1;
    }
    return status;
}
