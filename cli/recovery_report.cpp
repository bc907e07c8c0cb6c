/*
 * Puts the outcome of a recovery check into words for the command line. Summary returns the
 * verdict on a whole set and PrintProblems lists the pieces that are not in order on standard
 * output. SayLoaded explains on standard error why a check cannot go on, and its result tells the
 * caller whether to continue. RunInPhases runs the work itself under a progress dialog and reports
 * whether it came to its end.
 */
#include "cli/recovery_report.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "cli/cli_texts.h"
#include "cli/printable.h"
#include "engine/jobs/progress_dlg.h"
#include "platform/system_info.h"
#include "res/resource.h"

namespace recovery_report {

namespace {

// Only exactly 1 takes the singular text, which is used as it stands; 0 takes the plural with its
// number, as larger counts do.
std::string Count(std::size_t n, Text one, Text many) {
    return n == 1 ? std::string(GetText(one)) : FormatText(many, {std::to_string(n)});
}

}  // namespace

// Counts the pieces in each bad state and picks one of four endings: intact, repairable, not
// repairable because of unreadable pieces, or not repairable for want of blocks.
std::string Summary(const std::string& whole, const CRecoveryCheck::Report& report) {
    std::size_t missing = 0;
    std::size_t damaged = 0;
    std::size_t unreadable = 0;
    for (const CRecoveryCheck::FileReport& file : report.files) {
        if (file.state == CRecoveryCheck::FileState::kMissing) ++missing;
        if (file.state == CRecoveryCheck::FileState::kDamaged) ++damaged;
        if (file.state == CRecoveryCheck::FileState::kUnreadable) ++unreadable;
    }
    std::string text = Printable(whole) + " (" +
                       Count(report.files.size(), Text::kOnePiece, Text::kPieces) + "): ";
    const std::string blocks =
        Count(report.recoveryBlocks, Text::kOneRecoveryBlock, Text::kRecoveryBlocks);
    if (missing == 0 && damaged == 0 && unreadable == 0) {
        return text + FormatText(Text::kIntact, {blocks});
    }
    // States with a count of 0 are left out: 1 missing and 2 damaged pieces give two parts with
    // one separator between them, and nothing about unreadable ones.
    std::string problems;
    for (const auto& [count, what] :
         {std::pair{missing, Text::kCountMissing}, std::pair{damaged, Text::kCountDamaged},
          std::pair{unreadable, Text::kCountUnreadable}}) {
        if (count == 0) continue;
        if (!problems.empty()) problems += GetText(Text::kListSeparator);
        problems += FormatText(what, {std::to_string(count)});
    }
    text += problems;
    // Asked before the unreadable count is looked at, so unreadable pieces are given as the reason
    // only when the set cannot be repaired.
    if (report.Repairable()) {
        return text +
               FormatText(Text::kRepairableWith, {std::to_string(report.missingSlices), blocks});
    }
    if (unreadable != 0) return text + std::string(GetText(Text::kNotRepairableUnreadable));
    // Reached only when no piece is unreadable, so the block counts alone explain the verdict.
    return text + FormatText(Text::kNotRepairable,
                             {Count(report.missingSlices, Text::kOneBlockIs, Text::kBlocksAre),
                              Count(report.recoveryBlocks, Text::kOneRecoveryBlockIs,
                                    Text::kRecoveryBlocksAre),
                              std::to_string(report.Needed())});
}

void PrintProblems(const CRecoveryCheck::Report& report) {
    for (const CRecoveryCheck::FileReport& file : report.files) {
        const std::string path = Printable(file.path);
        // Added to the lines for missing and damaged pieces. The line for an unreadable one ends
        // with the system's error instead, and a piece in order prints nothing.
        const std::string foreign = file.foreign && file.state != CRecoveryCheck::FileState::kOk
                                        ? " (" + std::string(GetText(Text::kNotAPiece)) + ")"
                                        : "";
        switch (file.state) {
            case CRecoveryCheck::FileState::kMissing:
                std::printf("%s: %s%s\n", path.c_str(), GetText(Text::kShowMissing).data(),
                            foreign.c_str());
                break;
            case CRecoveryCheck::FileState::kDamaged:
                // With goodSlices at 7 and 10 entries in good, the text is given 7 and 10.
                std::printf("%s: %s%s\n", path.c_str(),
                            FormatText(Text::kPieceDamaged, {std::to_string(file.goodSlices),
                                                             std::to_string(file.good.size())})
                                .c_str(),
                            foreign.c_str());
                break;
            case CRecoveryCheck::FileState::kUnreadable:
                std::printf("%s: %s: %s\n", path.c_str(), GetText(Text::kChecksumUnreadable).data(),
                            std::strerror(file.error));
                break;
            case CRecoveryCheck::FileState::kOk:
                break;
        }
    }
}

// True only when the data was read and refused is empty; on each other path a message has been
// printed and the caller is to stop.
bool SayLoaded(CRecoveryCheck::LoadResult loaded, const std::string& indexPath,
               const CRecoveryCheck& check, const std::string& refused) {
    // Standard error is not buffered, so lines still held for standard output would otherwise
    // appear after the message they came before.
    std::fflush(stdout);
    const std::string shown = Printable(indexPath);
    switch (loaded) {
        case CRecoveryCheck::LoadResult::kRead:
            break;
        case CRecoveryCheck::LoadResult::kStopped:
            SayStopped();
            return false;
        case CRecoveryCheck::LoadResult::kMissing:
            std::fprintf(stderr, "kestrup-cli: %s: %s\n", shown.c_str(),
                         GetText(Text::kChecksumUnreadable).data());
            return false;
        case CRecoveryCheck::LoadResult::kUnusable:
            std::fprintf(stderr, "kestrup-cli: %s: %s\n", shown.c_str(),
                         Printable(RecoveryReasonText(check.Problem())).c_str());
            return false;
    }
    // A warning only: files read in part are named, but do not change the result.
    for (const std::string& path : check.Skipped()) {
        std::fprintf(stderr, "kestrup-cli: %s: %s\n", Printable(path).c_str(),
                     GetText(Text::kReadInPart).data());
    }
    if (refused.empty()) return true;
    std::fprintf(
        stderr, "kestrup-cli: %s: %s\n", shown.c_str(),
        FormatText(Text::kNotUsed, {Printable(RecoveryReasonText(check.Problem()))}).c_str());
    return false;
}

// The lambda holds references to locals and done is read after RunWorker, so this relies on that
// call returning only once the work has ended.
bool RunInPhases(const std::function<void(CRunProgress&)>& work) {
    CProgressDlg dialog;
    bool done = false;
    dialog.RunWorker(1, 1, "", IDS_PHASE_CHECKING, [&dialog, &work, &done] {
        try {
            work(dialog);
            // Reached only when work returns normally, so running out of memory leaves it false
            // and the caller learns of it. Other exceptions are not caught here.
            done = true;
        } catch (const std::bad_alloc&) {
            // In words that need no memory.
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s\n", GetText(Text::kOutOfMemory).data());
        }
        // Posted after success and after running out of memory alike, so the dialog hears of the
        // end in both cases.
        dialog.PostCommand(IDOK);
        return 0U;
    });
    return done;
}

// Only says that the run was stopped; SayLoaded uses it for a load that was, and the exit status
// is left to the caller.
void SayStopped() {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrup-cli: %s\n", std::string(GetText(Text::kStopped)).c_str());
}

unsigned Threads() {
    return platform::GetUsableCpuCount();
}

}  // namespace recovery_report
