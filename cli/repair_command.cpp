/*
 * Checks recovery sets and rebuilds their damaged or missing pieces, one set for each file on the
 * command line. An argument is either a recovery file, taken by itself, or a log, whose index is
 * looked up and whose piece names are passed along. Both ways end in RepairSet, which takes the
 * set's lock, loads, verifies and repairs behind the progress display, and reports once that work
 * has returned. A set that fails turns the exit status to 1 and the loop goes on; an interrupt
 * seen between two sets ends the run.
 */
#include "cli/repair_command.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/cut_options.h"
#include "cli/join_options.h"
#include "cli/log_file_reader.h"
#include "cli/parse_result.h"
#include "cli/printable.h"
#include "cli/recovery_report.h"
#include "cli/terminal_session.h"
#include "engine/archive/path_rules.h"
#include "engine/jobs/append_file.h"
#include "engine/recovery/par2_names.h"
#include "engine/recovery/recovery_check.h"
#include "engine/recovery/recovery_memory.h"
#include "platform/file_lock.h"
#include "res/resource.h"

namespace {

// Repairs the set of one index; whole is what the set is called (the file its pieces join
// into), pieces the file names its log gives (empty: an index alone), memory the most its
// blocks may take at once.
bool RepairSet(const std::string& indexPath, const std::string& whole,
               const std::vector<std::string>* pieces, const std::string& lockPath,
               std::uint64_t memory) {
    // A cut or a join of the set meanwhile would race the pieces written here.
    platform::FileLock lock;
    switch (lock.Lock(lockPath, false)) {
        case platform::FileLock::Result::kBusy:
            std::fprintf(stderr, "kestrup-cli: %s\n",
                         EngineMessage(IDP_IN_USE, indexPath, 0, CurrentLanguage()).c_str());
            return false;
        case platform::FileLock::Result::kBlocked:
            std::fprintf(stderr, "kestrup-cli: %s\n",
                         EngineMessage(IDP_LOCK_BLOCKED, platform::FileLock::PathFor(lockPath), 0,
                                       CurrentLanguage())
                             .c_str());
            return false;
        // kUnavailable is let through like kLocked: where no lock can be had, the set is still
        // repaired.
        case platform::FileLock::Result::kLocked:
        case platform::FileLock::Result::kUnavailable:
            break;
    }
    // The lambda returns nothing and fills these by reference; they are read only after
    // RunInPhases is back. loaded and repaired start as failures, so an early return in the lambda
    // cannot pass for success.
    CRecoveryCheck check;
    CRecoveryCheck::LoadResult loaded = CRecoveryCheck::LoadResult::kMissing;
    CRecoveryCheck::Report before;
    bool repaired = false;
    std::string refused;
    std::string error;
    // Each step leaves early when the next would be pointless: a set not read or refused is not
    // verified, and one stopped, whole or beyond repair is not repaired. The tests after the run
    // follow the same order, so that each way out gets its own message.
    const bool ran = recovery_report::RunInPhases([&](CRunProgress& progress) {
        loaded = check.Load(indexPath, &progress);
        if (loaded != CRecoveryCheck::LoadResult::kRead) return;
        if (pieces != nullptr) refused = check.UsePieces(*pieces);
        if (!refused.empty()) return;
        before = check.Verify(recovery_report::Threads(), &progress);
        if (before.stopped || before.Whole() || !before.Repairable()) return;
        repaired = check.Repair(recovery_report::Threads(), error, &progress, memory);
    });
    if (!ran) return false;
    if (!recovery_report::SayLoaded(loaded, indexPath, check, refused)) return false;
    if (before.stopped) {
        recovery_report::SayStopped();
        return false;
    }
    // before was taken ahead of the repair, so the problems and the summary show the set as it was
    // found, even when all of it is rebuilt by now.
    recovery_report::PrintProblems(before);
    std::printf("%s\n", recovery_report::Summary(whole, before).c_str());
    if (before.Whole()) return true;
    if (!before.Repairable()) return false;
    if (!repaired) {
        // Flushed so that the summary comes before the error where both streams go to the same
        // place.
        std::fflush(stdout);
        // A stop during the repair shows here as the problem's id; before.stopped knows only of
        // the verify.
        if (check.Problem().GetId() == CRecoveryReason::Id::kStopped) {
            recovery_report::SayStopped();
        } else {
            std::fprintf(
                stderr, "kestrup-cli: %s: %s\n", Printable(indexPath).c_str(),
                FormatText(Text::kRepairFailed, {Printable(RecoveryReasonText(check.Problem()))})
                    .c_str());
        }
        return false;
    }
    bool all = true;
    const CRecoveryCheck::Report& after = check.GetReport();
    // One index reads both reports, so this relies on Repair keeping the files' number and order.
    for (std::size_t i = 0; i < after.files.size(); ++i) {
        const CRecoveryCheck::FileReport& file = after.files[i];
        // Only foreign files can lower all: with two pieces rebuilt and a foreign file still not
        // kOk, two rebuilt lines are printed, the closing line is left out and the set counts as
        // failed.
        if (file.foreign) {
            all = all && file.state == CRecoveryCheck::FileState::kOk;
            continue;
        }
        if (before.files[i].state == CRecoveryCheck::FileState::kOk) continue;
        std::printf("%s: %s\n", Printable(file.path).c_str(), GetText(Text::kRebuilt).data());
        if (!file.backup.empty()) {
            std::printf("%s: %s\n", Printable(file.path).c_str(),
                        FormatText(Text::kKeptAs, {Printable(file.backup)}).c_str());
        }
    }
    if (all) std::printf("%s: %s\n", Printable(whole).c_str(), GetText(Text::kRepaired).data());
    return all;
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string error;
    ProgressOptions progress;
    std::uint64_t memory = kRecoveryMemory;
    CArgumentParser parser;
    AddProgressFlags(parser, progress);
    AddMemoryValue(parser, memory);
    ParseResult parsed = parser.Parse(args, files, error);
    // Turned into a usage error here so that ReportParse handles it like the parser's own.
    if (parsed == ParseResult::kRun && files.empty()) {
        parsed = ParseResult::kUsageError;
        error = GetText(Text::kNoLogOrIndexGiven);
    }
    if (const auto status =
            ReportParse(parsed, "repair", FormatText(Text::kRepairUsage, {MemoryUsage()}), error)) {
        return *status;
    }
    // Must be there before the first RepairSet, whose progress display and stops come from the
    // installed session.
    CTerminalSession session(false, progress.quiet, progress.forceBar);
    int status = 0;
    for (const std::string& file : files) {
        if (session.Interrupted()) return 1;
        if (CPar2Names::IsRecoveryFile(file)) {
            const std::string folder(engine::FolderPart(engine::kNativeStyle, file));
            const std::string name(engine::FileNamePart(engine::kNativeStyle, file));
            const std::string base = CPar2Names::SetName(name);
            // The lock path is that of the log the set would have in the same folder, so a run
            // given that log meets the same lock.
            if (!RepairSet(file, name, nullptr, folder + engine::LogNameOfSet(base), memory)) {
                status = 1;
            }
            continue;
        }
        std::string error;
        const std::unique_ptr<CAppendFile> job = ReadLogFile(file, error);
        if (!job) {
            // The error names the file itself.
            std::fprintf(stderr, "kestrup-cli: %s\n", error.c_str());
            status = 1;
            continue;
        }
        const std::string index = CRecoveryCheck::IndexFor(file);
        if (index.empty()) {
            std::fprintf(stderr, "kestrup-cli: %s: %s\n", Printable(file).c_str(),
                         GetText(Text::kNoRecoveryData).data());
            status = 1;
            continue;
        }
        std::vector<std::string> pieces;
        for (const std::string& entry : job->GetPieceList()) {
            // Folders are dropped, as UsePieces takes bare names: "/data/movie.001" goes in as
            // "movie.001".
            pieces.emplace_back(engine::FileNamePart(engine::kNativeStyle, entry));
        }
        if (!RepairSet(index, job->GetName(), &pieces, job->GetLogFile(), memory)) status = 1;
    }
    return status;
}
