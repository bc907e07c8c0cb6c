#include "cli/verify_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/argument_parser.h"
#include "cli/cut_options.h"
#include "cli/log_file_reader.h"
#include "cli/printable.h"
#include "cli/recovery_report.h"
#include "cli/sidecar_message.h"
#include "cli/terminal_session.h"
#include "engine/append_file.h"
#include "engine/checksum_check.h"
#include "engine/path_rules.h"
#include "engine/recovery_check.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrup-cli verify [-q] [--progress] LOG.kpl...\n"
    "\n"
    "Checks every piece each log file names against the checksum file beside it\n"
    "(movie.sha256 beside movie.kpl, as cut --checksum writes it): each piece that does\n"
    "not match, is missing or has no line is named, then the whole file the pieces join\n"
    "into is checked by its line. With recovery data beside the log file (movie.par2, as\n"
    "cut --recovery writes it), the pieces are checked against it too, and its state is\n"
    "told: how many pieces are missing or damaged, and whether the recovery blocks there\n"
    "can rebuild them (kestrup-cli repair does). Without the index, any of its volumes\n"
    "stands for it.\n"
    "\n"
    "  -q, --quiet  no progress bar\n"
    "  --progress   the progress bar even when standard error is not a terminal\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 when every piece and the whole match; 1 when anything does not but the\n"
    "recovery data can rebuild it, or a log file, its checksum file or its recovery data\n"
    "cannot be read; 2 when the recovery data cannot rebuild what is lost (as par2 says it),\n"
    "and for a usage error.\n";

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
            break;
    }
    return "not checked: a piece is missing";
}

// The exit status of a set's recovery data: 0 whole, 1 repairable or not to be used, 2 not
// repairable; -1 when there is none.
int CheckRecovery(const CAppendFile& job) {
    const std::string index = CRecoveryCheck::IndexFor(job.m_strLogFile);
    if (index.empty()) return -1;
    CRecoveryCheck check;
    CRecoveryCheck::LoadResult loaded = CRecoveryCheck::LoadResult::kMissing;
    std::string refused;
    const bool ran = recovery_report::RunInPhases([&](CRunProgress& progress) {
        loaded = check.Load(index, &progress);
        if (loaded != CRecoveryCheck::LoadResult::kRead) return;
        std::vector<std::string> pieces;
        for (const std::string& entry : job.m_PieceList) {
            pieces.emplace_back(engine::FileNamePart(engine::kNativeStyle, entry));
        }
        refused = check.UsePieces(pieces);
        if (refused.empty()) check.Verify(recovery_report::Threads(), &progress);
    });
    if (!ran) return 1;
    if (!recovery_report::SayLoaded(loaded, index, check, refused)) return 1;
    const CRecoveryCheck::Report& report = check.GetReport();
    if (report.stopped) {
        recovery_report::SayStopped();
        return 1;
    }
    recovery_report::PrintProblems(report);
    std::printf("%s\n", recovery_report::Summary(job.m_strName, report).c_str());
    if (report.Whole()) return 0;
    return report.Repairable() || report.AnyUnreadable() ? 1 : 2;
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args) {
    ProgressOptions progress;
    CArgumentParser parser;
    AddProgressFlags(parser, progress);
    std::unique_ptr<CTerminalSession> session;
    return RunOnLogFiles(
        "verify", kUsage, args,
        [&](const CAppendFile& job) {
            // Made once the arguments are known good: it installs the terminal's host.
            if (!session) {
                session =
                    std::make_unique<CTerminalSession>(false, progress.quiet, progress.forceBar);
            }
            if (session->Interrupted()) return 1;
            const int recovery = CheckRecovery(job);
            CChecksumFile sidecar;
            // Recovery data alone checks the pieces: no checksum file is then no fault.
            if (recovery >= 0 &&
                sidecar.Read(CChecksumCheck::SidecarFor(job), job.m_PieceList.size()) ==
                    CChecksumFile::ReadResult::kMissing) {
                return recovery;
            }
            const CChecksumCheck::Report report = CChecksumCheck::VerifyPieces(job);
            std::fflush(stdout);
            const std::string problem =
                SidecarProblem(report.sidecar, report.errorLine, CChecksumCheck::SidecarFor(job));
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                return std::max(recovery, 1);
            }
            for (const CChecksumCheck::Piece& piece : report.pieces) {
                if (piece.state == CChecksumCheck::State::kOk) continue;
                std::printf("%s: %s\n", Printable(job.PiecePath(piece.entry)).c_str(),
                            Describe(piece.state));
            }
            const std::string whole = report.wholeName.empty() ? job.m_strName : report.wholeName;
            std::printf("%s (%zu %s): %s\n", Printable(whole).c_str(), report.pieces.size(),
                        report.pieces.size() == 1 ? "piece" : "pieces",
                        report.whole == CChecksumCheck::State::kBad
                            ? "FAILED: the pieces do not join into it"
                            : Describe(report.whole));
            return std::max(recovery, report.AllOk() ? 0 : 1);
        },
        parser);
}
