/*
 * Judges log files one at a time through a callback given to RunOnLogFiles. For each it looks at
 * the recovery data first, if there is any, then at the checksum file, and passes the log file
 * only if every check that applied succeeded. Results go to standard output; a checksum file that
 * cannot be used is reported on standard error.
 */
#include "cli/verify_command.h"

#include <cstdio>
#include <string>

#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "cli/recovery_report.h"
#include "cli/sidecar_message.h"
#include "engine/append_file.h"
#include "engine/checksum_check.h"
#include "engine/path_rules.h"
#include "engine/recovery_check.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrup-cli verify LOG.kpl...\n"
    "\n"
    "Checks every piece each log file names against the checksum file beside it\n"
    "(movie.sha256 beside movie.kpl, as cut --checksum writes it): each piece that does\n"
    "not match, is missing or has no line is named, then the whole file the pieces join\n"
    "into is checked by its line. With recovery data beside the log file (movie.par2, as\n"
    "cut --recovery writes it), the pieces are checked against it too, and its state is\n"
    "told: how many pieces are missing or damaged, and whether the recovery blocks there\n"
    "can rebuild them (kestrup-cli repair does).\n"
    "\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 when every piece and the whole match, 1 when anything does not or a log\n"
    "file, its checksum file or its recovery data cannot be read, 2 for a usage error.\n";

// The wording for a state, used for single pieces and, except for kBad, for the whole file.
const char* Describe(CChecksumCheck::State state) {
    switch (state) {
        case CChecksumCheck::State::kOk:
            return "OK";
        case CChecksumCheck::State::kBad:
            return "FAILED: does not match its checksum";
        case CChecksumCheck::State::kMissing:
            return "FAILED: missing or cannot be read";
        case CChecksumCheck::State::kUnlisted:
            return "FAILED: no line names it";
        case CChecksumCheck::State::kNotChecked:
            // Leaves the switch for the text below, which speaks of the whole file: it goes
            // unchecked when a piece is missing.
            break;
    }
    return "not checked: a piece is missing";
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args) {
    return RunOnLogFiles("verify", kUsage, args, [](const CAppendFile& job) {
        const std::string index = CRecoveryCheck::IndexFor(job.m_strLogFile);
        // Stays true when there is no recovery data, so its absence does not fail the log file.
        bool recoveryOk = true;
        if (!index.empty()) {
            CRecoveryCheck check;
            // A failed load is remembered in recoveryOk and fails the log file at the end, but the
            // checksum check still runs.
            recoveryOk = recovery_report::Load(index, check);
            if (recoveryOk) {
                recovery_report::PrintProblems(check.GetReport());
                std::printf("%s\n",
                            recovery_report::Summary(job.m_strName, check.GetReport()).c_str());
                // Damage counts as a failure here even if the recovery blocks could rebuild it,
                // since nothing is repaired by this command.
                recoveryOk = check.GetReport().Whole();
            }
        }
        CChecksumFile sidecar;
        // Recovery data alone checks the pieces: no checksum file is then no fault.
        if (!index.empty() &&
            sidecar.Read(CChecksumCheck::SidecarFor(job), job.m_PieceList.size()) ==
                CChecksumFile::ReadResult::kMissing) {
            return recoveryOk;
        }
        const CChecksumCheck::Report report = CChecksumCheck::VerifyPieces(job);
        // Standard output may be buffered while standard error is not; flushing keeps the recovery
        // lines ahead of an error when both go to the same place.
        std::fflush(stdout);
        const std::string problem =
            SidecarProblem(report.sidecar, report.errorLine, CChecksumCheck::SidecarFor(job));
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return false;
        }
        for (const CChecksumCheck::Piece& piece : report.pieces) {
            // Matching pieces are passed over in silence, so a good set prints just the line for
            // the whole.
            if (piece.state == CChecksumCheck::State::kOk) continue;
            std::printf("%s: %s\n", Printable(job.PiecePath(piece.entry)).c_str(),
                        Describe(piece.state));
        }
        // The name from the report is preferred; the job's own name stands in when the report has
        // none.
        const std::string whole = report.wholeName.empty() ? job.m_strName : report.wholeName;
        // With three good pieces and the name movie.avi this prints "movie.avi (3 pieces): OK".
        std::printf("%s (%zu %s): %s\n", Printable(whole).c_str(), report.pieces.size(),
                    report.pieces.size() == 1 ? "piece" : "pieces",
                    report.whole == CChecksumCheck::State::kBad
                        ? "FAILED: the pieces do not join into it"
                        : Describe(report.whole));
        // Both must hold: matching checksums do not make up for failed recovery data, nor the
        // reverse.
        return report.AllOk() && recoveryOk;
    });
}
