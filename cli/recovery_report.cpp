/*
 * Words the state of a recovery set and prepares the check behind it. Load comes first, since it
 * reads the index and verifies the pieces; the report taken from the check then goes to
 * PrintProblems and Summary. Results go to standard output and load failures to standard error.
 */
#include "cli/recovery_report.h"

#include <cstdio>
#include <thread>

#include "cli/printable.h"

namespace recovery_report {

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The first half of the line counts pieces and the second counts blocks, so the numbers need not
// agree: one missing piece can cost many blocks. With one piece missing and two damaged it reads
// "1 missing, 2 damaged", followed by whether the recovery blocks suffice.
std::string Summary(const std::string& whole, const CRecoveryCheck::Report& report) {
    std::size_t missing = 0;
    std::size_t damaged = 0;
    for (const CRecoveryCheck::FileReport& file : report.files) {
        if (file.state == CRecoveryCheck::FileState::kMissing) ++missing;
        if (file.state == CRecoveryCheck::FileState::kDamaged) ++damaged;
    }
    std::string text =
        Printable(whole) + " (" + Count(report.files.size(), "piece", "pieces") + "): ";
    const std::string blocks = Count(report.recoveryBlocks, "recovery block", "recovery blocks");
    // Intact depends on the pieces alone; a set with no recovery blocks left still counts, and
    // reads "intact, 0 recovery blocks".
    if (missing == 0 && damaged == 0) return text + "intact, " + blocks;
    if (missing != 0) text += std::to_string(missing) + " missing";
    if (missing != 0 && damaged != 0) text += ", ";
    if (damaged != 0) text += std::to_string(damaged) + " damaged";
    if (report.Repairable()) {
        return text + ", repairable with " + std::to_string(report.missingSlices) + " of " + blocks;
    }
    return text + ", not repairable: " + std::to_string(report.missingSlices) +
           " blocks are lost and " + std::to_string(report.recoveryBlocks) +
           " recovery blocks are there; " + std::to_string(report.Needed()) + " more needed";
}

// Intact pieces print nothing, so a whole set gives no lines here.
void PrintProblems(const CRecoveryCheck::Report& report) {
    for (const CRecoveryCheck::FileReport& file : report.files) {
        if (file.state == CRecoveryCheck::FileState::kMissing) {
            std::printf("%s: missing\n", Printable(file.path).c_str());
        } else if (file.state == CRecoveryCheck::FileState::kDamaged) {
            std::printf("%s: damaged (%zu of %zu blocks intact)\n", Printable(file.path).c_str(),
                        file.goodSlices, file.good.size());
        }
    }
}

bool Load(const std::string& indexPath, CRecoveryCheck& check) {
    switch (check.Load(indexPath)) {
        case CRecoveryCheck::LoadResult::kRead:
            // True means only that the set was read and verified; pieces may still be missing or
            // damaged, which the report tells.
            check.Verify(Threads());
            return true;
        case CRecoveryCheck::LoadResult::kMissing:
            std::fflush(stdout);
            std::fprintf(stderr, "kestrup-cli: %s: cannot be read\n", Printable(indexPath).c_str());
            return false;
        case CRecoveryCheck::LoadResult::kUnusable:
            break;
    }
    std::fflush(stdout);
    std::fprintf(stderr,
                 "kestrup-cli: %s: no intact PAR2 index of a recovery set (in it or in the "
                 "volumes beside it)\n",
                 Printable(indexPath).c_str());
    return false;
}

unsigned Threads() {
    // The library may return 0 when it cannot tell the number of cores; the work still needs one
    // thread.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace recovery_report
