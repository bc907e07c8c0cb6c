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

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string Summary(const std::string& whole, const CRecoveryCheck::Report& report) {
    std::size_t missing = 0;
    std::size_t damaged = 0;
    std::size_t unreadable = 0;
    for (const CRecoveryCheck::FileReport& file : report.files) {
        if (file.state == CRecoveryCheck::FileState::kMissing) ++missing;
        if (file.state == CRecoveryCheck::FileState::kDamaged) ++damaged;
        if (file.state == CRecoveryCheck::FileState::kUnreadable) ++unreadable;
    }
    std::string text =
        Printable(whole) + " (" + Count(report.files.size(), "piece", "pieces") + "): ";
    const std::string blocks = Count(report.recoveryBlocks, "recovery block", "recovery blocks");
    if (missing == 0 && damaged == 0 && unreadable == 0) return text + "intact, " + blocks;
    std::string problems;
    for (const auto& [count, what] : {std::pair{missing, "missing"}, std::pair{damaged, "damaged"},
                                      std::pair{unreadable, "unreadable"}}) {
        if (count == 0) continue;
        if (!problems.empty()) problems += ", ";
        problems += std::to_string(count) + " " + what;
    }
    text += problems;
    if (report.Repairable()) {
        return text + ", repairable with " + std::to_string(report.missingSlices) + " of " + blocks;
    }
    if (unreadable != 0) return text + ", not repairable while a piece cannot be read";
    return text + ", not repairable: " + Count(report.missingSlices, "block is", "blocks are") +
           " lost and " + Count(report.recoveryBlocks, "recovery block is", "recovery blocks are") +
           " there; " + std::to_string(report.Needed()) + " more needed";
}

void PrintProblems(const CRecoveryCheck::Report& report) {
    for (const CRecoveryCheck::FileReport& file : report.files) {
        const std::string path = Printable(file.path);
        const std::string foreign = file.foreign && file.state != CRecoveryCheck::FileState::kOk
                                        ? " (" + std::string(GetText(Text::kNotAPiece)) + ")"
                                        : "";
        switch (file.state) {
            case CRecoveryCheck::FileState::kMissing:
                std::printf("%s: missing%s\n", path.c_str(), foreign.c_str());
                break;
            case CRecoveryCheck::FileState::kDamaged:
                std::printf("%s: damaged (%zu of %zu blocks intact)%s\n", path.c_str(),
                            file.goodSlices, file.good.size(), foreign.c_str());
                break;
            case CRecoveryCheck::FileState::kUnreadable:
                std::printf("%s: cannot be read: %s\n", path.c_str(), std::strerror(file.error));
                break;
            case CRecoveryCheck::FileState::kOk:
                break;
        }
    }
}

bool SayLoaded(CRecoveryCheck::LoadResult loaded, const std::string& indexPath,
               const CRecoveryCheck& check, const std::string& refused) {
    std::fflush(stdout);
    const std::string shown = Printable(indexPath);
    switch (loaded) {
        case CRecoveryCheck::LoadResult::kRead:
            break;
        case CRecoveryCheck::LoadResult::kStopped:
            SayStopped();
            return false;
        case CRecoveryCheck::LoadResult::kMissing:
            std::fprintf(stderr, "kestrup-cli: %s: cannot be read\n", shown.c_str());
            return false;
        case CRecoveryCheck::LoadResult::kUnusable:
            std::fprintf(stderr, "kestrup-cli: %s: %s\n", shown.c_str(), check.Problem().c_str());
            return false;
    }
    for (const std::string& path : check.Skipped()) {
        std::fprintf(stderr,
                     "kestrup-cli: %s: read in part: it is longer than a recovery file of this "
                     "set can be\n",
                     Printable(path).c_str());
    }
    if (refused.empty()) return true;
    std::fprintf(stderr, "kestrup-cli: %s: not used: %s\n", shown.c_str(),
                 Printable(refused).c_str());
    return false;
}

bool RunInPhases(const std::function<void(CRunProgress&)>& work) {
    CProgressDlg dialog;
    bool done = false;
    dialog.RunWorker(1, 1, "", IDS_PHASE_CHECKING, [&dialog, &work, &done] {
        try {
            work(dialog);
            done = true;
        } catch (const std::bad_alloc&) {
            // In words that need no memory.
            std::fflush(stdout);
            std::fputs("kestrup-cli: out of memory\n", stderr);
        }
        dialog.PostCommand(IDOK);
        return 0U;
    });
    return done;
}

void SayStopped() {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrup-cli: %s\n", std::string(GetText(Text::kStopped)).c_str());
}

unsigned Threads() {
    return platform::GetUsableCpuCount();
}

}  // namespace recovery_report
